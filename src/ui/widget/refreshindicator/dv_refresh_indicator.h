#pragma once

#include "ui/theme/app_theme.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;

struct DVRefreshIndicatorOptions {
    // When false no pull can start a refresh.
    bool enabled = true;
    std::function<QCoro::Task<>()> onRefresh;
    // Distance of the spinner from the top edge.
    double edgeOffset = 0;
};

// Pull-to-refresh around a scroll area: dragging the content down past its
// top by kTriggerDistance and letting go runs the refresh callback, with a
// spinner at the top edge until it finishes. It lies over the area and never
// takes the mouse itself; it watches the area's viewport.
class DVRefreshIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr double kStrokeWidth = 2.5;
    static constexpr double kDisplacement = 40;
    static constexpr double kTriggerDistance = 80;
    static constexpr double kSpinnerSize = 36;

    DVRefreshIndicator(QAbstractScrollArea *child, DVRefreshIndicatorOptions options);

    bool pullEnabled() const { return _o.enabled; }
    void setPullEnabled(bool enabled);
    bool isRefreshing() const { return _refreshing; }
    double pullDistance() const { return _pull; }
    double edgeOffset() const { return _o.edgeOffset; }

    // Starts the indicator by code, as the owner's key does.
    QCoro::Task<> startRefresh();

    // The theme's secondary colour when its primary is pure white (a white
    // spinner would vanish), else the primary colour.
    static QColor spinnerColor(const AppTheme &theme);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    bool atTop() const;
    void relayout();
    void setPull(double pull);

    QPointer<QAbstractScrollArea> _child;
    DVRefreshIndicatorOptions _o;
    bool _pressed = false;
    bool _pulling = false;
    double _pressY = 0;
    double _pull = 0;
    bool _refreshing = false;
    int _angle = 0;
    QTimer _spin;
};

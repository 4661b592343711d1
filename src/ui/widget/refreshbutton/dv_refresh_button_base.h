#pragma once

#include "core/utils/click_interval_guard.h"
#include "ui/base/dv_tappable.h"

#include <QColor>
#include <QTimer>

#include <functional>

class QPainter;

// The face of a refresh button: while refreshing a small spinner in a 20 by
// 20 box, else the rounded refresh icon; centred in `rect`.
void paintRefreshButtonContent(
    QPainter &p, const QRectF &rect, bool refreshing, const QColor &color, int spinnerPhase = 0);

// An icon that turns into a spinner while its page refreshes and refuses
// clicks closer together than 3 seconds (with a toast). The page calls
// startRefresh when its refresh begins and stopRefresh when the data arrived;
// nothing stops the spinner by itself, and it stays pressable meanwhile.
class DVRefreshButtonBase : public DVTappable {
    Q_OBJECT
public:
    static constexpr qint64 kMinimumIntervalMs = 3000;
    static constexpr int kSpinnerBox = 20;

    explicit DVRefreshButtonBase(std::function<void()> onClick, QWidget *parent = nullptr);

    bool refreshing() const { return _refreshing; }
    // A value equal to the current one changes nothing.
    void updateRefreshState(bool refreshing);
    void startRefresh() { updateRefreshState(true); }
    void stopRefresh() { updateRefreshState(false); }
    // The click guard, then the click callback.
    void callbackOnClick();

    QSize sizeHint() const override { return { 40, 40 }; }

signals:
    void refreshingChanged(bool refreshing);

protected:
    // The colour of the face, read at paint time.
    virtual QColor contentColor() const = 0;
    void paintEvent(QPaintEvent *) override;

private:
    std::function<void()> _onClick;
    ClickIntervalGuard _guard { kMinimumIntervalMs };
    bool _refreshing = false;
    int _phase = 0;
    QTimer _spinner;
};

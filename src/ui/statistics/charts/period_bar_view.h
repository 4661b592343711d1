#pragma once

#include "core/statistics/period_bar_model.h"

#include <QWidget>

// The bar view of a daily, monthly or yearly chart (the input's kind says
// which): bar groups, a touched group raised by the lift, axis titles and a
// tooltip. The touched index survives new input, so the same position stays
// highlighted until the next touch.
class PeriodBarView : public QWidget {
    Q_OBJECT
public:
    // `aspectRatio` sizes the view (width over height); `rightStrip` is an
    // empty strip kept at the right (the daily chart's 24).
    PeriodBarView(PeriodBarInput input, double aspectRatio, double rightStrip = 0, QWidget *parent = nullptr);

    void setInput(PeriodBarInput input);
    const PeriodBarInput &input() const { return _input; }
    const std::vector<BarGroup> &groups() const { return _groups; }
    int touchedIndex() const { return _touched; }
    // A touch at x of the view (-1 clears); true when the index changed.
    bool touchAt(double x);
    QString tooltipText() const;
    // Where the groups lie at the view's current size.
    PeriodBarLayout layout() const;
    // The centre of a group, in the view's coordinates.
    double groupCentre(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    void rebuildGroups();
    QSizeF chartSize() const;

    PeriodBarInput _input;
    double _ratio;
    double _rightStrip;
    int _touched = -1;
    std::vector<BarGroup> _groups;
};

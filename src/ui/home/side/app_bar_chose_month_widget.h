#pragma once

#include "bean/filter/date_filter.h"
#include "ui/base/dv_tappable.h"

#include <functional>

// Names a period in the app bar's title style with a down arrow; a tap
// opens the year-and-month picker and hands the shown and the picked
// period to `onChange`. It keeps no state: the screen that places it
// stores the pick and gives it the new period.
class AppBarChoseMonthWidget : public DVTappable {
    Q_OBJECT
public:
    using OnChange = std::function<void(const DateFilter &shown, const DateFilter &picked)>;
    AppBarChoseMonthWidget(DateFilter period, OnChange onChange, QWidget *parent = nullptr);

    const DateFilter &period() const { return _period; }
    void setPeriod(DateFilter period);
    QString title() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    DateFilter _period;
    OnChange _onChange;
};

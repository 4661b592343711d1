#pragma once

#include "bean/filter/date_filter.h"
#include "ui/base/dv_tappable.h"

// A one-line summary of the period's reimbursable spending on a rounded
// card: the title, what is not reimbursed yet and the total, and an arrow.
// Pressing it opens the reimbursement management page.
class BaoXiaoEntryWidget : public DVTappable {
    Q_OBJECT
public:
    struct Options {
        double total = 0;
        double unreimbursed = 0;
        DateFilter period;
        bool isV2 = false; // the second-generation card colour
    };
    explicit BaoXiaoEntryWidget(Options options, QWidget *parent = nullptr);

    void setOptions(Options options);
    QString title() const;
    QString summary() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Options _o;
};

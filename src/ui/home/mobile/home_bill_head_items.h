#pragma once

#include "bean/filter/date_filter.h"
#include "ui/base/dv_tappable.h"

// The sign-in hint among the bill tab's head cards: the reason to sign in
// and an arrow; a tap opens the sign-in page.
class HomeLoginTipsCard : public DVTappable {
    Q_OBJECT
public:
    explicit HomeLoginTipsCard(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // Tall enough for the whole note at `width`, wrapped.
    int neededHeight(int width) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
};

// The bill tab's period button: a glass pill with the period's title and a
// down arrow; a tap opens the month and year picker.
class HomeBillDateButton : public DVTappable {
    Q_OBJECT
public:
    explicit HomeBillDateButton(DateFilter period, QWidget *parent = nullptr);

    const QString &title() const { return _title; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont font() const;

    DateFilter _period;
    QString _title;
};

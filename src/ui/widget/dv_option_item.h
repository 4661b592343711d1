#pragma once

#include "ui/base/dv_tappable.h"
#include "ui/widget/option_row_styles.h"

#include <functional>

class QLabel;

struct OptionItemOptions {
    QString subTitle; // empty: none
    std::function<void()> onTap;
    // The card colour with a bottom border 0.5 in the divider colour.
    RowDecoration decoration = RowDecoration::optionItemDefault();
    QString semanticsIdentifier;
};

// A tappable form row: the title (and subtitle) on the left, any view on the
// right. Without onTap the row takes neither focus nor taps.
class OptionItem : public DVTappable {
    Q_OBJECT
public:
    OptionItem(
        const QString &title, QWidget *trailing, OptionItemOptions options = {}, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return _title; }
    QLabel *subTitleLabel() const { return _subTitle; }
    QWidget *trailing() const { return _trailing; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    RowDecoration _decoration;
    QLabel *_title = nullptr;
    QLabel *_subTitle = nullptr;
    QWidget *_trailing = nullptr;
};

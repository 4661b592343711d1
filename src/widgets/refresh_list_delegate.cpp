/*
 * Measures and paints each row according to the kind the model reports, handing headers, items and
 * the empty state to the page's painters and drawing the spinner here. sizeHint() and paint() both
 * ask hasSeparatorBelow(), so the height added for a separator is the same height taken off the
 * content when painting. The two must stay in step, or rows would overlap or leave gaps.
 */
#include "widgets/refresh_list_delegate.h"

#include "ui/theme/theme_state.h"
#include "widgets/refresh_list_model.h"

#include <QPainter>

namespace {
using Kind = RefreshListModel::RowKind;

Kind kindOf(const QModelIndex &index)
{
    return static_cast<Kind>(index.data(RefreshListModel::KindRole).toInt());
}
} // namespace

bool RefreshListDelegate::hasSeparatorBelow(const QModelIndex &index) const
{
    // The last row has none: with 5 rows, rows 0 to 3 get a separator.
    return separator.height > 0 && index.row() < index.model()->rowCount() - 1;
}

int RefreshListDelegate::contentHeight(const QModelIndex &index, int width) const
{
    const int i = index.data(RefreshListModel::IndexRole).toInt();
    switch (kindOf(index)) {
    case Kind::Header:
        // A painter may be left unset; calling an empty std::function would throw, so such a row
        // takes no height.
        return header.height ? header.height(i, width) : 0;
    case Kind::Item:
        return item.height ? item.height(i, width) : 0;
    case Kind::Empty:
        return empty.height ? empty.height(-1, width) : 0;
    case Kind::Loading:
        // 16 + 24 + 16 = 56.
        return kSpinnerSpace + kSpinnerBox + kSpinnerSpace;
    case Kind::Spacer:
        return 0;
    case Kind::NoMore:
        return noMore.height();
    }
    return 0;
}

QSize RefreshListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int w = option.rect.width() > 0 ? option.rect.width() : 0;
    int h = contentHeight(index, w);
    if (hasSeparatorBelow(index))
        h += separator.height;
    return { w, h };
}

void RefreshListDelegate::paint(
    QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QRect r = option.rect;
    const bool sep = hasSeparatorBelow(index);
    if (sep)
        r.setBottom(r.bottom() - separator.height);
    const int i = index.data(RefreshListModel::IndexRole).toInt();
    // Saving the state keeps a pen, font or clip set by one row's painter from reaching the
    // separator or the next row.
    p->save();
    switch (kindOf(index)) {
    case Kind::Header:
        if (header.paint)
            header.paint(*p, r, i, option);
        break;
    case Kind::Item:
        if (item.paint)
            item.paint(*p, r, i, option);
        break;
    case Kind::Empty:
        if (empty.paint)
            empty.paint(*p, r, -1, option);
        break;
    case Kind::Loading: {
        const QRectF box(
            r.center().x() - kSpinnerBox / 2.0, r.top() + kSpinnerSpace, kSpinnerBox, kSpinnerBox);
        // The inset of 2 leaves room for the outer half of the 2.5 wide pen, so the round stroke
        // stays inside the box.
        const QRectF circle = box.adjusted(2, 2, -2, -2);
        p->setRenderHint(QPainter::Antialiasing);
        QPen pen(themeColor(ColorRole::CaptionText), 2.5);
        pen.setCapStyle(Qt::RoundCap);
        p->setPen(pen);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated start
        // makes a growing spinnerAngle turn clockwise. The 270 degree span leaves a quarter open.
        p->drawArc(circle, -spinnerAngle * 16, 270 * 16);
        break;
    }
    case Kind::Spacer:
        break;
    case Kind::NoMore:
        noMore.paint(*p, r);
        break;
    }
    p->restore();
    if (sep && separator.paint) {
        const QRect s(option.rect.left(), r.bottom() + 1, option.rect.width(), separator.height);
        p->save();
        separator.paint(*p, s);
        p->restore();
    }
}

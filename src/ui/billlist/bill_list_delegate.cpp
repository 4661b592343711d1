#include "ui/billlist/bill_list_delegate.h"

#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <iterator>
#include <optional>

BillRowStyle billRowStyle(const AppTheme &theme)
{
    BillRowStyle s;
    s.dark = theme.isDark();
    s.background = cardBgColorV2(theme);
    s.groupBackground = pageBgColorV2(theme);
    s.iconBackground = subtleBgColorV2(theme);
    s.iconForeground = secondaryTextColorV2(theme);
    s.divider = softDividerColorV2(theme);
    s.groupTitle = TextStyle { 13, 400, secondaryTextColorV2(theme) };
    s.groupTotal = TextStyle { 13, 400, tertiaryTextColorV2(theme) };
    s.title = TextStyle { 15, 400, primaryTextColorV2(theme) };
    s.subtitle = TextStyle { 12, 400, tertiaryTextColorV2(theme) };
    s.money = TextStyle { 15, 700, primaryTextColorV2(theme) };
    return s;
}

QColor billRowMoneyColor(int billType, const BillRowStyle &style)
{
    return getBillColor(billType, style.dark);
}

namespace {
// Fonts are built once per style, not per row.
struct Fonts {
    QFont groupTitle, groupTotal, title, subtitle, money;
    explicit Fonts(const BillRowStyle &s)
        : groupTitle(s.groupTitle.font())
        , groupTotal(s.groupTotal.font())
        , title(s.title.font())
        , subtitle(s.subtitle.font())
        , money(s.money.font())
    {
    }
};

const Fonts &fontsFor(const BillRowStyle &s)
{
    static std::optional<Fonts> cached;
    static double key[5] = {};
    const double now[5]
        = { s.groupTitle.size, s.groupTotal.size, s.title.size, s.subtitle.size, s.money.size };
    if (!cached || !std::equal(std::begin(now), std::end(now), std::begin(key))) {
        cached.emplace(s);
        std::copy(std::begin(now), std::end(now), std::begin(key));
    }
    return *cached;
}
} // namespace

void paintBillRow(QPainter &p, const QRect &rect, const BillRowData &row, const BillRowStyle &style)
{
    const Fonts &f = fontsFor(style);
    const QRect inner = rect.adjusted(style.paddingH, 0, -style.paddingH, 0);
    if (row.isGroup) {
        p.fillRect(rect, style.groupBackground);
        p.setFont(f.groupTotal);
        p.setPen(style.groupTotal.color);
        QRect totalBox;
        p.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, row.groupTotal, &totalBox);
        p.setFont(f.groupTitle);
        p.setPen(style.groupTitle.color);
        const QRect titleBox = inner.adjusted(0, 0, -(totalBox.width() + 8), 0);
        p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(f.groupTitle).elidedText(row.groupTitle, Qt::ElideRight, titleBox.width()));
        return;
    }
    p.fillRect(rect, style.background);
    // The round category icon.
    const QRect icon(
        inner.left(), rect.top() + (rect.height() - style.iconSize) / 2, style.iconSize, style.iconSize);
    CircleImage circle;
    circle.background = style.iconBackground;
    circle.foreground = style.iconForeground;
    circle.imagePath = row.iconPath;
    circle.placeHolder = row.placeholder;
    circle.size = style.iconSize;
    paintCircleImage(p, icon.topLeft(), circle);

    const int textLeft = icon.right() + 1 + style.iconGap;
    p.setFont(f.money);
    p.setPen(billRowMoneyColor(row.billType, style));
    QRect moneyBox;
    const QRect right(textLeft, rect.top(), inner.right() + 1 - textLeft, rect.height());
    p.drawText(right, Qt::AlignRight | Qt::AlignVCenter, row.moneyText, &moneyBox);

    const int textRight = moneyBox.left() - 8;
    const bool twoLines = !row.subtitle.isEmpty();
    const int mid = rect.top() + rect.height() / 2;
    const QRect titleBox(textLeft, twoLines ? mid - 20 : rect.top(), std::max(0, textRight - textLeft),
        twoLines ? 20 : rect.height());
    p.setFont(f.title);
    p.setPen(style.title.color);
    p.drawText(titleBox, Qt::AlignLeft | (twoLines ? Qt::AlignBottom : Qt::AlignVCenter),
        QFontMetrics(f.title).elidedText(row.title, Qt::ElideRight, titleBox.width()));
    if (twoLines) {
        const QRect subBox(textLeft, mid + 2, titleBox.width(), 18);
        p.setFont(f.subtitle);
        p.setPen(style.subtitle.color);
        p.drawText(subBox, Qt::AlignLeft | Qt::AlignTop,
            QFontMetrics(f.subtitle).elidedText(row.subtitle, Qt::ElideRight, subBox.width()));
    }
    if (!row.lastInGroup)
        p.fillRect(QRectF(textLeft, rect.bottom() + 0.5, inner.right() + 1 - textLeft, 0.5), style.divider);
}

QSize BillListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const BillRowStyle s = billRowStyle(currentTheme());
    const bool group = index.data(BillListModel::IsGroupRole).toBool();
    return { option.rect.width(), group ? s.groupHeight : s.billHeight };
}

void BillListDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const BillRowData row = index.data(BillListModel::RowRole).value<BillRowData>();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintBillRow(*painter, option.rect, row, billRowStyle(currentTheme()));
    painter->restore();
}

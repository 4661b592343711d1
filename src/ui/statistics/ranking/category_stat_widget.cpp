/*
 * Paints one ranking row by hand: icon, name with share, optional change chip, amount and bar. The
 * constructor takes the fields in once and derives the enabled state, cursor, focus policy and
 * accessible name from them. The getters recompute their results from those fields on demand, and
 * both painting and the spoken label go through them. Shares, colours and the period comparison
 * come from StatRankingRules. A theme change needs no more than a repaint, because the paint code
 * fetches the theme anew each time.
 */
#include "ui/statistics/ranking/category_stat_widget.h"

#include "core/config/user_api_configs.h"
#include "core/statistics/stat_ranking_rules.h"
#include "currency/currency_helper.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/share_card_painters.h"
#include "utils/date_utils.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cmath>

namespace category_stat_row {
constexpr int kHeight = 64;
constexpr int kIcon = 36;
constexpr int kPadH = 12;

// Fills a triangle around the centre of the box. In the chip's 16 pixel box h is 4.8, so the tip
// lies 4.8 from the centre and the base 2.88 on the other side, 9.6 wide. The painter is left
// without a pen, so text drawn afterwards needs its pen set again.
void paintArrow(QPainter &p, const QRectF &box, bool up, const QColor &color)
{
    QPainterPath path;
    const QPointF c = box.center();
    const double h = box.height() * 0.3;
    if (up) {
        path.moveTo(c.x(), c.y() - h);
        path.lineTo(c.x() + h, c.y() + h * 0.6);
        path.lineTo(c.x() - h, c.y() + h * 0.6);
    } else {
        path.moveTo(c.x(), c.y() + h);
        path.lineTo(c.x() + h, c.y() - h * 0.6);
        path.lineTo(c.x() - h, c.y() - h * 0.6);
    }
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}
} // namespace category_stat_row

CategoryStatWidget::CategoryStatWidget(Fields fields, QWidget *parent)
    : DVTappable(parent)
    , _f(std::move(fields))
{
    setObjectName(QStringLiteral("stat_category_row_%1").arg(_f.index));
    // The last row is 74 high instead of 64. sizeHint() has to add the same 10, since the Fixed
    // vertical policy takes the height from the hint.
    setMinimumHeight(category_stat_row::kHeight + (_f.isLast ? 10 : 0));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without a callback the row is disabled, keeps the plain arrow cursor and stays out of the
    // focus order.
    setEnabled(static_cast<bool>(_f.onTap));
    setCursor(_f.onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(_f.onTap ? Qt::StrongFocus : Qt::NoFocus);
    // Set once: the fields have no setter, so the label is not rebuilt later.
    setAccessibleName(spokenLabel());
    // The callback receives a reference to the stat stored in this row, so a receiver that
    // outlives the row needs its own copy.
    setOnTap([this] {
        if (_f.onTap)
            _f.onTap(_f.stat, _f.index);
    });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

// Without a currency filter the helper gets nullopt and picks the sign itself.
QString CategoryStatWidget::_sign() const
{
    return CurrencyHelper::getCurrencySign(_f.currencyFilter ? _f.currencyFilter->symbol() : std::nullopt);
}

// The plain number behind both forms of the share: shareText() formats it and paintEvent() turns
// it into the length of the bar.
double CategoryStatWidget::share() const
{
    return StatRankingRules::share(_f.value, _f.total);
}

QString CategoryStatWidget::shareText() const
{
    return StatRankingRules::shareText(share());
}

QString CategoryStatWidget::amountText() const
{
    return formatMoney(_f.value, -1, _sign());
}

// Depends on the type and the position in the ranking, not on the category, so a category can
// change colour when its rank changes.
QColor CategoryStatWidget::rowColor() const
{
    return StatRankingRules::rowColor(_f.type, _f.index);
}

// The callers read the sign as the direction and print the absolute value: a delta of -20 shows 20
// beside a downward arrow.
std::optional<double> CategoryStatWidget::compareDelta() const
{
    return StatRankingRules::momDelta(_f.value, _f.lastValue, _f.showMoM);
}

QString CategoryStatWidget::spokenLabel() const
{
    if (!_f.stat.category)
        return QStringLiteral("出错了");
    std::optional<QString> hint;
    // abs() drops the sign, so the previous and current values passed along are what still tells a
    // rise from a fall.
    if (const auto d = compareDelta())
        hint = A11ySemantics::statMomHint(formatMoney(std::abs(*d), -1, _sign()), _f.lastValue, _f.value);
    return A11ySemantics::statCategoryRowLabel(
        amountText(), _f.stat.hasSubList(), hint, _f.stat.category->name.value_or(QString()), shareText());
}

QSize CategoryStatWidget::sizeHint() const
{
    return QSize(360, category_stat_row::kHeight + (_f.isLast ? 10 : 0));
}

// Fills the text line from the right: the amount is measured first, then the chip, and textRight
// hands the remaining edge on to the name. The name is the one text that gets shortened.
void CategoryStatWidget::paintEvent(QPaintEvent *)
{
    using namespace category_stat_row;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    const QRectF row(0, 0, width(), kHeight);
    // A given background colour wins even on the last row, which then has no rounded bottom. The
    // fill covers the whole widget, including the last row's extra 10 pixels.
    if (_f.bgColor)
        p.fillRect(rect(), *_f.bgColor);
    else if (!_f.isLast)
        p.fillRect(rect(), theme.color(ColorRole::Card));
    else
        paintCardBg(p, QRectF(rect()), buildCardBgRoundBottom(theme));
    // The tint covers the 64 pixel row, not the extra space below a last row.
    if (isDown() || hasFocus()) {
        QColor ink = theme.color(ColorRole::Hint);
        ink.setAlphaF(0.08);
        p.fillRect(row, ink);
    }

    const QFont body = theme.font(TextRole::BodyMedium);
    // Must return here, because the code below dereferences the category for its icon and name.
    if (!_f.stat.category) {
        p.setFont(body);
        p.setPen(theme.color(ColorRole::Error));
        p.drawText(
            row.adjusted(kPadH, 0, -kPadH, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("出错了"));
        return;
    }
    const QColor color = rowColor();
    // The icon spans 12 to 48 across and, with (64 - 36) / 2 = 14, 14 to 50 down. The text
    // therefore starts at 60.
    const QRectF icon(kPadH, (kHeight - kIcon) / 2.0, kIcon, kIcon);
    categoryIconPainter(_f.stat.category->icon.value_or(QString()), color, _f.stat.hasSubList())(p, icon);

    const double left = icon.right() + 12;
    const double right = width() - kPadH;
    // Amount at the right end, the chip 8 before it.
    const QString amount = amountText();
    QFont amountFont = theme.font(TextRole::BodyLarge);
    // The weight has to be set before measuring, or the width would not match the text drawn.
    amountFont.setWeight(QFont::DemiBold);
    const double amountW = QFontMetricsF(amountFont).horizontalAdvance(amount);
    const QRectF line(left, 12, right - left, 22);
    p.setFont(amountFont);
    p.setPen(theme.color(ColorRole::MainText));
    p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, amount);
    // In a row 360 wide the right edge is 348; an amount 80 wide leaves textRight at 260.
    double textRight = right - amountW - 8;
    if (const auto d = compareDelta()) {
        const QColor c
            = theme.color(StatRankingRules::isFavourable(_f.type, *d > 0, UserApiConfigs::getMoneyColorFlag())
                    ? ColorRole::FavourableV2
                    : ColorRole::UnfavourableV2);
        QFont chipFont = body;
        chipFont.setPixelSize(12);
        const QString text = formatMoney(std::abs(*d), -1, _sign());
        // Room for the arrow, the text and the padding: text 40 wide gives a chip of 64. With
        // textRight at 260 it spans 196 to 260, and textRight moves on to 188.
        const double chipW = 16 + QFontMetricsF(chipFont).horizontalAdvance(text) + 8;
        const QRectF chip(textRight - chipW, line.top() + 1, chipW, 20);
        QColor bg = c;
        bg.setAlphaF(0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(chip, 4, 4);
        paintArrow(p, QRectF(chip.left() + 2, chip.top() + 2, 16, 16), *d > 0, c);
        p.setFont(chipFont);
        p.setPen(c);
        p.drawText(chip.adjusted(18, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        textRight = chip.left() - 8;
    }
    // Name, then the share in small text.
    const QString name = _f.stat.category->name.value_or(QString());
    const QFontMetricsF nameMetrics(body);
    QFont small = theme.font(TextRole::BodySmall);
    const QString share = shareText();
    const double shareW = QFontMetricsF(small).horizontalAdvance(share);
    // The share's width is reserved first and the name gives way: 188 - 60 - 30 leaves 98. The
    // clamp keeps the width from going negative when amount and chip use up the line.
    const double nameRoom = std::max(0.0, textRight - left - shareW);
    const QString shown = nameMetrics.elidedText(name, Qt::ElideRight, nameRoom);
    p.setFont(body);
    p.setPen(theme.color(ColorRole::MainText));
    p.drawText(QRectF(left, line.top(), nameRoom, line.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    p.setFont(small);
    p.setPen(textRoleColor(TextRole::BodySmall)(theme));
    // Placed after the name as shown, so the share follows a short name directly instead of
    // standing at the end of the name's room.
    p.drawText(QRectF(left + nameMetrics.horizontalAdvance(shown), line.top(), shareW + 2, line.height()),
        Qt::AlignLeft | Qt::AlignVCenter, share);

    // The local text named share hides the method, hence this->share(). The bar lies 42 to 46
    // down, below the text line that ends at 34.
    paintLinearPercent(p, QRectF(left, line.bottom() + 8, right - left, 4), color,
        StatRankingRules::barFraction(this->share()), theme);
}

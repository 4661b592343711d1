/*
 * Supplies the colours, texts and painting shared by saving plan cards: icon tile, name block,
 * mode badge and progress bar. Nothing is stored here; each call derives its result from the plan,
 * a style and the theme. Measuring and painting functions come in pairs built on the same fonts
 * and lines, so a caller can size a card first and paint it later. The paint functions save and
 * restore the painter, so they leave no pen, brush or font behind.
 */
#include "ui/savingplan/saving_plan_card_parts.h"

#include "core/config/server_host_config.h"
#include "core/savingplan/saving_plan_figures.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/theme/theme_state.h"
#include "utils/date_utils.h"

#include <QPainter>
#include <QPainterPath>

namespace SavingPlanCardParts {

// A plan without a usable colour of its own falls back to the theme's secondary colour. Icon and
// progress bar both go through here and so match.
QColor planColor(const SavingPlan &plan, const AppTheme &theme)
{
    return SavingPlanFigures::planColor(plan).value_or(theme.color(ColorRole::Secondary));
}

QString money(const SavingPlan &plan, double amount)
{
    // The plan's own currency decides the sign, so cards in one list can show different signs.
    return formatMoney(amount, -1, CurrencyHelper::getCurrencySign(plan.currency));
}

QString statusText(const SavingPlan &plan)
{
    const double left = SavingPlanFigures::remaining(plan);
    // A remainder of zero or below counts as done, so a plan saved beyond its goal never shows a
    // negative amount.
    if (left > 0)
        return S::saving_plan_to_deposit() + QStringLiteral(": ") + money(plan, left);
    return S::status_done();
}

QString savedText(const SavingPlan &plan)
{
    return money(plan, plan.savedAmount);
}

QString totalText(const SavingPlan &plan)
{
    return S::total() + QStringLiteral(": ") + money(plan, SavingPlanFigures::totalAmount(plan));
}

// The 12 and 36 deposit modes use separate strings here from those in the new-plan sheet. There is
// no default branch; a value outside the enum falls through to an empty text.
QString modeText(SavingsMode mode)
{
    switch (mode) {
    case SavingsMode::fixedAmount:
        return S::saving_plan_fixed_amount();
    case SavingsMode::fixedAmount36:
        return S::saving_plan_36m_simple();
    case SavingsMode::fixedAmount12:
        return S::saving_plan_12m_simple();
    case SavingsMode::daily365:
        return S::saving_plan_365();
    case SavingsMode::weekly52:
        return S::saving_plan_52();
    case SavingsMode::reverseWeekly52:
        return S::saving_plan_52_reverse();
    case SavingsMode::random:
        return QStringLiteral("None");
    case SavingsMode::custom:
        return S::saving_plan_custom();
    }
    return {};
}

// Exactly one of the two fields is filled, and paintIcon picks its branch by that. No icon gives a
// stock picture, a text starting with "http" (so "https" too) is a picture address, other text is
// drawn as it is, and an empty one becomes the smiley.
Icon iconOf(const SavingPlan &plan)
{
    if (!plan.icon)
        return { ServerHostConfig::getResUrl(QStringLiteral("cate_phone.png")), QString() };
    if (plan.icon->startsWith(QLatin1String("http")))
        return { *plan.icon, QString() };
    if (!plan.icon->isEmpty())
        return { QString(), *plan.icon };
    return { QString(), QStringLiteral("😊") };
}

void paintIcon(QPainter &p, const QRectF &box, double content, const SavingPlan &plan, const AppTheme &theme)
{
    const QColor c = planColor(plan, theme);
    QColor fill = c;
    // Only the copy is made translucent; the full colour is still needed for the glyph.
    fill.setAlphaF(0.1);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 10, 10);
    const Icon icon = iconOf(plan);
    if (!icon.picture.isEmpty()) {
        // A painter without a device falls back to a ratio of 1. Otherwise the picture is fetched
        // in device pixels, so content 24 at ratio 2 asks for 48.
        const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        const QRectF inner(box.center() - QPointF(content / 2, content / 2), QSizeF(content, content));
        const QImage img = IconPixmapCache::instance().icon(icon.picture, (inner.size() * dpr).toSize(), c);
        if (!img.isNull()) {
            p.drawImage(inner, img);
        } else {
            // The picture is not here (offline, not yet fetched): the name's first letter stands in.
            QFont f = theme.font(TextRole::BodyMedium);
            f.setPixelSize(int(content * 0.8));
            f.setWeight(QFont::Bold);
            p.setFont(f);
            p.setPen(c);
            p.drawText(box, Qt::AlignCenter, plan.name.left(1).toUpper());
        }
    } else {
        QFont f = theme.font(TextRole::BodyMedium);
        f.setPixelSize(int(content));
        p.setFont(f);
        p.setPen(c);
        p.drawText(box, Qt::AlignCenter, icon.text);
    }
    p.restore();
}

namespace {
TextStyle nameStyle(const AppTheme &theme)
{
    return TextStyle { 15, 700, theme.color(ColorRole::StrongTextV2) };
}
TextStyle lineStyle(const AppTheme &theme)
{
    return TextStyle { 12, 500, theme.color(ColorRole::TertiaryTextV2) };
}
// Gives zero to two lines: the date range if there is one, then the remark. A remark of blanks
// alone is dropped, so it takes up no empty line.
QStringList extraLines(const SavingPlan &plan)
{
    QStringList out;
    if (const auto range = SavingPlanFigures::dateRange(plan); range && !range->isEmpty())
        out << *range;
    const QString remark = plan.remark.value_or(QString()).trimmed();
    if (!remark.isEmpty())
        out << remark;
    return out;
}
} // namespace

// Needs no width because lines are cut with an ellipsis and never wrap. A name line of 18 with two
// extra lines of 15 gives 48.
double nameBlockHeight(const SavingPlan &plan)
{
    const AppTheme &theme = currentTheme();
    const double line = QFontMetricsF(lineStyle(theme).font()).height();
    return QFontMetricsF(nameStyle(theme).font()).height() + line * extraLines(plan).size();
}

// Draws the name and then the extra lines downwards from the top of the box, and returns the
// height used. That equals nameBlockHeight as long as both see the same theme. The box's own
// height isn't checked, so the caller has to leave enough room.
double paintNameBlock(QPainter &p, const QRectF &box, const SavingPlan &plan, const AppTheme &theme)
{
    p.save();
    const TextStyle name = nameStyle(theme);
    const QFontMetricsF nm(name.font());
    double y = box.top();
    p.setFont(name.font());
    p.setPen(name.color);
    p.drawText(QRectF(box.left(), y, box.width(), nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
        nm.elidedText(plan.name, Qt::ElideRight, box.width()));
    y += nm.height();
    const TextStyle small = lineStyle(theme);
    const QFontMetricsF sm(small.font());
    p.setFont(small.font());
    p.setPen(small.color);
    for (const QString &l : extraLines(plan)) {
        p.drawText(QRectF(box.left(), y, box.width(), sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            sm.elidedText(l, Qt::ElideRight, box.width()));
        y += sm.height();
    }
    p.restore();
    return y - box.top();
}

// Padding counts on both sides: text 40 wide with a padding of 6 makes 52. Size and weight must
// match paintBadge; the colour is left empty because it doesn't affect the metrics.
QSizeF badgeSize(SavingsMode mode, const BadgeStyle &style)
{
    const QFontMetricsF fm(TextStyle { style.fontSize, 500, QColor() }.font());
    return { fm.horizontalAdvance(modeText(mode)) + 2 * style.padding.width(),
        fm.height() + 2 * style.padding.height() };
}

void paintBadge(
    QPainter &p, const QRectF &box, SavingsMode mode, const BadgeStyle &style, const AppTheme &theme)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(style.background.value_or(theme.color(ColorRole::PageBgV2)));
    p.drawRoundedRect(box, style.radius, style.radius);
    const TextStyle t { style.fontSize, 500, style.text.value_or(theme.color(ColorRole::SecondaryTextV2)) };
    p.setFont(t.font());
    p.setPen(t.color);
    p.drawText(box, Qt::AlignCenter, modeText(mode));
    p.restore();
}

void paintProgress(QPainter &p, const QRectF &box, const SavingPlan &plan, const AppTheme &theme)
{
    // Clamping keeps the bar inside its track when more than the goal has been saved.
    const double fraction = std::clamp(SavingPlanFigures::progress(plan, false), 0.0, 1.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.color(ColorRole::SubtleBgV2));
    // The radius is half the height but at most 6: a bar 8 high gets 4, one 20 high gets 6.
    const double r = std::min(6.0, box.height() / 2);
    p.drawRoundedRect(box, r, r);
    // At zero only the track is drawn. Otherwise the fill takes its share of the width, such as 50
    // of 200 for a fraction of 0.25.
    if (fraction > 0) {
        p.setBrush(planColor(plan, theme));
        p.drawRoundedRect(QRectF(box.left(), box.top(), box.width() * fraction, box.height()), r, r);
    }
    p.restore();
}

} // namespace SavingPlanCardParts

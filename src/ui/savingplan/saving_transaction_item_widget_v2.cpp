/*
 * Paints one deposit cell: the amount with an optional remark icon, the date below it, and a check
 * circle at the right. paint() works inwards from the right edge, because the circle's box fixes
 * how far the texts may run. Images are requested in device pixels and drawn into logical
 * rectangles, which keeps them sharp on scaled screens. The painter's state is saved and restored,
 * so cells can be painted one after another with the same painter.
 */
#include "ui/savingplan/saving_transaction_item_widget_v2.h"

#include "core/savingplan/saving_plan_figures.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/savingplan/saving_plan_card_parts.h"
#include "ui/theme/theme_state.h"
#include "utils/date_utils.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr double kRemarkIcon = 16;
constexpr double kMarkBox = 20;
constexpr double kMark = 16;
} // namespace

// Plans that isDailyList() accepts show the full date; the others show year and month joined by a
// hyphen.
QString SavingTransactionItemWidgetV2::dateOf(const SavingPlan &plan, const SavingTransaction &t)
{
    return SavingPlanFigures::isDailyList(plan) ? time2Date(t.time)
                                                : time2YearMonth(t.time, QStringLiteral("-"));
}

// A remark of nothing but whitespace counts as none, so it neither shows the icon nor takes room
// from the amount.
bool SavingTransactionItemWidgetV2::remarkOf(const SavingTransaction &t)
{
    return !t.remark.value_or(QString()).trimmed().isEmpty();
}

QImage SavingTransactionItemWidgetV2::checkedCircle(QSize pixels, QColor color, QColor mark)
{
    // The checked-circle icon's shapes (a disc and a tick on a 16-unit grid),
    // drawn in the plan's colour: recolouring the icon's pixels missed its
    // anti-aliased edge.
    QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before the disc is drawn with
    // soft edges.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on shapes use the 16-unit grid: at 32 pixels the factor is 2, and the tick's start
    // at (4.4, 8.2) lands on (8.8, 16.4).
    p.scale(pixels.width() / 16.0, pixels.height() / 16.0);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(0, 0, 16, 16));
    QPainterPath tick(QPointF(4.4, 8.2));
    tick.lineTo(6.8, 10.6);
    tick.lineTo(11.6, 5.8);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(mark, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    return img;
}

void SavingTransactionItemWidgetV2::paint(
    QPainter &p, const QRectF &box, const SavingPlan &plan, const SavingTransaction &t)
{
    const AppTheme &theme = currentTheme();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.color(ColorRole::CardBgV2));
    p.drawRoundedRect(box, 8, 8);
    const QRectF in = box.adjusted(14, 12, -12, -12);
    const QRectF mark(in.right() - kMarkBox, in.center().y() - kMarkBox / 2, kMarkBox, kMarkBox);
    const double textRight = mark.left() - 8;
    const TextStyle amount { 16, 700, theme.color(ColorRole::StrongTextV2) };
    const QFontMetricsF am(amount.font());
    // The 28 reserved are 6 before the icon, its 16, and 6 after it, so even a fully shortened
    // amount keeps the icon clear of the text edge.
    const double remarkRoom = remarkOf(t) ? kRemarkIcon + 12 : 0;
    const QString a = am.elidedText(SavingPlanCardParts::money(plan, t.amount), Qt::ElideRight,
        std::max(0.0, textRight - in.left() - remarkRoom));
    p.setFont(amount.font());
    p.setPen(amount.color);
    p.drawText(
        QRectF(in.left(), in.top(), textRight - in.left(), am.height()), Qt::AlignLeft | Qt::AlignVCenter, a);
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    if (remarkOf(t)) {
        // Placed by the width of the shortened text, so the icon follows what is really drawn.
        const QRectF remarkBox(in.left() + am.horizontalAdvance(a) + 6,
            in.top() + (am.height() - kRemarkIcon) / 2, kRemarkIcon, kRemarkIcon);
        const QImage icon = IconPixmapCache::instance().icon(theme.isDark()
                ? QStringLiteral("assets/icons/chat_dots_dark.svg")
                : QStringLiteral("assets/icons/chat_dots.svg"),
            (remarkBox.size() * dpr).toSize());
        if (!icon.isNull())
            p.drawImage(remarkBox, icon);
    }
    const TextStyle date { 13, 400, theme.color(ColorRole::SecondaryTextV2) };
    const QFontMetricsF dm(date.font());
    p.setFont(date.font());
    p.setPen(date.color);
    p.drawText(QRectF(in.left(), in.top() + am.height() + 3, textRight - in.left(), dm.height()),
        Qt::AlignLeft | Qt::AlignVCenter, dateOf(plan, t));
    // The 16 circle is centred in its 20 box, 2 in from each side. At a pixel ratio of 2 the image
    // is requested at 32 by 32.
    const QRectF circle(mark.center() - QPointF(kMark / 2, kMark / 2), QSizeF(kMark, kMark));
    const QSize px = (circle.size() * dpr).toSize();
    // A recorded deposit gets a disc drawn in the plan's colour; an open one uses the icon, which
    // may come back null and is then skipped.
    const QImage img = t.hasRecord()
        ? checkedCircle(px, SavingPlanCardParts::planColor(plan, theme), theme.color(ColorRole::OnAccentV2))
        : IconPixmapCache::instance().icon(QStringLiteral("assets/icons/ic_circle_unchecked.svg"), px);
    if (!img.isNull())
        p.drawImage(circle, img);
    p.restore();
}

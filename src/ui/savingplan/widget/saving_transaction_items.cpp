/*
 * Paints the entries of a plan into given rectangles, as list rows or grid cells, with a check
 * circle and a focus ring shared by both. Nothing is kept between calls: colours, fonts and sizes
 * are read from the current style each time. Recorded entries take the plan colour and the others
 * neutral ones. For list rows, height and paint must count the same lines, since the caller's row
 * has to hold what paint draws.
 */
#include "ui/savingplan/widget/saving_transaction_items.h"

#include "core/savingplan/saving_plan_figures.h"
#include "currency/currency_helper.h"
#include "ui/base/dv_tappable.h"
#include "ui/savingplan/saving_plan_style.h"
#include "ui/theme/theme_state.h"
#include "utils/date_utils.h"

#include <QPainter>
#include <QPainterPath>

using Style = SavingPlanStyle;

void paintSavingCheck(QPainter &p, const QRectF &box, const QColor &color, bool filled, const QColor &tick)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = box.width();
    // Everything scales with the box width. The inset makes room for the outer half of the
    // outline: at a width of 20 the inset is 1.2, and the pen of 1.6 reaches 0.8 beyond the
    // circle.
    const QRectF circle = box.adjusted(w * 0.06, w * 0.06, -w * 0.06, -w * 0.06);
    if (filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
    } else {
        p.setPen(QPen(color, std::max(1.0, w * 0.08)));
        p.setBrush(Qt::NoBrush);
    }
    p.drawEllipse(circle);
    QPainterPath mark;
    // Three points make the tick; in a box of 20 they are (6, 10.4), (8.8, 13.2) and (14.2, 7.4).
    mark.moveTo(box.left() + w * 0.3, box.top() + w * 0.52);
    mark.lineTo(box.left() + w * 0.44, box.top() + w * 0.66);
    mark.lineTo(box.left() + w * 0.71, box.top() + w * 0.37);
    p.setPen(
        QPen(filled ? tick : color, std::max(1.2, w * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this the brush of a filled circle would also fill the area between the two strokes
    // of the tick.
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
    p.restore();
}

void paintSavingCurrentRing(QPainter &p, const QRectF &box)
{
    const AppTheme &t = currentTheme();
    FocusRingStyle ring;
    ring.radius = Style::itemRadius;
    paintFocusRing(p, box, ring, t.color(ColorRole::FocusRingV2), t.color(ColorRole::FocusRingInnerV2));
}

// ---- List row ----------------------------------------------------------------

QString SavingTransactionListItemWidget::title(const SavingPlan &plan, const SavingTransaction &entry)
{
    return formatMoney(entry.amount, -1, CurrencyHelper::getCurrencySign(plan.currency));
}

QString SavingTransactionListItemWidget::dateText(const SavingPlan &plan, const SavingTransaction &entry)
{
    bool full = true;
    switch (plan.mode) {
    case SavingsMode::fixedAmount:
        // The object test comes before the lookup. A rule that is no object, or has no frequency,
        // counts as not daily and shows year and month.
        full = plan.rule.is_object() && plan.rule.value("frequency", std::string()) == "day";
        break;
    case SavingsMode::fixedAmount12:
    case SavingsMode::fixedAmount36:
        full = false;
        break;
    default:
        break;
    }
    return full ? time2Date(entry.time) : time2YearMonth(entry.time, QStringLiteral("-"));
}

std::optional<QString> SavingTransactionListItemWidget::remark(const SavingTransaction &entry)
{
    // A missing and an empty remark count as the same, so neither reserves a line in height.
    if (!entry.remark || entry.remark->isEmpty())
        return std::nullopt;
    return entry.remark;
}

double SavingTransactionListItemWidget::height(const SavingTransaction &entry)
{
    const Style s = Style::current();
    // The same lines that paint steps through, plus the gap below the card, which paint cuts off
    // the row again.
    double h = 2 * Style::itemPadding + QFontMetricsF(s.boldFont()).height()
        + QFontMetricsF(s.smallFont()).height() + Style::itemBelow;
    if (remark(entry))
        h += QFontMetricsF(s.smallFont()).height();
    return std::ceil(h);
}

void SavingTransactionListItemWidget::paint(
    QPainter &p, const QRectF &row, const SavingPlan &plan, const SavingTransaction &entry, bool current)
{
    const Style s = Style::current();
    const QRectF card = row.adjusted(0, 0, 0, -Style::itemBelow);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(s.card);
    p.drawRoundedRect(card, Style::itemRadius, Style::itemRadius);
    // The bottom is not inset because the text runs down from the top and the check is centred on
    // the whole card.
    const QRectF in = card.adjusted(Style::itemPadding, Style::itemPadding, -Style::itemPadding, 0);
    const QRectF check(in.right() - Style::listCheck, card.center().y() - Style::listCheck / 2,
        Style::listCheck, Style::listCheck);
    // The text stops 8 before the check, and the floor of 0 covers a row too narrow for both.
    const double textWidth = std::max(0.0, check.left() - 8 - in.left());
    double y = in.top();
    const QFontMetricsF bm(s.boldFont());
    p.setFont(s.boldFont());
    p.setPen(s.text);
    p.drawText(QRectF(in.left(), y, textWidth, bm.height()), Qt::AlignLeft | Qt::AlignVCenter,
        bm.elidedText(title(plan, entry), Qt::ElideRight, textWidth));
    y += bm.height();
    const QFontMetricsF sm(s.smallFont());
    p.setFont(s.smallFont());
    p.setPen(s.hint);
    p.drawText(QRectF(in.left(), y, textWidth, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
        dateText(plan, entry));
    y += sm.height();
    // Line breaks in the remark become blanks, since height reserves just one line for it.
    if (const auto r = remark(entry))
        p.drawText(QRectF(in.left(), y, textWidth, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            sm.elidedText(r->simplified(), Qt::ElideRight, textWidth));
    if (entry.hasRecord())
        paintSavingCheck(p, check, s.planColor(plan), true, s.card);
    else
        paintSavingCheck(p, check, s.icon, false, s.card);
    // Drawn last so that the card and its content do not cover the ring.
    if (current)
        paintSavingCurrentRing(p, card);
    p.restore();
}

// ---- Grid cell ---------------------------------------------------------------

QString SavingTransactionGridItemWidget::amountText(const SavingTransaction &entry)
{
    return formatMoney(entry.amount);
}

QString SavingTransactionGridItemWidget::dateText(const SavingPlan &plan, const SavingTransaction &entry)
{
    return SavingPlanFigures::isDailyList(plan) ? time2Date(entry.time)
                                                : time2YearMonth(entry.time, QStringLiteral("-"));
}

SavingTransactionGridItemWidget::Look SavingTransactionGridItemWidget::lookOf(
    const SavingTransaction &entry, std::optional<QColor> color)
{
    const Style s = Style::current();
    // An entry without a record ignores the plan colour.
    if (!entry.hasRecord())
        return { s.card, s.text, s.hint, false };
    const QColor c = color.value_or(Style::recordFallback());
    // One colour in three strengths: faint for the background, full for the amount and three
    // quarters for the date.
    return { Style::withAlpha(c, 0.12), c, Style::withAlpha(c, 0.75), true };
}

void SavingTransactionGridItemWidget::paint(QPainter &p, const QRectF &cell, const SavingPlan &plan,
    const SavingTransaction &entry, std::optional<QColor> color, bool current)
{
    const Style s = Style::current();
    const Look look = lookOf(entry, color);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A tinted cell sits on the card colour, so its tint reads alike on any page.
    if (look.check) {
        p.setBrush(s.card);
        p.drawRoundedRect(cell, Style::itemRadius, Style::itemRadius);
    }
    p.setBrush(look.background);
    p.drawRoundedRect(cell, Style::itemRadius, Style::itemRadius);
    const QFontMetricsF bm(s.boldFont());
    const QFontMetricsF sm(s.smallFont());
    // Both lines are centred as one block. With line heights of 18 and 14 in a cell 60 high, the
    // block is 32 and starts 14 below the cell's top.
    const double block = bm.height() + sm.height();
    const double top = cell.center().y() - block / 2;
    const QRectF textBox = cell.adjusted(Style::gridInset, 0, -Style::gridInset, 0);
    p.setFont(s.boldFont());
    p.setPen(look.amount);
    p.drawText(QRectF(textBox.left(), top, textBox.width(), bm.height()), Qt::AlignCenter,
        bm.elidedText(amountText(entry), Qt::ElideRight, textBox.width()));
    p.setFont(s.smallFont());
    p.setPen(look.date);
    p.drawText(QRectF(textBox.left(), top + bm.height(), textBox.width(), sm.height()), Qt::AlignCenter,
        sm.elidedText(dateText(plan, entry), Qt::ElideRight, textBox.width()));
    if (look.check) {
        const QRectF box(
            cell.right() - Style::gridCheck - 3, cell.top() + 3, Style::gridCheck, Style::gridCheck);
        // In a recorded cell look.amount is the plan colour at full strength, so the circle
        // matches the amount.
        paintSavingCheck(p, box, look.amount, true, s.card);
    }
    if (current)
        paintSavingCurrentRing(p, cell);
    p.restore();
}

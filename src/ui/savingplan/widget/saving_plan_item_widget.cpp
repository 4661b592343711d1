/*
 * Draws a saving plan as a card with a mode label and a progress bar, either wholly by painting or
 * as a widget with two child widgets. The static functions measure and paint from a plan and a
 * rectangle, and the widgets call them with their own bounds. headOf measures the top block, and
 * cardHeight, partsOf and paintCard build on it. These three must add the same gaps in the same
 * order, or the card's height, the children's places and the painted text drift apart.
 */
#include "ui/savingplan/widget/saving_plan_item_widget.h"

#include "core/savingplan/saving_plan_figures.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/savingplan/saving_plan_card_parts.h"
#include "ui/savingplan/saving_plan_style.h"
#include "ui/theme/theme_state.h"
#include "utils/date_utils.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

using Style = SavingPlanStyle;

namespace {
QString money(const SavingPlan &plan, double amount)
{
    return formatMoney(amount, -1, CurrencyHelper::getCurrencySign(plan.currency));
}

// The text's lines at `width`, at most `maxLines`, the last cut with an ellipsis.
QStringList linesOf(const QString &text, const QFont &font, double width, int maxLines)
{
    QStringList out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the line's length is read, because it decides how many
        // characters the line takes.
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text and elides it, so an ellipsis shows
        // only when that rest does not fit. With maxLines 2 this happens on the second pass, with
        // 1 on the first.
        if (out.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart());
            out << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // Trimming drops the blank that wrapping leaves at the end of a line.
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

double lineHeight(const QFont &f)
{
    return QFontMetricsF(f).height();
}

// The card's top block: its height, and the wrapped period lines kept so that painting uses the
// very lines that were measured.
struct Head {
    double height;
    QStringList period;
};

Head headOf(const SavingPlan &plan, double width, bool inGrid)
{
    const Style s = Style::current();
    // Takes the whole card's width and subtracts the padding itself. The floor of 1 keeps the line
    // width positive on a very narrow card.
    const double textWidth = std::max(1.0, width - 2 * Style::cardPadding - Style::cardIcon - Style::rowGap);
    Head h { lineHeight(s.nameFont()), {} };
    if (const auto line = SavingPlanItemWidget::periodLine(plan)) {
        h.period = linesOf(*line, s.smallFont(), textWidth, inGrid ? 1 : 2);
        h.height += h.period.size() * lineHeight(s.smallFont());
    }
    // With a short text the icon sets the height, so the next row never runs into it.
    h.height = std::max(h.height, Style::cardIcon);
    return h;
}
} // namespace

// ---- Mode label --------------------------------------------------------------

SavingPlanModeWidget::SavingPlanModeWidget(SavingsMode mode, QWidget *parent)
    : QWidget(parent)
    , _mode(mode)
{
    setAccessibleName(text(mode));
    setObjectName(QStringLiteral("saving_plan_mode_label"));
}

void SavingPlanModeWidget::setMode(SavingsMode mode)
{
    // Only the text changes here, not the size. A new mode may need another width, which
    // SavingPlanItemWidget::setPlan provides by placing the parts again afterwards.
    _mode = mode;
    setAccessibleName(text(mode));
    update();
}

QString SavingPlanModeWidget::text(SavingsMode mode)
{
    switch (mode) {
    case SavingsMode::fixedAmount:
        return S::saving_plan_fixed_amount_simple();
    case SavingsMode::fixedAmount36:
        return S::saving_plan_36m_simple();
    case SavingsMode::fixedAmount12:
        return S::saving_plan_12m_simple();
    case SavingsMode::daily365:
        return S::saving_plan_365_simple();
    case SavingsMode::weekly52:
        return S::saving_plan_52_simple();
    case SavingsMode::reverseWeekly52:
        return S::saving_plan_52_reverse_simple();
    case SavingsMode::random:
        return QStringLiteral("None");
    case SavingsMode::custom:
        return S::saving_plan_custom_simple();
    }
    // Reached for a value that no case above names.
    return {};
}

QSizeF SavingPlanModeWidget::labelSize(SavingsMode mode)
{
    // Must be the font that paint uses, or the text would not fit the box measured for it.
    const QFontMetricsF fm(Style::current().boldSmallFont());
    return { fm.horizontalAdvance(text(mode)) + 2 * Style::modePaddingX,
        fm.height() + 2 * Style::modePaddingY };
}

void SavingPlanModeWidget::paint(QPainter &p, const QRectF &box, SavingsMode mode)
{
    const Style s = Style::current();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Style::withAlpha(s.hint, 0.1));
    p.drawRoundedRect(box, Style::modeRadius, Style::modeRadius);
    p.setFont(s.boldSmallFont());
    p.setPen(s.hint);
    p.drawText(box, Qt::AlignCenter, text(mode));
    p.restore();
}

QSize SavingPlanModeWidget::sizeHint() const
{
    // toSize rounds to the nearest pixel, so a width of 40.4 becomes 40; the extra pixel makes it
    // 41 and keeps the text from being cut.
    return labelSize(_mode).toSize() + QSize(1, 1);
}

void SavingPlanModeWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(rect()), _mode);
}

// ---- Progress bar ------------------------------------------------------------

SavingPlanProgressWidget::Shares SavingPlanProgressWidget::shares(const SavingPlan &plan)
{
    // Rounding down keeps the bar from looking full too early: 99.9 fills 99 shares, and 0.7 fills
    // none. Progress above 100 is held at 100.
    const int p = std::clamp(int(std::floor(SavingPlanFigures::progress(plan))), 0, 100);
    // The gap exists only between two visible segments. 37.5 gives 37 filled, a gap and 63 for the
    // rest, while 0 and 100 each give one unbroken bar.
    return { p, p > 0 && p < 100, 100 - p };
}

void SavingPlanProgressWidget::paint(QPainter &p, const QRectF &box, const SavingPlan &plan)
{
    const Style s = Style::current();
    const Shares sh = shares(plan);
    const double gap = sh.gap ? Style::barGap : 0;
    // One share is a hundredth of the width left after the gap. With a width of 204 and a gap of 4
    // it is 2, so 37 shares take 74 and the rest starts at 78.
    const double unit = std::max(0.0, box.width() - gap) / 100;
    // The bar is centred in the box, so a taller box does not make it thicker.
    const QRectF bar(
        box.left(), box.center().y() - Style::barThickness / 2, box.width(), Style::barThickness);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (sh.filled > 0) {
        p.setBrush(s.planColor(plan));
        p.drawRoundedRect(QRectF(bar.left(), bar.top(), unit * sh.filled, bar.height()), Style::barRadius,
            Style::barRadius);
    }
    if (sh.rest > 0) {
        p.setBrush(Style::withAlpha(s.hint, 0.15));
        // This segment runs to the bar's right edge instead of being computed from sh.rest, so
        // rounding leaves no sliver there.
        const double left = bar.left() + unit * sh.filled + gap;
        p.drawRoundedRect(
            QRectF(left, bar.top(), bar.right() - left, bar.height()), Style::barRadius, Style::barRadius);
    }
    p.restore();
}

SavingPlanProgressWidget::SavingPlanProgressWidget(SavingPlan plan, double height, QWidget *parent)
    : QWidget(parent)
    , _plan(std::move(plan))
    , _height(height)
{
    setObjectName(QStringLiteral("saving_plan_progress_bar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SavingPlanProgressWidget::setPlan(SavingPlan plan)
{
    _plan = std::move(plan);
    update();
}

QSize SavingPlanProgressWidget::sizeHint() const
{
    return { 200, int(std::ceil(std::max(_height, Style::barThickness))) };
}

void SavingPlanProgressWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(rect()), _plan);
}

// ---- Card --------------------------------------------------------------------

SavingPlanItemWidget::SavingPlanItemWidget(
    SavingPlan plan, std::function<void()> onTap, bool inGrid, QWidget *parent)
    : DVTappable(parent)
    , _plan(std::move(plan))
    , _inGrid(inGrid)
{
    setSemantics(QStringLiteral("saving_plan_item"), _plan.name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A card without an action is not a stop on the Tab path.
    setFocusPolicy(onTap ? Qt::StrongFocus : Qt::NoFocus);
    // Moved only after the focus policy has tested it, since the move may leave onTap empty.
    setOnTap(std::move(onTap));
    // The card owns both children as their parent; they get their places in resizeEvent.
    _mode = new SavingPlanModeWidget(_plan.mode, this);
    _progress = new SavingPlanProgressWidget(_plan, Style::barThickness, this);
    // Taps on the parts are the card's.
    _mode->setAttribute(Qt::WA_TransparentForMouseEvents);
    _progress->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SavingPlanItemWidget::setPlan(SavingPlan plan)
{
    _plan = std::move(plan);
    setSemanticsLabel(_plan.name);
    _mode->setMode(_plan.mode);
    _progress->setPlan(_plan);
    // The label's place depends on the name and the bar's on whether there is a progress row, so
    // both can move though the card keeps its size.
    placeParts();
    // The period lines and the progress row can change the height, so the layout has to ask for it
    // again.
    updateGeometry();
    update();
}

void SavingPlanItemWidget::placeParts()
{
    const Parts parts = partsOf(QRectF(rect()), _plan, _inGrid);
    // Rounds outwards to whole pixels, so no fraction of a part is cut off.
    _mode->setGeometry(parts.mode.toAlignedRect());
    _progress->setGeometry(parts.bar.toAlignedRect());
}

void SavingPlanItemWidget::resizeEvent(QResizeEvent *e)
{
    DVTappable::resizeEvent(e);
    placeParts();
}

std::optional<std::pair<QString, QString>> SavingPlanItemWidget::progressRow(const SavingPlan &plan)
{
    const double progress = SavingPlanFigures::progress(plan);
    // The negated test also catches NaN, which would pass a plain check for progress <= 0.
    if (!(progress > 0))
        return std::nullopt;
    const double left = SavingPlanFigures::remaining(plan);
    // With nothing left, the finished status replaces the amount.
    return std::pair { QString::number(progress, 'f', 2) + QStringLiteral("%"),
        left > 0 ? S::common_money_left() + QStringLiteral(": ") + money(plan, left) : S::status_done() };
}

std::optional<QString> SavingPlanItemWidget::periodLine(const SavingPlan &plan)
{
    const std::optional<QString> range = SavingPlanFigures::dateRange(plan);
    const QString remark = plan.remark.value_or(QString());
    if (range && !remark.isEmpty())
        return *range + QStringLiteral(" ") + remark;
    if (range)
        return range;
    if (!remark.isEmpty())
        return remark;
    // No value, rather than an empty text, lets headOf leave out the line altogether.
    return std::nullopt;
}

QString SavingPlanItemWidget::savedText(const SavingPlan &plan)
{
    return money(plan, plan.savedAmount);
}

QString SavingPlanItemWidget::totalText(const SavingPlan &plan)
{
    return S::total() + QStringLiteral(": ") + money(plan, SavingPlanFigures::totalAmount(plan));
}

double SavingPlanItemWidget::cardHeight(const SavingPlan &plan, double width, bool inGrid)
{
    const Style s = Style::current();
    double h = 2 * Style::cardPadding + headOf(plan, width, inGrid).height + Style::rowGap;
    // The optional row costs one text line and half a gap, the same step that partsOf adds above
    // the bar.
    if (progressRow(plan))
        h += lineHeight(s.smallFont()) + Style::rowGap / 2;
    h += Style::barThickness + Style::rowGap;
    // No gap follows the amount line, as the bottom padding is already in the doubled cardPadding.
    h += lineHeight(s.amountFont());
    // Rounded up so that the conversion to int in heightForWidth loses nothing.
    return std::ceil(h);
}

void SavingPlanItemWidget::paintBackground(QPainter &p, const QRectF &r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Style::current().card);
    p.drawRoundedRect(r, Style::cardRadius, Style::cardRadius);
    p.restore();
}

SavingPlanItemWidget::Parts SavingPlanItemWidget::partsOf(
    const QRectF &r, const SavingPlan &plan, bool inGrid)
{
    const Style s = Style::current();
    const QRectF in
        = r.adjusted(Style::cardPadding, Style::cardPadding, -Style::cardPadding, -Style::cardPadding);
    // Pass the full width, not in.width(): headOf takes off the padding, and doing it twice would
    // wrap the period line too early.
    const Head head = headOf(plan, r.width(), inGrid);
    const double textLeft = in.left() + Style::cardIcon + Style::rowGap;
    const double textWidth = std::max(0.0, in.right() - textLeft);
    const QSizeF modeSize = SavingPlanModeWidget::labelSize(plan.mode);
    const QFontMetricsF nm(s.nameFont());
    // The name leaves room for the label and a blank of 6. With a text width of 200 and a label of
    // 40 it gets at most 154, so the label ends at 200, the right edge of the text.
    const QString name
        = nm.elidedText(plan.name, Qt::ElideRight, std::max(0.0, textWidth - modeSize.width() - 6));
    const double nameH = nm.height();
    Parts parts;
    // The label follows the width of the name as cut, not the room it was allowed, and is centred
    // on the name's line.
    parts.mode = QRectF(textLeft + nm.horizontalAdvance(name) + 6, in.top() + (nameH - modeSize.height()) / 2,
        modeSize.width(), modeSize.height());
    double y = in.top() + head.height + Style::rowGap;
    if (progressRow(plan))
        y += lineHeight(s.smallFont()) + Style::rowGap / 2;
    parts.bar = QRectF(in.left(), y, in.width(), Style::barThickness);
    return parts;
}

void SavingPlanItemWidget::paintCard(
    QPainter &p, const QRectF &r, const SavingPlan &plan, bool inGrid, bool withParts)
{
    const Style s = Style::current();
    const QRectF in
        = r.adjusted(Style::cardPadding, Style::cardPadding, -Style::cardPadding, -Style::cardPadding);
    const Head head = headOf(plan, r.width(), inGrid);
    const Parts parts = partsOf(r, plan, inGrid);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    SavingPlanCardParts::paintIcon(p, QRectF(in.left(), in.top(), Style::cardIcon, Style::cardIcon),
        Style::cardIconContent, plan, currentTheme());
    const double textLeft = in.left() + Style::cardIcon + Style::rowGap;
    const double textWidth = std::max(0.0, in.right() - textLeft);
    const QFontMetricsF nm(s.nameFont());
    // This must be the same cut as in partsOf, or the name would run under the label or leave a
    // hole before it.
    const QString name
        = nm.elidedText(plan.name, Qt::ElideRight, std::max(0.0, textWidth - parts.mode.width() - 6));
    p.setFont(s.nameFont());
    p.setPen(s.text);
    const double nameH = nm.height();
    p.drawText(QRectF(textLeft, in.top(), textWidth, nameH), Qt::AlignLeft | Qt::AlignVCenter, name);
    if (withParts)
        SavingPlanModeWidget::paint(p, parts.mode, plan.mode);
    double y = in.top() + nameH;
    p.setFont(s.smallFont());
    p.setPen(s.hint);
    const double sh = lineHeight(s.smallFont());
    for (const QString &line : head.period) {
        p.drawText(QRectF(textLeft, y, textWidth, sh), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += sh;
    }
    // Restarts from the measured head instead of going on from the last period line, because the
    // icon may reach lower than the text.
    y = in.top() + head.height + Style::rowGap;
    if (const auto row = progressRow(plan)) {
        p.setPen(s.text);
        p.drawText(QRectF(in.left(), y, in.width(), sh), Qt::AlignLeft | Qt::AlignVCenter, row->first);
        p.setPen(s.hint);
        p.drawText(QRectF(in.left(), y, in.width(), sh), Qt::AlignRight | Qt::AlignVCenter, row->second);
    }
    if (withParts)
        SavingPlanProgressWidget::paint(p, parts.bar, plan);
    // The bar's place anchors the last row even when the bar itself is left to a child widget.
    y = parts.bar.bottom() + Style::rowGap;
    const double ah = lineHeight(s.amountFont());
    p.setFont(s.amountFont());
    p.setPen(s.text);
    p.drawText(QRectF(in.left(), y, in.width(), ah), Qt::AlignLeft | Qt::AlignVCenter, savedText(plan));
    p.setFont(s.smallFont());
    p.setPen(s.hint);
    // The total has a smaller font but uses the amount's line height, so both texts are centred on
    // the same line.
    p.drawText(QRectF(in.left(), y, in.width(), ah), Qt::AlignRight | Qt::AlignVCenter, totalText(plan));
    p.restore();
}

int SavingPlanItemWidget::heightForWidth(int width) const
{
    return int(cardHeight(_plan, width, _inGrid));
}

QSize SavingPlanItemWidget::sizeHint() const
{
    // The hinted width stays 320, while the height is measured at the current width once that is
    // larger.
    const int w = std::max(width(), 320);
    return { 320, heightForWidth(w) };
}

void SavingPlanItemWidget::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    paintBackground(p, QRectF(rect()));
    // The child widgets draw the label and the bar. Painting them here as well would lay their
    // translucent colours twice and darken them.
    paintCard(p, QRectF(rect()), _plan, _inGrid, false);
    // Qt allows one active painter on a widget at a time, so this one ends before the base class
    // may open its own.
    p.end();
    DVTappable::paintEvent(e);
}

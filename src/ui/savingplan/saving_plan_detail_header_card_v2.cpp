/*
 * Lays out and paints the head of a plan's detail page by borrowing the plan card's geometry and
 * painting. One set of measures from headerLook() feeds the height, the child positions and the
 * painted content, so the three agree. The badge and the bar are child widgets, placed on resize
 * at the spots partsOf() gives, while paintEvent() draws the rest beneath them. A deposit button,
 * when there is one, makes the card taller than the borrowed content.
 */
#include "ui/savingplan/saving_plan_detail_header_card_v2.h"

#include "generated/l10n/s.h"
#include "ui/savingplan/saving_plan_card_parts.h"
#include "ui/savingplan/saving_plan_item_widget_v2.h"
#include "ui/savingplan/saving_plan_mode_widget_v2.h"
#include "ui/savingplan/saving_plan_progress_widget_v2.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"

#include <QPainter>

namespace {
constexpr double kMargin = 10;
constexpr double kMarginBottom = 13;
constexpr double kButtonGap = 10;

SavingPlanItemWidgetV2::Look headerLook()
{
    SavingPlanItemWidgetV2::Look l;
    l.padding = 16;
    l.icon = 40;
    l.iconContent = 22;
    l.barGap = 8;
    l.barHeight = 8;
    // A gap above zero also switches the divider on in paintCard().
    l.dividerGap = 16;
    return l;
}
} // namespace

SavingPlanDetailHeaderCardV2::SavingPlanDetailHeaderCardV2(
    SavingPlan plan, std::function<void()> onDeposit, QWidget *parent)
    : QWidget(parent)
    , _plan(std::move(plan))
{
    setObjectName(QStringLiteral("saving_plan_detail_header"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const SavingPlanItemWidgetV2::Look look = headerLook();
    // The badge style depends on the plan and the tint, not on the rectangle, so an empty one will
    // do before the widget has a size.
    _mode = new SavingPlanModeWidgetV2(
        _plan.mode, SavingPlanItemWidgetV2::partsOf(QRectF(), _plan, look, true).badgeStyle, this);
    _progress = new SavingPlanProgressWidgetV2(_plan, look.barHeight, this);
    // Without a callback even a custom plan gets no button, and _deposit stays null, which the
    // height and the layout both test.
    if (_plan.mode == SavingsMode::custom && onDeposit) {
        DVBtnV2PrimaryOptions o;
        o.bgColor = SavingPlanCardParts::planColor(_plan, currentTheme());
        o.semanticsIdentifier = QStringLiteral("saving_plan_deposit_once_button");
        _deposit = DVBtnV2::primary(S::saving_plan_deposit_one(), std::move(onDeposit), o);
        _deposit->setParent(this);
    }
}

double SavingPlanDetailHeaderCardV2::contentHeight() const
{
    double h = SavingPlanItemWidgetV2::cardHeight(_plan, headerLook(), true);
    if (_deposit)
        h += kButtonGap + _deposit->sizeHint().height();
    return h;
}

QSize SavingPlanDetailHeaderCardV2::sizeHint() const
{
    // Rounded up so that fractional font heights don't cut off the bottom margin.
    return { 375, qCeil(kMargin + contentHeight() + kMarginBottom) };
}

QRectF SavingPlanDetailHeaderCardV2::cardRect() const
{
    return QRectF(kMargin, kMargin, width() - 2 * kMargin, contentHeight());
}

void SavingPlanDetailHeaderCardV2::resizeEvent(QResizeEvent *)
{
    const QRectF c = cardRect();
    const QRectF content(
        c.left(), c.top(), c.width(), SavingPlanItemWidgetV2::cardHeight(_plan, headerLook(), true));
    const SavingPlanItemWidgetV2::Parts parts
        = SavingPlanItemWidgetV2::partsOf(content, _plan, headerLook(), true);
    _mode->setGeometry(parts.badge.toAlignedRect());
    _progress->setGeometry(parts.bar.toAlignedRect());
    if (!_deposit)
        return;
    const int h = _deposit->sizeHint().height();
    // The card's 16 bottom padding ends up below the button. The amounts end 16 above the
    // content's bottom and the button starts 6 above it, which leaves the kButtonGap of 10 between
    // them.
    _deposit->setGeometry(qRound(c.left() + 16), qRound(c.bottom() - 16 - h), qRound(c.width() - 32), h);
}

void SavingPlanDetailHeaderCardV2::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF c = cardRect();
    p.setPen(Qt::NoPen);
    p.setBrush(theme.color(ColorRole::CardBgV2));
    p.drawRoundedRect(c, 8, 8);
    SavingPlanItemWidgetV2::paintCard(p,
        QRectF(c.left(), c.top(), c.width(), SavingPlanItemWidgetV2::cardHeight(_plan, headerLook(), true)),
        _plan, headerLook(), true, false);
}

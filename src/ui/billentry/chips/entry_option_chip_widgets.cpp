#include "ui/billentry/chips/entry_option_chip_widgets.h"

#include "account/account_manager.h"
#include "common/records/bill.h"
#include "core/async/fire_and_forget.h"
#include "core/bill/entry_option_chips.h"
#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/base/ui_base.h"
#include "ui/billentry/chips/add_bill_choice_chip.h"
#include "ui/billentry/chips/chip_paint.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/tipssheet/index_tips_list_sheet.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
constexpr int kTick = 18;

QSize chipSize(const QWidget *w, const QString &text, bool bold, bool withTick, int spacing)
{
    const int tw = ChipPaint::textWidth(ChipPaint::labelFont(w, bold), text);
    return { tw + 2 * ChipPaint::kPadding + (withTick ? kTick + 6 : 0) + spacing, ChipPaint::kHeight };
}

// The label of an option chip, with the tick at its end while its panel is open.
void paintOptionChipLabel(QPainter &p, const QRectF &body, const QString &text, bool open,
    const QColor &tickFill, const QColor &tickMark)
{
    QRectF label = body.adjusted(ChipPaint::kPadding, 0, -ChipPaint::kPadding, 0);
    if (!open) {
        p.drawText(label, Qt::AlignCenter, text);
        return;
    }
    const QRectF tick(label.right() - kTick, body.center().y() - kTick / 2.0, kTick, kTick);
    label.setRight(tick.left() - 6);
    p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text);
    ChipPaint::paintTick(p, tick, tickFill, tickMark);
}
} // namespace

FeeChipWidget::FeeChipWidget(int spacing, std::function<void()> onSwitch, QWidget *parent)
    : QAbstractButton(parent)
    , _spacing(spacing)
    , _onSwitch(std::move(onSwitch))
{
    setObjectName(QStringLiteral("fee_chip"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(S::fee());
    setAccessibleName(S::fee());
    setState(false, QStringLiteral("0"));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onSwitch)
            _onSwitch();
    });
}

void FeeChipWidget::setState(bool open, const QString &feeText)
{
    _open = open;
    setText(EntryOptionChips::feeLabel(open, feeText));
    setToolTip(open ? S::transfee_panel_close_tips() : S::fee());
    updateGeometry();
    update();
}

QSize FeeChipWidget::sizeHint() const
{
    return chipSize(this, text(), _open, _open, _spacing);
}

void FeeChipWidget::paintEvent(QPaintEvent *)
{
    const AppTheme &t = currentTheme();
    const QColor color = getBillColor(Bill::Spend);
    QPainter p(this);
    const QRectF body = QRectF(rect()).adjusted(0, 0, -_spacing, 0);
    QColor soft = color;
    soft.setAlphaF(0.2);
    ChipPaint::paintBody(p, body, _open ? soft : t.color(ColorRole::Card), QColor(), hasFocus());
    p.setFont(ChipPaint::labelFont(this, _open));
    p.setPen(_open ? color : primaryTextColorV2(t));
    paintOptionChipLabel(p, body, text(), _open, QColor(), color);
}

CouponChipWidget::CouponChipWidget(int spacing, std::function<void()> onSwitch, QWidget *parent)
    : QAbstractButton(parent)
    , _spacing(spacing)
    , _onSwitch(std::move(onSwitch))
{
    setObjectName(QStringLiteral("coupon_chip"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(S::coupon());
    setState(false, QStringLiteral("0"));
    connect(this, &QAbstractButton::clicked, this, [this] {
        const QString key = QString::fromLatin1(kTipsShownKey);
        if (!KV::getUserBool(key, false)) {
            KV::saveUserBool(key, true);
            showCouponTips();
        }
        if (_onSwitch)
            _onSwitch();
    });
}

void CouponChipWidget::setState(bool open, const QString &couponText)
{
    _open = open;
    setText(EntryOptionChips::couponLabel(open, couponText));
    setToolTip(open ? S::coupon_panel_close_tips() : S::coupon());
    updateGeometry();
    update();
}

void CouponChipWidget::showCouponTips()
{
    if (_showTips) {
        _showTips();
        return;
    }
    BaseTipsListSheetOptions o;
    o.title = S::coupon();
    o.confirmText = S::common_i_see();
    QList<IndexTip> items { IndexTip(S::coupon_tips_rules()), IndexTip(S::coupon_eg_1()),
        IndexTip(S::coupon_eg_2()) };
    auto *sheet = new IndexTipsListSheet(o, items);
    fireAndForget(showSheet(this, sheet), "coupon tips");
}

QSize CouponChipWidget::sizeHint() const
{
    return chipSize(this, text(), _open, _open, _spacing);
}

void CouponChipWidget::paintEvent(QPaintEvent *)
{
    const AppTheme &t = currentTheme();
    const QColor color = getBillColor(Bill::Income);
    QPainter p(this);
    const QRectF body = QRectF(rect()).adjusted(0, 0, -_spacing, 0);
    ChipPaint::paintBody(p, body, t.color(ColorRole::Card), _open ? color : QColor(), hasFocus());
    p.setFont(ChipPaint::labelFont(this, false, _open ? int(QFont::DemiBold) : -1));
    p.setPen(_open ? color : primaryTextColorV2(t));
    paintOptionChipLabel(p, body, text(), _open, color, Qt::white);
}

BillTagsChipWidget::BillTagsChipWidget(
    int leftMargin, int rightMargin, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent)
    , _left(leftMargin)
    , _right(rightMargin)
    , _onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("bill_tags_chip"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(S::tag());
    setTags({});
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onTap)
            _onTap();
    });
}

void BillTagsChipWidget::setTags(const QList<Tag> &tags)
{
    setText(EntryOptionChips::tagsLabel(int(tags.size())));
    QStringList names;
    for (const Tag &tag : tags)
        names << tag.name;
    setAccessibleName(A11ySemantics::billPreviewTagsLabel(names));
    updateGeometry();
    update();
}

QSize BillTagsChipWidget::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(12);
    return { ChipPaint::textWidth(f, text()) + 16 + _left + _right, 24 };
}

void BillTagsChipWidget::paintEvent(QPaintEvent *)
{
    const AppTheme &t = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(_left, 0, -_right, 0);
    p.setPen(hasFocus() ? QPen(t.color(ColorRole::Secondary), 1) : QPen(Qt::NoPen));
    p.setBrush(t.color(ColorRole::Card));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    QFont f = font();
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(secondaryTextColorV2(t));
    p.drawText(box, Qt::AlignCenter, text());
}

SubmitBaoXaioWidget::SubmitBaoXaioWidget(
    int margin, std::function<void(int billType)> onChanged, bool enabled, QWidget *parent)
    : QWidget(parent)
    , _enabled(enabled)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!enabled) {
        hide();
        return;
    }
    _chip = new AddBillChoiceChip(
        true, S::baoxiao(), S::baoxiao(), false,
        [onChanged = std::move(onChanged)](bool selected) {
            if (onChanged)
                onChanged(selected ? Bill::Baoxiao : Bill::Spend);
        },
        margin, this);
    _chip->setObjectName(QStringLiteral("baoxiao_chip"));
    layout->addWidget(_chip);
}

void SubmitBaoXaioWidget::setBillType(int billType)
{
    if (!_enabled || !_chip)
        return;
    const bool shown = billType == Bill::Spend || billType == Bill::Baoxiao;
    setVisible(shown);
    _chip->setSelected(billType == Bill::Baoxiao);
}

bool SubmitBaoXaioWidget::readEnabled()
{
    return AccountManager::instance().isSignedIn() && UserApiConfigs::isBaoXiaoOpen();
}

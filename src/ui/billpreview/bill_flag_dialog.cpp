#include "ui/billpreview/bill_flag_dialog.h"

#include "common/deploy/deploy_settings.h"
#include "core/async/fire_and_forget.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/dv_checkbox_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/components/switch_v2.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace {
// A mark row: its text and check box; the whole row is one button for
// screen readers, carrying the checked state.
class FlagRow : public DVTappable {
public:
    FlagRow(const QString &text, DVCheckBoxV2 *box, QWidget *parent)
        : DVTappable(parent)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        auto *h = new QHBoxLayout(this);
        h->setContentsMargins(16, 14, 16, 14);
        auto *label = new QLabel(text, this);
        label->setFont(currentTheme().font(TextRole::BodyMedium));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(label, 1);
        box->setParent(this);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(box);
        setSemanticsLabel(text);
    }
    QSize sizeHint() const override { return { 300, 52 }; }
};
} // namespace

BillFlagDialog::BillFlagDialog(int flag, std::optional<int> billType, OnConfirm confirm, QWidget *parent)
    : QWidget(parent)
    , _state(flag, billType)
    , _onConfirm(std::move(confirm))
{
    setObjectName(QStringLiteral("bill_flag_dialog"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 4, 0, 12);
    column->setSpacing(0);

    DVCheckBoxV2::Options box;
    box.size = 16;
    _notCountBox = new DVCheckBoxV2(box);
    _notCountRow = new FlagRow(S::bill_flag_not_count(), _notCountBox, body);
    _notCountRow->setSemantics(QStringLiteral("bill_flag_not_count"), S::bill_flag_not_count());
    _notCountRow->setOnTap([this] { toggle(BillFlagState::NotCount); });
    column->addWidget(_notCountRow);
    if (_state.showsBudgetRow()) {
        _notBudgetBox = new DVCheckBoxV2(box);
        _notBudgetRow = new FlagRow(S::bill_flag_not_budget(), _notBudgetBox, body);
        _notBudgetRow->setSemantics(QStringLiteral("bill_flag_not_budget"), S::bill_flag_not_budget());
        _notBudgetRow->setOnTap([this] { toggle(BillFlagState::NotBudget); });
        column->addWidget(_notBudgetRow);
    }
    column->addSpacing(12);
    DVBtnV2::PrimaryOptions primary;
    primary.semanticsIdentifier = QStringLiteral("bill_flag_confirm");
    auto *confirmButton = DVBtnV2::primary(
        S::common_confirm(), [this] { onConfirm(); }, primary);
    auto *confirmRow = new QHBoxLayout;
    confirmRow->setContentsMargins(16, 0, 16, 0);
    confirmRow->addWidget(confirmButton, 1);
    column->addLayout(confirmRow);
    column->addSpacing(12);
    auto *guide = new QLabel(
        QStringLiteral("<u>") + S::bill_flag_guide().toHtmlEscaped() + QStringLiteral("</u>"), body);
    guide->setObjectName(QStringLiteral("bill_flag_guide"));
    guide->setAlignment(Qt::AlignCenter);
    guide->setFont(currentTheme().font(TextRole::BodySmall));
    guide->setCursor(Qt::PointingHandCursor);
    column->addWidget(guide);

    _switch = new DVSwitchV2(
        true, [this](bool) { onSwitch(); }, nullptr, QStringLiteral("bill_flag_switch"));
    DVBottomSheetV2::Options o;
    o.title = S::bill_flag_title();
    o.headerActions = { _switch };
    o.child = body;
    o.fixedHeight = false;
    auto *sheet = new DVBottomSheetV2(std::move(o), this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(sheet);

    // A tap on the guide opens the help page.
    auto *guideTap = new DVTappable(guide);
    guideTap->setObjectName(QStringLiteral("bill_flag_guide_button"));
    guideTap->setSemanticsLabel(S::bill_flag_guide());
    guideTap->setOnTap([] {
        const QString url = DeploySettings::value(QStringLiteral("help_site_url"))
            + QStringLiteral("/ji-zhang-jie-mian/not_include.html");
        fireAndForget(
            [](QString link, QString title) -> QCoro::Task<> { co_await AppGotoActions::open(link, title); }(
                                                url, S::bill_flag_title()),
            "bill flag guide");
    });
    auto *fill = new QHBoxLayout(guide);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(guideTap);
    refresh();
}

QCoro::Task<QVariant> BillFlagDialog::show(
    QWidget *context, int flag, std::optional<int> billType, OnConfirm onConfirm)
{
    SheetV2Options o;
    o.routeName = QStringLiteral("BillFlagDialog");
    return showSheetV2(
        context, [flag, billType, onConfirm] { return new BillFlagDialog(flag, billType, onConfirm); }, o);
}

void BillFlagDialog::toggle(int bit)
{
    if (_state.toggle(bit))
        refresh();
}

void BillFlagDialog::onSwitch()
{
    const bool askOff = _state.flipSwitch();
    refresh();
    if (!askOff)
        return;
    QPointer<BillFlagDialog> self = this;
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    o.dismissible = false;
    o.onConfirm = [self] {
        BillFlagState::storeSwitchOff();
        if (self)
            self->onConfirm();
    };
    // Cancel runs instead of the dialog's own closing: it closes the dialog itself.
    auto held = std::make_shared<QPointer<DVDialogV2>>();
    o.onCancel = [self, held] {
        if (self) {
            self->_state.cancelSwitchOff();
            self->refresh();
        }
        if (*held)
            (*held)->close();
    };
    auto *dialog = DVDialogV2::text(S::bill_flag_close_hint(), S::common_tips(), o);
    *held = dialog;
    fireAndForget(
        [](QPointer<BillFlagDialog> s, DVDialogV2 *d) -> QCoro::Task<> {
            if (!s) {
                delete d;
                co_return;
            }
            co_await DVDialogV2::show(s.data(), d, QStringLiteral("bill_flag_close_dialog"));
        }(self, dialog),
        "bill flag switch off");
}

void BillFlagDialog::onConfirm()
{
    const bool on = _state.featureOn();
    const int flag = _state.resultFlag();
    auto callback = _onConfirm;
    closeRouteOf(this);
    if (callback)
        callback(on, flag);
}

void BillFlagDialog::refresh()
{
    _switch->setValue(_state.featureOn());
    _notCountBox->setValue(_state.isSet(BillFlagState::NotCount));
    _notCountRow->setChecked(_state.isSet(BillFlagState::NotCount));
    _notCountRow->setEnabled(true);
    if (_notBudgetBox) {
        _notBudgetBox->setValue(_state.isSet(BillFlagState::NotBudget));
        _notBudgetRow->setChecked(_state.isSet(BillFlagState::NotBudget));
    }
}

/*
 * Collects the amounts, dates and split rules of a new instalment plan, previews its bills and
 * submits it. Split types go into the shared plan as soon as they are picked, while the text
 * fields, start date and debt switches stay in the page until preCheck or _doSave hands them to
 * the rule functions. After nearly every change refresh() derives the labels, hints and visible
 * controls anew from that state. Both preview and save go through preCheck first. Save is hidden
 * while _previewPending holds, and a first preview that passes the check starts the timer that
 * ends this.
 */
#include "ui/cycle/installment/submit/installment_submit_page_2.h"

#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/cycle/installment/installment_amounts_rules.h"
#include "core/cycle/installment/installment_utils.h"
#include "core/cycle/installment/installment_writes.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/asset_form_kit.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/ui_base.h"
#include "ui/cycle/installment/submit/installment_plan_bills_sheet.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/datepicker/date_picker_sheet_v2.h"
#include "ui/widget/dv_switch_widget.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/simple_option_list_sheet.h"
#include "utils/date_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace installment_step2_detail {
// The "?" after a switch row's title: opens the row's explanation.
class HelpMark : public DVTappable {
public:
    HelpMark(const QString &id, std::function<void()> onTap, QWidget *parent = nullptr)
        : DVTappable(parent)
    {
        setSemantics(id, S::common_tips());
        setOnTap(std::move(onTap));
        setFixedSize(22, 22);
        // Strong focus lets the mark be reached with the Tab key as well as by a tap.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = currentTheme().color(ColorRole::Hint);
        p.setPen(QPen(c, 1.2));
        // The circle is drawn 16 wide inside the 22 pixel widget, so the tap area is a little
        // larger than the visible mark.
        p.drawEllipse(QRectF(rect()).adjusted(3, 3, -3, -3));
        p.setFont(currentTheme().font(TextRole::BodySmall));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("?"));
    }
};

struct SwitchRow {
    OptionItem *row = nullptr;
    DVSwitchWidget *toggle = nullptr;
};

// Builds a row in which both the switch and the rest of the row change the value. The id is the
// stem for the identifiers of the parts: installment_incount gives installment_incount_help and
// installment_incount_switch.
SwitchRow switchRow(const QString &title, const QString &id, bool value, std::function<void(bool)> onChanged,
    std::function<void()> onHelp)
{
    auto *trailing = new QWidget;
    auto *h = new QHBoxLayout(trailing);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(new HelpMark(id + QStringLiteral("_help"), std::move(onHelp)));
    h->addStretch(1);
    // onChanged is copied and not moved, because the row's own tap handler below needs it too.
    auto *toggle = new DVSwitchWidget(value, onChanged, id + QStringLiteral("_switch"));
    h->addWidget(toggle);
    OptionItemOptions o;
    o.semanticsIdentifier = id;
    // The row's handler may not assume that the switch still exists, hence the guarded pointer.
    QPointer<DVSwitchWidget> held = toggle;
    o.onTap = [held, onChanged] {
        if (!held)
            return;
        // A tap on the row has to do the switch's job: work out the opposite value, show it and
        // report it. Handlers receive the new state itself, so being told the same value twice
        // does no harm.
        const bool next = !held->value();
        held->setValue(next);
        if (onChanged)
            onChanged(next);
    };
    return { new OptionItem(title, trailing, o), toggle };
}

// Stores the current theme's colour in the label, so it has to run again after a theme change;
// refresh() sees to that.
void setValue(QLabel *label, const QString &text, bool placeholder)
{
    label->setText(text);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText,
        placeholder ? currentTheme().color(ColorRole::Hint)
                    : currentTheme().text(TextRole::BodyMedium).color);
    label->setPalette(p);
}

QLabel *hintLabel(const QString &id)
{
    auto *l = themedLabel(QString(), textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint));
    l->setObjectName(id);
    l->setWordWrap(true);
    l->setContentsMargins(4, 6, 4, 6);
    // A blank gap of one line while there is no hint.
    l->setMinimumHeight(28);
    return l;
}

// A simple option sheet; the tapped index, or -1.
QCoro::Task<int> pickOption(
    QWidget *context, QString title, QStringList options, QStringList subTitles, QString identifier)
{
    // Shared between this coroutine and the sheet's callback, so the result stays valid whichever
    // of them goes away first. It keeps -1 if the sheet closes without a tap.
    auto picked = std::make_shared<int>(-1);
    // The callback must close a sheet that does not exist yet when the options are filled in. It
    // goes through this holder, which gets the sheet right after it is created.
    auto holder = std::make_shared<QPointer<QWidget>>();
    SimpleOptionListSheetOptions o;
    o.title = title;
    o.options = options;
    if (!subTitles.isEmpty())
        o.subTitles = subTitles;
    o.semanticsIdentifier = identifier;
    // The index is stored before the route is closed, because closing ends the wait below and the
    // result is read then.
    o.onSelected = [picked, holder](int i, const QString &) {
        *picked = i;
        if (*holder)
            closeRouteOf(*holder);
    };
    auto *list = new SimpleOptionListSheet(std::move(o));
    *holder = list;
    // Falls back to 800 by 600 when there is no window to measure.
    const QSize window = context && context->window() ? context->window()->size() : QSize(800, 600);
    OverlayOptions overlay = list->overlayOptions(window, identifier);
    auto shown = showOverlay(context, OverlayKind::Sheet, list, std::move(overlay));
    co_await std::move(shown);
    co_return *picked;
}
} // namespace installment_step2_detail

InstallmentSubmitPage2::InstallmentSubmitPage2(
    Installment *plan, std::function<void()> onSaved, QWidget *parent)
    : BaseInstallmentSubmitPage(2, parent)
    , _plan(plan)
    , _onSaved(std::move(onSaved))
{
    namespace d = installment_step2_detail;
    setObjectName(QStringLiteral("installment_submit_step_2"));
    // Read once when the page is built; it decides both how the start date is displayed and
    // whether its time of day is kept.
    _showTime = SessionContext::instance().signedIn() && UserApiConfigs::isBillTimeOpen();
    QPointer self = this;
    // Turns a member coroutine into a plain callback that does nothing once the page is gone. The
    // text is the label passed to fireAndForget.
    const auto later = [self](QCoro::Task<> (InstallmentSubmitPage2::*f)(), const char *what) {
        return [self, f, what] {
            if (self)
                fireAndForget((self.data()->*f)(), what);
        };
    };
    auto debt = d::switchRow(
        S::installment_incount(), QStringLiteral("installment_incount"), _inDebt,
        [self](bool on) {
            if (self)
                self->setInDebt(on);
        },
        [self] {
            if (self)
                fireAndForget(self->showHelp(S::installment_incount(), S::installment_incount_tips()),
                    "InstallmentSubmitPage2.help");
        });
    _debtSwitch = debt.toggle;
    auto interest = d::switchRow(
        S::installment_fee_in_count(), QStringLiteral("installment_fee_in_count"), _interestInDebt,
        [self](bool on) {
            if (self)
                self->setInterestInDebt(on);
        },
        [self] {
            if (self)
                fireAndForget(
                    self->showHelp(S::installment_fee_in_count(), S::installment_fee_in_count_tips()),
                    "InstallmentSubmitPage2.help");
        });
    _interestRow = interest.row;
    _interestSwitch = interest.toggle;
    addCard({ debt.row, interest.row });

    const AssetValueRow start = makeAssetValueRow(S::installment_start_date(),
        S::installment_start_date_hint(), QStringLiteral("installment_start_row"),
        later(&InstallmentSubmitPage2::_showDatePicker, "InstallmentSubmitPage2.start"));
    _startValue = start.value;
    OptionEditItemOptions money;
    money.isMoney = true;
    money.hint = QStringLiteral("0.00");
    _principal = makeAssetEditRow(S::installment_total_money(), new TextEditingController(QString(), this),
        QStringLiteral("installment_principal"), money);
    OptionEditItemOptions count;
    count.keyboardType = KeyboardType::number;
    count.maxLength = 4;
    count.hint = S::installment_count_hint();
    _periods = makeAssetEditRow(S::installment_total_count(), new TextEditingController(QString(), this),
        QStringLiteral("installment_periods"), count);
    // Accepts up to four digits, so at most 9999. The lower bound of 0 lets the field be emptied
    // while typing.
    _periods->field()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), _periods));
    // Read-only: filled from the start date; a tap (or Enter) explains it.
    const AssetValueRow executed
        = makeAssetValueRow(S::installment_has_count(), QString(), QStringLiteral("installment_executed_row"),
            later(&InstallmentSubmitPage2::_showExecutedExplanation, "InstallmentSubmitPage2.executed"));
    // The arrow would suggest a choice, but a tap on this row just opens an explanation.
    executed.arrow->hide();
    _executedRow = executed.row;
    _executedValue = executed.value;
    _moneyHint = d::hintLabel(QStringLiteral("installment_money_hint"));
    addCard({ start.row, _principal, _periods, _executedRow, _moneyHint });

    _fee = makeAssetEditRow(S::installment_total_fee(), new TextEditingController(QString(), this),
        QStringLiteral("installment_fee"), money);
    const AssetValueRow feeType
        = makeAssetValueRow(S::installment_fee_type(), QString(), QStringLiteral("installment_fee_type_row"),
            later(&InstallmentSubmitPage2::_showFeeTypePicker, "InstallmentSubmitPage2.feeType"));
    _feeTypeValue = feeType.value;
    _feeHint = d::hintLabel(QStringLiteral("installment_fee_hint"));
    const AssetValueRow leftType = makeAssetValueRow(S::installment_left_type_title(), QString(),
        QStringLiteral("installment_left_type_row"),
        later(&InstallmentSubmitPage2::_showLeftTypePicker, "InstallmentSubmitPage2.leftType"));
    _leftTypeValue = leftType.value;
    // The long explanation under the row, wrapped, instead of a subtitle that would not fit.
    auto *leftTips = d::hintLabel(QStringLiteral("installment_left_type_tips"));
    // Set once here and not in refresh(), since this text does not depend on the input.
    leftTips->setText(S::installment_left_type_tips());
    addCard({ _fee, feeType.row, _feeHint, leftType.row, leftTips });

    auto *buttons = new QWidget(this);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    DVBtnV2::OutlineOptions planOptions;
    planOptions.semanticsIdentifier = QStringLiteral("installment_plan_button");
    row->addWidget(DVBtnV2::primaryOutline(S::installment_plan(),
                       later(&InstallmentSubmitPage2::_showPlan, "InstallmentSubmitPage2.plan"), planOptions),
        1);
    DVBtnV2::PrimaryOptions saveOptions;
    saveOptions.semanticsIdentifier = QStringLiteral("installment_save");
    _save = DVBtnV2::primary(S::common_save(),
        later(&InstallmentSubmitPage2::_onSave, "InstallmentSubmitPage2.save"), saveOptions);
    // Hidden from the start; the refresh() at the end of the constructor then sets its visibility
    // from _previewPending.
    _save->hide();
    row->addWidget(_save, 1);
    addWidget(buttons);
    finishColumn();

    // Tapping the executed row explains it: the field itself is read-only.
    for (OptionEditItem *f : { _principal, _periods, _fee })
        connect(f->field(), &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, [this] { refresh(); });
    refresh();
}

// Only displays state and changes none of it, so it can run on each keystroke. _executed in
// particular is just read here; setStartDate and preCheck are the places that set it.
void InstallmentSubmitPage2::refresh()
{
    namespace d = installment_step2_detail;
    if (_start)
        d::setValue(_startValue,
            _showTime ? time2DateTimeNoSecond(_start->toSecsSinceEpoch()) : format2Date(*_start), false);
    else
        d::setValue(_startValue, S::common_to_select(), true);
    // The plan's data part may be absent, in which case both types are passed on as unset.
    const std::optional<QString> left = _plan->data ? _plan->data->lefttype : std::nullopt;
    const std::optional<QString> feeType = _plan->data ? _plan->data->feetype : std::nullopt;
    d::setValue(_leftTypeValue, InstallmentAmountsRules::leftTypeName(left), false);
    d::setValue(_feeTypeValue, InstallmentAmountsRules::feeTypeName(feeType), false);
    // Both hints are worked out from the raw field texts, so they follow the typing before
    // anything has been checked or stored in the plan.
    const int periods = InstallmentAmountsRules::readPeriods(_periods->field()->text());
    _moneyHint->setText(InstallmentAmountsRules::moneyHint(
        periods, left, InstallmentAmountsRules::readAmount(_principal->field()->text())));
    _feeHint->setText(InstallmentAmountsRules::feeHint(
        periods, left, feeType, InstallmentAmountsRules::readAmount(_fee->field()->text())));
    // The count, or the field's hint while it is below 1.
    d::setValue(_executedValue, _executed >= 1 ? QString::number(_executed) : S::installment_count_hint(),
        _executed < 1);
    // Hiding this row does not reset _interestInDebt, so the earlier setting is back when the debt
    // switch is turned on again.
    _interestRow->setVisible(_inDebt);
    _save->setVisible(!_previewPending);
    _save->setLoading(_saving);
}

// The executed count depends on the start date, today's date and the number of periods typed so
// far, so it is worked out before the refresh that shows it.
void InstallmentSubmitPage2::setStartDate(const QDateTime &start)
{
    _start = start;
    _executed = getInstallmentExecutedCount(
        start.date(), QDate::currentDate(), InstallmentAmountsRules::readPeriods(_periods->field()->text()));
    refresh();
}

void InstallmentSubmitPage2::setLeftType(const QString &type)
{
    // The data part is created on demand so that the type can be set even on a plan that has none.
    if (!_plan->data)
        _plan->data = InstallmentData();
    _plan->data->lefttype = type;
    refresh();
}

void InstallmentSubmitPage2::setFeeType(const QString &type)
{
    if (!_plan->data)
        _plan->data = InstallmentData();
    _plan->data->feetype = type;
    refresh();
}

// The switch value stays in the page and reaches the plan in _doSave.
void InstallmentSubmitPage2::setInDebt(bool on)
{
    _inDebt = on;
    refresh();
}

void InstallmentSubmitPage2::setInterestInDebt(bool on)
{
    _interestInDebt = on;
    refresh();
}

// The texts are taken by value because a coroutine can outlive the caller's temporaries; the
// copies live in its own frame.
QCoro::Task<> InstallmentSubmitPage2::showHelp(QString title, QString text)
{
    DVDialogV2::TextOptions o;
    o.confirmText = S::common_close();
    o.dismissible = true;
    auto *dialog = DVDialogV2::text(text, title, o);
    dialog->setObjectName(QStringLiteral("installment_help_dialog"));
    auto shown = DVDialogV2::show(this, dialog, QStringLiteral("installment_help_dialog"));
    co_await std::move(shown);
}

QCoro::Task<> InstallmentSubmitPage2::_showDatePicker()
{
    hideKeyboard();
    QPointer self = this;
    DatePickerSheetV2::Options o;
    o.initialDate = _start.value_or(QDateTime::currentDateTime());
    o.showTime = _showTime;
    o.showQuickItems = true;
    o.onConfirm = [self](const QDateTime &picked) {
        if (!self)
            return;
        // Without the time of day the plan starts at the day's beginning.
        self->setStartDate(self->_showTime ? picked : QDateTime(picked.date(), QTime(0, 0)));
    };
    auto shown = showDatePickerSheetV2(this, std::move(o));
    co_await std::move(shown);
}

QCoro::Task<> InstallmentSubmitPage2::_showLeftTypePicker()
{
    hideKeyboard();
    QPointer self = this;
    // Kept in the coroutine for as long as the sheet is open, so the returned index refers to the
    // very list the user saw.
    const auto types = InstallmentAmountsRules::leftTypes();
    QStringList names, tips;
    for (const auto &t : types) {
        names << t.name;
        tips << t.tip;
    }
    auto pick = installment_step2_detail::pickOption(
        this, S::installment_left_type_title(), names, tips, QStringLiteral("installment_left_type_sheet"));
    const int picked = co_await std::move(pick);
    // A dismissed sheet gives -1, which the range test turns away together with any index past the
    // end.
    if (self && picked >= 0 && picked < types.size())
        setLeftType(types.at(picked).value);
}

QCoro::Task<> InstallmentSubmitPage2::_showFeeTypePicker()
{
    hideKeyboard();
    QPointer self = this;
    const auto types = InstallmentAmountsRules::feeTypes();
    QStringList names;
    for (const auto &t : types)
        names << t.name;
    auto pick = installment_step2_detail::pickOption(
        this, S::installment_fee_type(), names, {}, QStringLiteral("installment_fee_type_sheet"));
    const int picked = co_await std::move(pick);
    if (self && picked >= 0 && picked < types.size())
        setFeeType(types.at(picked).value);
}

QCoro::Task<> InstallmentSubmitPage2::_showExecutedExplanation()
{
    // Without a start date there is nothing to explain, so the user is asked to choose one.
    if (!_start) {
        toast(S::common_select_start_date());
        co_return;
    }
    DVDialogV2::TextOptions o;
    o.confirmText = S::common_i_see();
    auto *dialog = DVDialogV2::text(InstallmentAmountsRules::executedExplanation(_start->date(), _executed),
        S::installment_has_count(), o);
    dialog->setObjectName(QStringLiteral("installment_executed_dialog"));
    auto shown = DVDialogV2::show(this, dialog, QStringLiteral("installment_executed_dialog"));
    co_await std::move(shown);
}

// Returns the reason for a refusal, already shown as a toast, or no value when the input is
// accepted. Callers therefore read a true result as stop. It hands the typed amounts to the rules
// together with the plan; no other code in this page does so before the plan is previewed or
// saved, so it has to run first.
std::optional<QString> InstallmentSubmitPage2::preCheck()
{
    hideKeyboard();
    InstallmentAmountsRules::AmountsInput in;
    in.start = _start;
    in.principal = _principal->field()->text();
    in.periods = _periods->field()->text();
    in.fee = _fee->field()->text();
    const auto refusal = InstallmentAmountsRules::preCheck(*_plan, in, QDate::currentDate());
    // After acceptance the plan's own count replaces the one worked out when the date was picked.
    if (refusal)
        toast(*refusal);
    else
        _executed = _plan->count;
    return refusal;
}

QCoro::Task<> InstallmentSubmitPage2::_showPlan()
{
    if (preCheck())
        co_return;
    // Only the first accepted preview starts the countdown. The second flag keeps further taps
    // during the delay from starting more timers.
    if (_previewPending && !_previewTimerStarted) {
        _previewTimerStarted = true;
        QPointer self = this;
        // Having the page as context also cancels the timer if the page is deleted first.
        QTimer::singleShot(kPreviewDelayMs, this, [self] {
            if (!self)
                return;
            self->_previewPending = false;
            self->refresh();
        });
    }
    // The sheet receives a copy of the plan, so its rows do not depend on later edits.
    auto shown = InstallmentPlanBillsSheet::show(this, *_plan);
    co_await std::move(shown);
}

QCoro::Task<> InstallmentSubmitPage2::_onSave()
{
    // The order matters: while a save is running preCheck is skipped, so it neither shows a toast
    // nor gets at the plan being written.
    if (_saving || preCheck())
        co_return;
    QPointer self = this;
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    // Confirming starts the save as a separate task; the coroutine here just waits for the dialog
    // to close.
    o.onConfirm = [self] {
        if (self)
            fireAndForget(self->_doSave(), "InstallmentSubmitPage2.submit");
    };
    auto *dialog = DVDialogV2::text(S::installment_save_message(), S::common_confirm(), o);
    dialog->setObjectName(QStringLiteral("installment_save_dialog"));
    auto shown = DVDialogV2::show(this, dialog, QStringLiteral("installment_save_dialog"));
    co_await std::move(shown);
}

QCoro::Task<> InstallmentSubmitPage2::_doSave()
{
    // Checked again because the dialog lies between the first check and this point, and another
    // save may have started meanwhile.
    if (_saving)
        co_return;
    QPointer self = this;
    // Adds the user id and both switch values to the plan, so it must come before the plan is
    // submitted.
    InstallmentAmountsRules::applySubmission(
        *_plan, SessionContext::instance().loginUserId(), _inDebt, _interestInDebt);
    // Set before the first wait, so a second call made while the write is under way returns at
    // once.
    _saving = true;
    refresh();
    auto write = InstallmentWrites::submit(*_plan);
    const auto saved = co_await std::move(write);
    // The page may be closed during the write; after that neither its members nor its callback may
    // be used.
    if (!self)
        co_return;
    // Cleared on failure too, so the button stops loading and the user can try again with the
    // input still in place.
    _saving = false;
    refresh();
    // A failed write keeps the page open, since the callback runs only on success.
    if (saved && _onSaved)
        _onSaved();
}

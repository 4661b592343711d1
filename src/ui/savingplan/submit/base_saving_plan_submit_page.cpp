/*
 * Builds the form rows and runs the save flow that the plan editors share. A concrete page's
 * constructor adds rows through the helpers and ends with `finishBuild`, whose `refresh` fills
 * them. After that the setters store a value and call `refresh`, which copies the page's state
 * into the widgets. A tap on save runs `startSave`, which asks the page's `checkSave` for a plan
 * and hands it to the `send` coroutine. Callbacks and coroutines hold the page in a `QPointer` and
 * test it before use, because the page may be gone when a sheet or request answers.
 */
#include "ui/savingplan/submit/base_saving_plan_submit_page.h"

#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "core/savingplan/saving_plan_figures.h"
#include "core/savingplan/saving_plan_form.h"
#include "core/savingplan/saving_plan_writes.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/currency/selected_currency_list_sheet.h"
#include "ui/navigator/named_routes.h"
#include "ui/savingplan/saving_plan_style.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/datepicker/date_picker_sheet_v2.h"
#include "ui/widget/dv_process_button.h"
#include "ui/widget/iconpicker/icon_list_page.h"
#include "ui/widget/iconpicker/icon_picker_widget.h"
#include "ui/widget/iconpicker/icon_widget.h"
#include "ui/widget/text_editor_helper.h"
#include "ui/widget/tipssheet/index_tips_list_sheet.h"

#include <QLabel>

namespace {
constexpr int kNameMax = 32;
constexpr int kRemarkMax = 128;
constexpr int kRemarkLines = 5;
constexpr double kIconRadius = 10;
constexpr int kIconCell = 36;

QString dateText(const QDateTime &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

// The plan's own mode wins over the `mode` argument, and with neither the page falls back to
// `fixedAmount`. `_edit` and `_mode` read the member `_plan`, not the moved-from parameter, so
// `_plan` has to stay declared before them in the class.
BaseSavingPlanSubmitPage::BaseSavingPlanSubmitPage(
    std::optional<SavingPlan> plan, std::optional<SavingsMode> mode, const QString &identifier)
    : AssetFormFrame(QString(), identifier)
    , _plan(std::move(plan))
    , _edit(_plan.has_value())
    , _mode(_plan ? _plan->mode : mode.value_or(SavingsMode::fixedAmount))
    , _name(new TextEditingController(QString(), this))
    , _remark(new TextEditingController(QString(), this))
    , _amount(new TextEditingController(QString(), this))
    , _start(QDateTime::currentDateTime())
    , _color(SavingPlanStyle::recordFallback())
    , _currency(SessionContext::instance().baseCurrency())
{
    // A new plan keeps the defaults set above: the current time as start, the fallback colour and
    // the session's base currency.
    if (!_plan)
        return;
    _icon = _plan->icon;
    // A plan without a colour of its own keeps the fallback.
    if (const std::optional<QColor> c = SavingPlanFigures::planColor(*_plan))
        _color = *c;
    _name->setText(_plan->name);
    _remark->setText(_plan->remark.value_or(QString()));
    _amount->setText(SavingPlanForm::amountText(SavingPlanFigures::totalAmount(*_plan)));
    // A missing or empty currency leaves the base currency in place.
    if (_plan->currency && !_plan->currency->isEmpty())
        _currency = *_plan->currency;
    // The rule counts its start in epoch seconds: 1700000000 becomes 2023-11-14 22:13:20 UTC, held
    // here as local time. A start of zero or less counts as unset and leaves the current time.
    if (const auto rule = SavingPlanRules::ruleOf(*_plan); rule && rule->start() > 0)
        _start = QDateTime::fromSecsSinceEpoch(rule->start());
}

void BaseSavingPlanSubmitPage::setStartDate(const QDate &date)
{
    // Midnight in local time, or the first valid moment of a day whose midnight is skipped by a
    // clock change.
    _start = date.startOfDay();
    refresh();
}

void BaseSavingPlanSubmitPage::setIcon(std::optional<QString> icon, QColor color)
{
    _icon = std::move(icon);
    _color = color;
    refresh();
}

void BaseSavingPlanSubmitPage::setCurrency(const QString &currency)
{
    _currency = currency;
    refresh();
}

void BaseSavingPlanSubmitPage::addBasicCard()
{
    QPointer self = this;
    _iconCell = new IconWidget(_icon, _color, false, kIconRadius);
    _iconCell->setFixedSize(kIconCell, kIconCell);
    OptionItemOptions icon;
    icon.semanticsIdentifier = QStringLiteral("saving_plan_icon_row");
    icon.onTap = [self] {
        if (self)
            fireAndForget(self->showIconPicker(), "saving plan icon");
    };
    addRow(new OptionItem(S::common_icon(), _iconCell, icon));

    OptionEditItemOptions name;
    name.hint = S::saving_plan_name_hint();
    name.maxLength = kNameMax;
    name.onSubmitted = [self](const QString &) {
        // `_remarkRow` is still null when this handler is made, as the row is built further down.
        // It is looked up when the action key is pressed, by which time it exists.
        if (self && self->_remarkRow)
            self->_remarkRow->field()->setFocus();
    };
    _nameRow = makeAssetEditRow(S::common_name(), _name, QStringLiteral("saving_plan_name_input"), name);
    TextEditorHelper::resetSelectOnFocus(_nameRow->field());
    addRow(_nameRow);

    OptionEditItemOptions remark;
    remark.maxLength = kRemarkMax;
    remark.maxLines = kRemarkLines;
    remark.onSubmitted = [self](const QString &) {
        if (!self)
            return;
        // Asked at key press, not while building: the concrete page creates its amount row after
        // this card, so an earlier answer would be null. A null field leaves the focus where it
        // is.
        if (QWidget *next = self->firstAmountField())
            next->setFocus();
    };
    _remarkRow
        = makeAssetEditRow(S::remark_not_must(), _remark, QStringLiteral("saving_plan_remark_input"), remark);
    TextEditorHelper::resetSelectOnFocus(_remarkRow->field());
    addRow(_remarkRow);
}

// Only makes the row; the caller still has to pass it to `addRow`. The placeholder is zero in the
// money format, so an empty field shows how an amount will look.
OptionEditItem *BaseSavingPlanSubmitPage::makeAmountRow(const QString &title, TextEditingController *text,
    const QString &identifier, std::function<void()> onSubmitted)
{
    OptionEditItemOptions o;
    o.isMoney = true;
    o.keyboardType = KeyboardType::number;
    o.hint = formatMoney(0.0);
    // Wrapped only when a handler was given, since calling an empty `std::function` throws.
    if (onSubmitted)
        o.onSubmitted = [onSubmitted](const QString &) { onSubmitted(); };
    OptionEditItem *row = makeAssetEditRow(title, text, identifier, o);
    TextEditorHelper::resetSelectOnFocus(row->field());
    return row;
}

// The line starts empty and its text is up to the caller, who keeps the returned label and fills
// it on `refresh`.
QLabel *BaseSavingPlanSubmitPage::addHintLine()
{
    auto *hint
        = themedLabel(QString(), textStyleOf(TextRole::BodySmall), roleColor(ColorRole::TertiaryTextV2));
    hint->setObjectName(objectName() + QStringLiteral("_hint"));
    hint->setWordWrap(true);
    hint->setContentsMargins(
        OptionRowStyles::kIconGap, OptionRowStyles::kIconGap, OptionRowStyles::kIconGap, 0);
    addRow(hint);
    return hint;
}

void BaseSavingPlanSubmitPage::addCurrencyRow()
{
    QPointer self = this;
    std::function<void()> tap;
    // In edit mode `tap` stays empty, so the user can choose the currency only for a new plan.
    // `refresh` greys the row by the same `_edit` flag; change both together.
    if (!_edit) {
        tap = [self] {
            if (self)
                fireAndForget(self->onClickCurrency(), "saving plan currency");
        };
    }
    _currencyRow
        = makeAssetValueRow(S::asset_currency(), QString(), QStringLiteral("saving_plan_currency_row"), tap);
    addRow(_currencyRow.row);
}

void BaseSavingPlanSubmitPage::addStartDateRow()
{
    QPointer self = this;
    _startRow = makeAssetValueRow(
        S::common_start_date(), QString(), QStringLiteral("saving_plan_start_row"), [self] {
            if (!self)
                return;
            // `_start` is read at the tap, so reopening the picker begins at the last date chosen.
            fireAndForget(self->startDatePicker(self->_start,
                              [self](const QDate &d) {
                                  if (self)
                                      self->setStartDate(d);
                              }),
                "saving plan start");
        });
    addRow(_startRow.row);
}

// Call this last in the concrete page's constructor. `refresh` calls the pure virtual `pageTitle`,
// and virtual calls reach the concrete page only once its own constructor body is running; from
// this class's constructor the call would be undefined behaviour.
void BaseSavingPlanSubmitPage::finishBuild()
{
    QPointer self = this;
    _saveButton = addSaveButton(
        S::common_save(),
        [self] {
            if (self)
                self->startSave();
        },
        QStringLiteral("saving_plan_save_button"));
    refresh();
}

// Changes only the look. The tap handler is fixed when the row is made, so the caller must have
// left it empty for a row that is shown as disabled here. An enabled row keeps the palette that
// `set` left.
void BaseSavingPlanSubmitPage::setRowEnabled(const AssetValueRow &row, bool enabled, const QString &value)
{
    row.set(value);
    row.arrow->setVisible(enabled);
    if (!enabled) {
        QPalette pal = row.value->palette();
        pal.setColor(QPalette::WindowText, currentTheme().color(ColorRole::TertiaryTextV2));
        row.value->setPalette(pal);
    }
}

// Widgets that are not built yet, or that a page never adds, are skipped. Overrides call this
// version first and then fill their own rows.
void BaseSavingPlanSubmitPage::refresh()
{
    setTitle(pageTitle());
    if (_iconCell)
        _iconCell->setIcon(_icon, _color);
    if (_currencyRow.row)
        setRowEnabled(_currencyRow, !_edit, _currency);
    if (_startRow.row)
        _startRow.set(dateText(_start));
    // The button follows `_saving`, so `send` only has to change the flag and refresh.
    if (_saveButton)
        _saveButton->setProcessing(_saving);
}

void BaseSavingPlanSubmitPage::hideSoftKeyboard()
{
    // Taking the focus from the page's input field lets the on-screen keyboard go before a sheet
    // opens. Nothing happens if no child holds the focus.
    if (QWidget *f = focusWidget())
        f->clearFocus();
}

QCoro::Task<> BaseSavingPlanSubmitPage::showIconPicker()
{
    hideSoftKeyboard();
    QPointer self = this;
    SheetV2Options o;
    o.isOverHalf = true;
    o.routeName = QStringLiteral("saving_plan_icon_sheet");
    // Copied so that the builder below needs nothing from the page, which it holds only weakly.
    const std::optional<QString> icon = _icon;
    const QColor color = _color;
    co_await showSheetV2(
        this,
        [self, icon, color]() -> QWidget * {
            // The callback has to close the sheet through the picker, but is created before the
            // picker exists. The shared holder is filled right after construction, and its
            // `QPointer` turns null if the picker is deleted first.
            auto held = std::make_shared<QPointer<QWidget>>();
            auto *picker = new IconPickerWidget(
                icon, color, [self, held](std::optional<QString> i, std::optional<QColor> c) {
                    // A pick without a colour takes the fallback, not the colour shown before.
                    if (self)
                        self->setIcon(std::move(i), c.value_or(SavingPlanStyle::recordFallback()));
                    if (*held)
                        closeRouteOf(*held);
                });
            *held = picker;
            return picker;
        },
        o);
}

QCoro::Task<> BaseSavingPlanSubmitPage::onClickCurrency()
{
    hideSoftKeyboard();
    QPointer self = this;
    // With multi-currency on, the user picks from a list, and an empty result leaves the currency
    // alone. With it off, a tips sheet opens instead, and its confirm button leads to the
    // settings.
    if (UserApiConfigs::isMultiCurrencyOpen()) {
        const std::optional<Currency> picked
            = co_await SelectedCurrencyListSheet::pick(this, S::asset_currency_choose());
        if (self && picked)
            self->setCurrency(picked->symbol);
        co_return;
    }
    BaseTipsListSheetOptions o;
    o.title = S::common_tips();
    o.confirmText = S::asset_currency_open_confirm();
    o.cancelText = S::common_cancel();
    o.semanticsIdentifier = QStringLiteral("saving_plan_currency_tips");
    o.onConfirm = [self](BaseTipsListSheet *sheet) {
        // The tips sheet is closed before the settings are pushed, and it closes even when the
        // page is already gone.
        closeRouteOf(sheet);
        if (self)
            NamedRoutes::push(Routes::kSettings, {}, self);
    };
    QList<IndexTip> tips { IndexTip(S::asset_currency_guide_1()), IndexTip(S::asset_currency_guide_2()),
        IndexTip(S::asset_currency_guide_3()), IndexTip(S::asset_currency_change_alert()) };
    co_await showSheet(this, new IndexTipsListSheet(o, tips));
}

// Serves the concrete pages' date rows too. Without an initial date the picker opens at the
// current time, and `onPicked` gets the day alone: 2024-05-01 14:30 arrives as 2024-05-01.
QCoro::Task<> BaseSavingPlanSubmitPage::startDatePicker(
    std::optional<QDateTime> initial, std::function<void(const QDate &)> onPicked)
{
    hideSoftKeyboard();
    DatePickerSheetV2::Options o;
    o.initialDate = initial.value_or(QDateTime::currentDateTime());
    o.showTime = false;
    o.onConfirm = [onPicked](const QDateTime &d) {
        if (onPicked)
            onPicked(d.date());
    };
    co_await showDatePickerSheetV2(this, std::move(o));
}

SavingPlan BaseSavingPlanSubmitPage::makePlan(const DepositRule &rule, std::optional<QString> remark)
{
    SavingPlanForm::PlanInput in;
    // `_edit` is tested besides `_plan` because `startSave` fills `_plan` for new plans as well.
    // Without that test, a retry after a refused create would take its id from the plan built by
    // the last check.
    in.planId = _edit && _plan ? _plan->planid : QString();
    in.userId = SessionContext::instance().loginUserId();
    in.name = _name->text().trimmed();
    in.remark = std::move(remark);
    in.icon = _icon;
    in.colorHex = colorToHex(_color).value_or(QString());
    in.currency = _currency;
    in.mode = _mode;
    return SavingPlanForm::buildPlan(in, rule);
}

void BaseSavingPlanSubmitPage::startSave()
{
    // A second tap while a request is running is ignored, so one form cannot send two plans at
    // once.
    if (_saving)
        return;
    // Trimmed before the test, so a name of spaces alone is refused. `makePlan` trims again when
    // it reads the field.
    const QString name = _name->text().trimmed();
    if (name.isEmpty()) {
        toast(S::saving_plan_submit_empty_name());
        return;
    }
    // Only the day of `_start` counts; the time of day that a new page starts with is dropped
    // here.
    const qint64 start = SavingPlanForm::dayStart(_start.date());
    // The page's check reports its own refusal, so an empty result just ends the attempt with the
    // form open.
    std::optional<SavingPlan> plan = checkSave(name, start);
    if (!plan)
        return;
    // Copied before the move below empties the local, so `plan()` returns the checked plan even if
    // the server refuses it.
    _plan = plan;
    fireAndForget(send(std::move(*plan)), "saving plan save");
}

// The plan is taken by value because the coroutine goes on after `startSave` has returned and its
// local is gone.
QCoro::Task<> BaseSavingPlanSubmitPage::send(SavingPlan plan)
{
    QPointer self = this;
    _saving = true;
    refresh();
    auto write = SavingPlanWrites::submit(SessionContext::instance().loginUserId(), std::move(plan));
    const Result<SavingPlan> saved = co_await std::move(write);
    // The page may have been closed during the request; no member may be touched before this test.
    if (!self)
        co_return;
    if (saved) {
        // `_saving` stays true on success, so no further save can start while the page closes.
        closeRouteOf(this);
        co_return;
    }
    // A success without a plan said nothing yet; a refusal was shown by the request layer.
    if (saved.failure().kind == Failure::Kind::Server && saved.failure().code == 200)
        toast(S::common_error_failed());
    // After a failure the button works again and the fields keep their input for another try.
    _saving = false;
    refresh();
}

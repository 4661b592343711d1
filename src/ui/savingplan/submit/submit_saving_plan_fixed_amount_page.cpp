/*
 * Edits plans that put aside a fixed amount per period, including modes whose frequency and number
 * of periods the user cannot change. The constructor reads the given plan's rule into the amount
 * text, `_frequency` and `_period`, then builds the rows. The dialogs write back through
 * `setFrequency` and `enterPeriod`, and each accepted change runs `refresh`, which also recomputes
 * the hint line. On save, `checkSave` passes the same values to the form rules and builds the
 * plan.
 */
#include "ui/savingplan/submit/submit_saving_plan_fixed_amount_page.h"

#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/savingplan/saving_plan_form.h"
#include "generated/l10n/s.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/dialogs/text_field_dialog_v2.h"
#include "ui/widget/dialog/simpledialog/simple_dialog_widget.h"

#include <QLabel>

namespace {
// These strings are the values kept in `_frequency` and passed to the form rules, not display
// text; `frequencyName` supplies the label. Their order is the order in the dialog.
const char *const kFrequencies[] = { "day", "week", "month", "quarter", "year" };
}

// The amount per period has a text of its own, starting at 100. The base's `amountText()` holds a
// given plan's total and is not used on this page.
SubmitSavingPlanFixedAmountPage::SubmitSavingPlanFixedAmountPage(
    std::optional<SavingPlan> plan, std::optional<SavingsMode> mode)
    : BaseSavingPlanSubmitPage(std::move(plan), mode, QStringLiteral("submit_saving_plan_fixed_page"))
    , _perPeriod(new TextEditingController(SavingPlanForm::amountText(100), this))
{
    if (_plan) {
        if (const auto rule = SavingPlanRules::ruleOf(*_plan)) {
            // A rule of another type is skipped, and the page then keeps its defaults.
            if (const auto *fixed = dynamic_cast<const FixedAmountDepositRule *>(rule.get())) {
                _perPeriod->setText(SavingPlanForm::amountText(fixed->amount));
                _period = fixed->period;
                _frequency = fixed->frequency;
            }
        }
    }
    QPointer self = this;
    addBasicCard();
    addGap();
    _amountRow = makeAmountRow(
        S::saving_plan_fixed_amount_value(), _perPeriod, QStringLiteral("saving_plan_fixed_amount_input"));
    addRow(_amountRow);
    // The handler stays empty in modes with a set frequency, so the row takes no tap.
    // `this->mode()` is spelled out because the constructor's `mode` parameter hides the method
    // and may be empty.
    _frequencyRow = makeAssetValueRow(S::saving_plan_fixed_amount_frequency(), QString(),
        QStringLiteral("saving_plan_frequency_row"),
        SavingPlanForm::canSetFrequency(this->mode()) ? std::function<void()>([self] {
            if (self)
                fireAndForget(self->showFrequencyDialog(), "saving plan frequency");
        })
                                                      : std::function<void()>());
    addRow(_frequencyRow.row);
    _periodRow = makeAssetValueRow(S::saving_plan_fixed_amount_period(), QString(),
        QStringLiteral("saving_plan_period_row"),
        SavingPlanForm::canSetFrequency(this->mode()) ? std::function<void()>([self] {
            if (self)
                fireAndForget(self->showPeriodDialog(), "saving plan periods");
        })
                                                      : std::function<void()>());
    addRow(_periodRow.row);
    _hint = addHintLine();
    addGap();
    addCurrencyRow();
    addStartDateRow();
    finishBuild();
    // The hint depends on the typed amount, so each edit refreshes it. Connected after the rows
    // are built, so filling in the amount above does not set off a refresh.
    connect(_perPeriod, &TextEditingController::changed, this, [this] { refresh(); });
}

QString SubmitSavingPlanFixedAmountPage::pageTitle() const
{
    return SavingPlanForm::fixedTitle(mode());
}

QWidget *SubmitSavingPlanFixedAmountPage::firstAmountField() const
{
    return _amountRow ? _amountRow->field() : nullptr;
}

// Takes the same five inputs as `checkFixed` in `checkSave`, with the start cut to its day, so
// that the hint and the saved rule work from the same values.
QString SubmitSavingPlanFixedAmountPage::amountHint() const
{
    return SavingPlanForm::fixedHint(
        mode(), _perPeriod->text(), _frequency, _period, SavingPlanForm::dayStart(startDate().date()));
}

void SubmitSavingPlanFixedAmountPage::refresh()
{
    BaseSavingPlanSubmitPage::refresh();
    const bool free = SavingPlanForm::canSetFrequency(this->mode());
    // A mode with a set frequency shows "month" whatever `_frequency` holds; the field itself is
    // not changed.
    if (_frequencyRow.row)
        setRowEnabled(
            _frequencyRow, free, SavingPlanForm::frequencyName(free ? _frequency : QStringLiteral("month")));
    if (_periodRow.row) {
        // The count comes from the mode together with `_period`, so a locked row can still show a
        // number. Without one it reads as not set.
        const std::optional<int> periods = SavingPlanForm::fixedPeriods(mode(), _period);
        setRowEnabled(_periodRow, free, periods ? QString::number(*periods) : S::common_not_set());
    }
    if (_hint)
        _hint->setText(amountHint());
}

void SubmitSavingPlanFixedAmountPage::setFrequency(const QString &frequency)
{
    if (frequency == _frequency)
        return;
    _frequency = frequency;
    refresh();
}

// Three outcomes: a refusal is toasted and the old count stays, an entry with neither refusal nor
// number changes nothing, and a number replaces `_period` and refreshes the row and hint.
void SubmitSavingPlanFixedAmountPage::enterPeriod(const QString &text)
{
    const SavingPlanForm::PeriodEntry entry = SavingPlanForm::readPeriod(text);
    if (!entry.refusal.isEmpty()) {
        toast(entry.refusal);
        return;
    }
    if (!entry.period)
        return;
    _period = entry.period;
    refresh();
}

QCoro::Task<> SubmitSavingPlanFixedAmountPage::showPeriodDialog()
{
    hideSoftKeyboard();
    QPointer self = this;
    TextFieldDialogV2Options o;
    o.keyboardType = KeyboardType::number;
    co_await showTextFieldDialogV2(
        this, S::saving_plan_fixed_amount_period(), QString(), QString(),
        [self](const QString &text) {
            if (self)
                self->enterPeriod(text);
        },
        o);
}

QCoro::Task<> SubmitSavingPlanFixedAmountPage::showFrequencyDialog()
{
    hideSoftKeyboard();
    QPointer self = this;
    QList<DVSimpleDialogOption *> options;
    for (const char *f : kFrequencies) {
        const QString value = QString::fromLatin1(f);
        auto *option = new DVSimpleDialogOption(SavingPlanForm::frequencyName(value), {}, true);
        // The tap handler belongs to the option it has to close. A `QPointer` copy lets it find
        // the sheet through the option and skip the closing if the option is gone.
        QPointer<DVSimpleDialogOption> held = option;
        option->setOnTap([self, held, value] {
            if (held)
                closeRouteOf(held);
            if (self)
                self->setFrequency(value);
        });
        // Gives each choice its own object name, such as `saving_plan_frequency_week`.
        option->setObjectName(QStringLiteral("saving_plan_frequency_") + value);
        options << option;
    }
    // Comes last and has no frequency handler, so cancelling leaves `_frequency` as it was.
    options << new DVSimpleDialogOptionCancel();
    co_await showSimpleOptionDialog(this, S::saving_plan_fixed_amount_frequency(), options);
}

std::optional<SavingPlan> SubmitSavingPlanFixedAmountPage::checkSave(const QString &, qint64 start)
{
    // `start` is already cut to the day by `startSave`. A refused amount, frequency or period ends
    // in a toast and an empty result, which keeps the page open.
    const SavingPlanForm::RuleCheck check
        = SavingPlanForm::checkFixed(mode(), _perPeriod->text(), _frequency, _period, start);
    if (!check.ok()) {
        toast(check.refusal);
        return std::nullopt;
    }
    return makePlan(*check.rule, remarkText()->text().trimmed());
}

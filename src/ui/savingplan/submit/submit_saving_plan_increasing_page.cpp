/*
 * Builds the form for a plan whose deposit moves by a fixed step, and turns its two amount texts
 * into a plan on save. The constructor seeds both texts, lays out the rows from top to bottom and
 * then connects edits to refresh, which rewrites the hint line from the current texts. On save the
 * same texts go through SavingPlanForm, and a refusal becomes a toast with no plan returned.
 */
#include "ui/savingplan/submit/submit_saving_plan_increasing_page.h"

#include "core/functions.h"
#include "core/savingplan/saving_plan_form.h"
#include "generated/l10n/s.h"
#include "ui/base/textformatter/visible_trailing_space_formatter.h"

#include <QLabel>

SubmitSavingPlanIncreasingPage::SubmitSavingPlanIncreasingPage(
    std::optional<SavingPlan> plan, std::optional<SavingsMode> mode)
    : BaseSavingPlanSubmitPage(std::move(plan), mode, QStringLiteral("submit_saving_plan_increasing_page"))
    , _initial(new TextEditingController(SavingPlanForm::defaultInitialAmount(this->mode()), this))
    , _increment(new TextEditingController(SavingPlanForm::amountText(1), this))
{
    // The stored amounts replace the defaults only when the plan's rule is an
    // IncreasingAmountAbsDepositRule; otherwise the default texts stay.
    if (_plan) {
        if (const auto rule = SavingPlanRules::ruleOf(*_plan)) {
            if (const auto *r = dynamic_cast<const IncreasingAmountAbsDepositRule *>(rule.get())) {
                _initial->setText(SavingPlanForm::amountText(r->initialAmount));
                _increment->setText(SavingPlanForm::amountText(r->increment));
            }
        }
    }
    // The second row does not exist yet when the callback is made, so the callback looks it up
    // through this guarded pointer when it runs.
    QPointer self = this;
    addBasicCard();
    addGap();
    _initialRow = makeAmountRow(
        S::saving_plan_init_amount(), _initial, QStringLiteral("saving_plan_initial_input"), [self] {
            if (self && self->_incrementRow)
                self->_incrementRow->field()->setFocus();
        });
    addRow(_initialRow);
    _incrementRow = makeAmountRow(
        S::saving_plan_increment_amount(), _increment, QStringLiteral("saving_plan_increment_input"));
    addRow(_incrementRow);
    _hint = addHintLine();
    addGap();
    addCurrencyRow();
    addStartDateRow();
    finishBuild();
    connect(_initial, &TextEditingController::changed, this, [this] { refresh(); });
    connect(_increment, &TextEditingController::changed, this, [this] { refresh(); });
}

QString SubmitSavingPlanIncreasingPage::pageTitle() const
{
    return SavingPlanForm::increasingTitle(mode());
}

QWidget *SubmitSavingPlanIncreasingPage::firstAmountField() const
{
    return _initialRow ? _initialRow->field() : nullptr;
}

QString SubmitSavingPlanIncreasingPage::amountHint() const
{
    return SavingPlanForm::increasingHint(
        mode(), _initial->text(), _increment->text(), SavingPlanForm::dayStart(startDate().date()));
}

void SubmitSavingPlanIncreasingPage::refresh()
{
    BaseSavingPlanSubmitPage::refresh();
    // The label is null until addHintLine has run, so an earlier refresh skips it.
    if (_hint)
        _hint->setText(amountHint());
}

std::optional<SavingPlan> SubmitSavingPlanIncreasingPage::checkSave(const QString &, qint64 start)
{
    const SavingPlanForm::RuleCheck check
        = SavingPlanForm::checkIncreasing(mode(), _initial->text(), _increment->text(), start);
    // check.rule is dereferenced below, so the refusal has to return first.
    if (!check.ok()) {
        toast(check.refusal);
        return std::nullopt;
    }
    return makePlan(*check.rule, VisibleTrailingSpaceFormatter::normalize(remarkText()->text()));
}

/*
 * Edits a plan that has a target total and an optional end date. The target uses the base's amount
 * text, which the base has already filled from a given plan, so the constructor only reads the end
 * date before building the rows. A picked or cleared date goes through `setEndDate` and `refresh`
 * to the row. On save the base calls `checkSave`, which turns the fields into a rule and then a
 * plan.
 */
#include "ui/savingplan/submit/submit_saving_plan_custom_page.h"

#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/savingplan/saving_plan_form.h"
#include "generated/l10n/s.h"
#include "ui/base/textformatter/visible_trailing_space_formatter.h"
#include "ui/theme/theme_state.h"

#include <QLabel>

SubmitSavingPlanCustomPage::SubmitSavingPlanCustomPage(
    std::optional<SavingPlan> plan, std::optional<SavingsMode> mode)
    : BaseSavingPlanSubmitPage(std::move(plan), mode, QStringLiteral("submit_saving_plan_custom_page"))
{
    if (_plan) {
        if (const auto rule = SavingPlanRules::ruleOf(*_plan)) {
            // The cast skips a rule of another type. The end is in epoch seconds, and a missing
            // end or one of zero or less leaves `_end` empty, which means an open-ended plan.
            if (const auto *r = dynamic_cast<const CustomDepositRule *>(rule.get());
                r && r->end && *r->end > 0)
                _end = QDateTime::fromSecsSinceEpoch(*r->end).date();
        }
    } else {
        amountText()->clear();
    }
    QPointer self = this;
    addBasicCard();
    addGap();
    _targetRow = makeAmountRow(
        S::saving_plan_target_amount(), amountText(), QStringLiteral("saving_plan_target_input"));
    addRow(_targetRow);
    addCurrencyRow();
    addStartDateRow();
    _endRow = makeAssetValueRow(
        S::common_end_date(), QString(), QStringLiteral("saving_plan_end_row"),
        [self] {
            if (!self)
                return;
            // Without an end date the picker opens at the current time.
            const std::optional<QDateTime> initial
                = self->_end ? std::optional<QDateTime>(self->_end->startOfDay()) : std::nullopt;
            fireAndForget(self->startDatePicker(initial,
                              [self](const QDate &d) {
                                  if (self)
                                      self->setEndDate(d);
                              }),
                "saving plan end");
        },
        nullptr,
        [self] {
            // Clearing the row empties `_end`, and the plan has no end date again.
            if (self)
                self->setEndDate(std::nullopt);
        });
    addRow(_endRow.row);
    finishBuild();
}

QString SubmitSavingPlanCustomPage::pageTitle() const
{
    return S::saving_plan_custom();
}

QWidget *SubmitSavingPlanCustomPage::firstAmountField() const
{
    return _targetRow ? _targetRow->field() : nullptr;
}

void SubmitSavingPlanCustomPage::setEndDate(std::optional<QDate> end)
{
    _end = end;
    refresh();
}

void SubmitSavingPlanCustomPage::refresh()
{
    BaseSavingPlanSubmitPage::refresh();
    if (!_endRow.row)
        return;
    if (!_end) {
        _endRow.set(S::common_not_required(), true);
        return;
    }
    _endRow.set(_end->toString(QStringLiteral("yyyy-MM-dd")));
    // An end date that is set gets its own text colour, applied after the text; the early return
    // above skips this for the placeholder.
    QPalette pal = _endRow.value->palette();
    pal.setColor(QPalette::WindowText, currentTheme().color(ColorRole::Secondary));
    _endRow.value->setPalette(pal);
}

// The name is ignored because `startSave` has already refused an empty one. A refusal is toasted
// here, and the empty result stops the save. The remark goes through the formatter's `normalize`,
// where the fixed-amount page simply trims.
std::optional<SavingPlan> SubmitSavingPlanCustomPage::checkSave(const QString &, qint64 start)
{
    const SavingPlanForm::RuleCheck check = SavingPlanForm::checkCustom(amountText()->text(), start, _end);
    if (!check.ok()) {
        toast(check.refusal);
        return std::nullopt;
    }
    return makePlan(*check.rule, VisibleTrailingSpaceFormatter::normalize(remarkText()->text()));
}

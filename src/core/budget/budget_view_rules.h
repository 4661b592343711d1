#pragma once

#include "bean/book_config.h"
#include "bean/budget/budget_set_v2.h"

#include <QDate>
#include <QString>
#include <optional>

// What the budget cards and rows show, worked out without a widget.
namespace BudgetViewRules {

struct Ring {
    double left = 0; // limit - used
    double ratio = 0; // the share left, or the share used once over
    bool over = false;
    double drawn = 0; // ratio capped at 1
    QString caption; // "Left" or "Exceeded"
    QString amount; // |left|, whole numbers other than 0 without decimals
};
Ring ringOf(double used, double limit);

// "Total Budget · <book>": budgets are a book's, and the current book may
// be a shared one whose budgets are not those of the default book. A book
// without a name is the default book.
QString fullTitle(const std::optional<QString> &bookName);
// "Not Set", "Total:limit" or "Total:limit | Expenses:used".
QString fullSummaryLine(const UserBudget *full);
// The custom month range of a month period of a book with a custom start.
std::optional<QString> fullDateLine(const DateFilter &period, const std::optional<BookConfig> &config);
// "Total:limit", with " | 3Transactions(used)" once a bill counts.
QString categoryDetailLine(const UserBudget &budget);

// The first day of a future month or year whose budgets the server will
// copy; none for the current or a past period and for any other filter.
std::optional<QDate> autoCopyStartDate(const DateFilter &period, const QDate &today);

// Category rows sit under their parent's budget unless that parent has none.
bool isIndented(const UserBudget &budget, bool withoutParent);

// The budget usage guide: the deployment's address, always over https.
QString guideUrl();

} // namespace BudgetViewRules

#pragma once

#include "bean/asset.h"
#include "bean/billlist/stat_set.h"
#include "bean/book_config.h"
#include "common/records/bill.h"
#include "common/records/category.h"
#include "core/bill/bill_filter_lists.h"
#include "core/presenter/result.h"

#include <QCoro/QCoroTask>
#include <QList>

// The rules of the bill-list sheets that list the bills behind one figure of
// a statistics view, and their reads of the local database. Each read
// leaves out deleted bills and gives the newest first.
class BillListSheetRules {
public:
    // Kinds of the member sheet's tabs.
    static constexpr int kKindSpend = 0;
    static constexpr int kKindIncome = 1;
    static constexpr int kKindOther = -1;
    // Modes of the flag sheet.
    static constexpr int kFlagNotCount = 1;
    static constexpr int kFlagNotBudget = 2;

    // 5 or more bills: the title with " (N)" and a sort switch.
    static QString titleWithCount(const QString &title, int count);
    static bool showsSortSwitch(int count) { return count >= 5; }
    // Amount in the base currency, largest first, else by time (descending).
    static void sort(QList<Bill> &bills, bool byMoney);

    static int flagMode(double notBudgetMoney, double notCountMoney, int initialTab);
    static bool showsFlagTabs(double notBudgetMoney, double notCountMoney)
    {
        return notBudgetMoney != 0 && notCountMoney != 0;
    }

    // Row filters applied while a query's rows are read.
    static bool keepFlagged(const Bill &bill, int flagMode);
    static bool keepInCategory(const Bill &bill);
    static bool keepOfKind(const Bill &bill, int kind);
    static bool refundExceedsCost(const Bill &bill);
    static bool keepOfType(const Bill &bill, int billType, bool excludeNotCount);
    static bool keepWithTransfee(const Bill &bill, bool isFee);

    // An account's flows over the listed bills: plain floating-point sums of
    // the eight inflow and the eight outflow parts, the initial amount
    // joining them in the account's creation month.
    struct Flow {
        double inflow = 0;
        double outflow = 0; // its absolute value is shown
    };
    static Flow assetFlow(const StatSet &set, std::optional<double> initValue);
    // The initial amount of an account; 0 without an extra record.
    static double initValueOf(const Asset &asset);

    // The reads; `query` carries the user, the period, books and currency.
    static QCoro::Task<Result<QList<Bill>>> loadByAsset(QString userId, qint64 assetId, DateFilter date);
    static QCoro::Task<Result<QList<Bill>>> loadFlagged(BillListQuery query, int flagMode);
    static QCoro::Task<Result<QList<Bill>>> loadByCategory(
        BillListQuery query, Category category, std::optional<BookConfig> bookConfig, bool withSubCategories);
    static QCoro::Task<Result<QList<Bill>>> loadByDate(BillListQuery query);
    static QCoro::Task<Result<QList<Bill>>> loadByMember(BillListQuery query, QString memberId, int kind);
    static QCoro::Task<Result<QList<Bill>>> loadRefundDiff(BillListQuery query);
    static QCoro::Task<Result<QList<Bill>>> loadByType(
        BillListQuery query, int billType, bool excludeNotCount);
    static QCoro::Task<Result<QList<Bill>>> loadWithTransfee(BillListQuery query, bool isFee);
};

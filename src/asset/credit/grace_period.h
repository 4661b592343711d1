#pragma once

#include "bean/credit_info.h"
#include "core/presenter/result.h"
#include "database/asset_dao.h"
#include "database/grace_period_disable_dao.h"

#include <QCoro/QCoroTask>

#include <QDate>
#include <QString>

#include <vector>

// Interest-free days of a credit-card purchase: from the purchase day to the
// payment date of the statement it is billed on, both days counted. Dates
// are local calendar dates; a day past the end of its month runs into the
// next one.
class GracePeriod {
public:
    // A purchase made today.
    static int calculateCurrentGracePeriod(const CreditInfo &info, const QDate &today);
    // The longest a purchase can get this month: one made just after the
    // statement closes.
    static int calculateMaxGracePeriod(const CreditInfo &info, const QDate &today);
    static int calculateCurrentGracePeriod(const CreditInfo &info);
    static int calculateMaxGracePeriod(const CreditInfo &info);

    // Longest current period first.
    static void sort(std::vector<GracePeriodItem> &list);
    // The rules the card list is loaded with, for today.
    static GracePeriodRules rules();
    // The signed-in user's cards with their periods under today's rules; a
    // table failure (logged) is a failure value.
    static QCoro::Task<Result<std::vector<GracePeriodItem>>> loadList();
    // Replaces the device's list of cards whose reminder is off.
    static QCoro::Task<Done> saveDisabled(std::vector<GracePeriodDisable> rows);

    // "Statement 05 Repayment 25" under a card's name.
    static QString stateAndPayLabel(const CreditInfo &info, const QDate &today);
    // Both numbers are set.
    static bool hasDates(const CreditInfo &info);
};

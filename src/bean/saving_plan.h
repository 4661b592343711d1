#pragma once

#include "common/records/i_bean.h"

#include <QList>
#include <QString>
#include <optional>

// How a saving plan saves; it travels as the member's name ("fixedAmount" ...).
enum class SavingsMode {
    fixedAmount,
    fixedAmount36,
    fixedAmount12,
    daily365,
    weekly52,
    reverseWeekly52,
    random,
    custom
};

QString savingsModeName(SavingsMode mode);
// None for a text that names no mode exactly.
std::optional<SavingsMode> savingsModeByName(const QString &name);

// One deposit or withdrawal of a saving plan; the map is also its row.
class SavingTransaction : public IBean {
public:
    std::optional<QString> transid; // none or empty for a planned deposit
    QString planid;
    QString userid;
    double amount = 0;
    qint64 time = 0; // Unix seconds
    std::optional<QString> remark;
    std::optional<qint64> billid; // the transfer bill the server made with the deposit

    // None for a non-map. "amount" is read leniently (numbers as text).
    static std::optional<SavingTransaction> fromJson(const Json &map);
    // All seven keys, none as null.
    Json toJson() const override;

    bool hasRecord() const { return transid && !transid->isEmpty(); }
};

// A savings goal with its mode and deposit rule. The rule is kept as the map
// of its form (core/savingplan/deposit_rule.h reads it into a rule).
class SavingPlan : public IBean {
public:
    QString planid; // empty for a plan not yet saved
    QString userid;
    std::optional<QString> icon;
    QString name;
    std::optional<QString> color; // RRGGBB or AARRGGBB, no "#"
    std::optional<QString> remark;
    qint64 createtime = 0;
    qint64 updateTime = 0;
    int sort = 0;
    double savedAmount = 0; // in memory only: the sum of the recorded deposits
    std::optional<QString> currency; // none: the user's base currency
    SavingsMode mode = SavingsMode::fixedAmount;
    Json rule = Json::object();
    QList<SavingTransaction> transactions; // read only, from the server's list
    int status = 1;

    // None for a non-map, an unknown "mode" and a "rule" that is absent, null,
    // an empty list, not a map (a JSON text is decoded first) or not readable
    // as the mode's form. "name" and "createtime" are required.
    static std::optional<SavingPlan> fromJson(const Json &map);
    // The server form: "rule" as a map. Transactions are never written.
    Json toJson() const override;
    // The row: "rule" as JSON text.
    Json toDbJson() const override;

private:
    Json toMap(bool forTable) const;
};

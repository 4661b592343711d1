/*
 * Reads saving plans and their transactions from JSON and writes them back, carrying the mode as a
 * name. SavingPlan::fromJson settles the mode first because the rule's form depends on it, then
 * decodes the rule map, fills the other fields, and finally has the rule parsed and written out
 * again in its own form. An unknown mode or unreadable rule gives no plan. Both output forms share
 * toMap.
 */
#include "bean/saving_plan.h"

#include "common/json/json_field.h"
#include "core/savingplan/deposit_rule.h"

namespace {

constexpr const char *kPlan = "SavingPlan";
constexpr const char *kTransaction = "SavingTransaction";

// Both name lookups walk this one table, so a new SavingsMode needs a row in it. Without one,
// savingsModeName gives an empty text, which savingsModeByName does not match.
struct ModeName {
    SavingsMode mode;
    const char *name;
};

// Declaration order: the first exact match wins.
constexpr ModeName kModes[] = {
    { SavingsMode::fixedAmount, "fixedAmount" },
    { SavingsMode::fixedAmount36, "fixedAmount36" },
    { SavingsMode::fixedAmount12, "fixedAmount12" },
    { SavingsMode::daily365, "daily365" },
    { SavingsMode::weekly52, "weekly52" },
    { SavingsMode::reverseWeekly52, "reverseWeekly52" },
    { SavingsMode::random, "random" },
    { SavingsMode::custom, "custom" },
};

} // namespace

QString savingsModeName(SavingsMode mode)
{
    for (const ModeName &m : kModes)
        if (m.mode == mode)
            return QString::fromLatin1(m.name);
    return QString();
}

// The whole text must match, including case: "Daily365" gives none, and "fixedAmount36" is not
// taken for "fixedAmount".
std::optional<SavingsMode> savingsModeByName(const QString &name)
{
    for (const ModeName &m : kModes)
        if (name == QLatin1String(m.name))
            return m.mode;
    return std::nullopt;
}

std::optional<SavingTransaction> SavingTransaction::fromJson(const Json &map)
{
    if (!map.is_object())
        return std::nullopt;
    SavingTransaction t;
    t.transid = optText(map, "transid", kTransaction);
    t.planid = reqText(map, "planid", kTransaction);
    t.userid = reqText(map, "userid", kTransaction);
    // A null amount reads as 0 and the text "12.5" as 12.5, but a boolean, list or map throws out
    // of this function.
    t.amount = parseAsDouble(fieldOf(map, "amount"));
    t.time = reqInt(map, "time", kTransaction);
    t.remark = optText(map, "remark", kTransaction);
    t.billid = optInt(map, "billid", kTransaction);
    return t;
}

Json SavingTransaction::toJson() const
{
    Json j = Json::object();
    j["transid"] = jsonOf(transid);
    j["planid"] = toStd(planid);
    j["userid"] = toStd(userid);
    j["amount"] = amount;
    j["time"] = time;
    j["remark"] = jsonOf(remark);
    j["billid"] = jsonOf(billid);
    return j;
}

std::optional<SavingPlan> SavingPlan::fromJson(const Json &map)
{
    if (!map.is_object())
        return std::nullopt;
    // A missing mode becomes an empty text, which matches no name, so it ends the same way as an
    // unknown one.
    const std::optional<SavingsMode> mode
        = savingsModeByName(optText(map, "mode", kPlan).value_or(QString()));
    if (!mode)
        return std::nullopt;
    Json rule;
    try {
        rule = string_to_map(fieldOf(map, "rule"));
    } catch (const JsonFormatError &) {
        return std::nullopt; // an unreadable rule gives no plan
    }
    // string_to_map answers null, an empty list and the text "null" with null and no exception, so
    // they have to be turned away here.
    if (!rule.is_object())
        return std::nullopt;
    SavingPlan p;
    p.mode = *mode;
    p.rule = rule;
    // Anything but a list is ignored, and elements that are not maps are skipped. An exception
    // from reading one transaction is not caught here and stops the whole plan.
    if (const Json &list = fieldOf(map, "transactions"); list.is_array()) {
        for (const Json &item : list)
            if (auto t = SavingTransaction::fromJson(item))
                p.transactions << *t;
    }
    // These fields are read outside both try blocks, so an exception from them reaches the caller,
    // whereas a bad rule only gives none.
    p.planid = optText(map, "planid", kPlan).value_or(QString());
    p.userid = optText(map, "userid", kPlan).value_or(QString());
    p.icon = optText(map, "icon", kPlan);
    p.name = reqText(map, "name", kPlan);
    p.color = optText(map, "color", kPlan);
    p.remark = optText(map, "remark", kPlan);
    p.createtime = reqInt(map, "createtime", kPlan);
    p.updateTime = optInt(map, "updatetime", kPlan).value_or(0);
    p.sort = optInt<int>(map, "sort", kPlan).value_or(0);
    p.currency = optText(map, "currency", kPlan);
    // A missing status becomes 1, the same as the member's default, while the time and sort order
    // above fall back to 0.
    p.status = optInt<int>(map, "status", kPlan).value_or(1);
    // The rule is kept in its own form: a fixed 36-month rule read without
    // "period" writes it back as 36. A rule its mode cannot read gives no plan.
    try {
        const std::unique_ptr<DepositRule> read = SavingPlanRules::parseDepositRule(p.mode, rule);
        if (!read)
            return std::nullopt;
        // Replaces the map stored earlier with the parsed rule's own output, so later writes carry
        // that form and not the received one.
        p.rule = read->toJson();
    } catch (const JsonFormatError &) {
        return std::nullopt;
    }
    return p;
}

// `savedAmount` is left out as well, so a plan read back from either form starts with 0 there.
Json SavingPlan::toMap(bool forTable) const
{
    Json j = Json::object();
    j["planid"] = toStd(planid);
    j["userid"] = toStd(userid);
    j["name"] = toStd(name);
    j["mode"] = toStd(savingsModeName(mode));
    // For the table the map {"period":36} is stored as a string with that content, which
    // string_to_map decodes again on reading.
    j["rule"] = forTable ? Json(rule.dump()) : rule;
    j["currency"] = jsonOf(currency);
    j["remark"] = jsonOf(remark);
    j["icon"] = jsonOf(icon);
    j["color"] = jsonOf(color);
    j["status"] = status;
    j["createtime"] = createtime;
    j["updatetime"] = updateTime;
    j["sort"] = sort;
    return j;
}

Json SavingPlan::toJson() const
{
    return toMap(false);
}

Json SavingPlan::toDbJson() const
{
    return toMap(true);
}

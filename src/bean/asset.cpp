/*
 * Converts accounts between JSON and objects and works out the amounts derived from them.
 * fromJson() accepts both the server's form and a database row, while toJson() and toDbJson()
 * write these two forms through the shared toMap(). A nested record of the wrong shape throws
 * instead of being ignored. Derived amounts are worked out on each call from money, the instalment
 * plans and the credit details, so they follow changes to those fields.
 */
#include "bean/asset.h"

#include "common/rules/instalment_rule.h"

#include "common/json/json_field.h"
#include "common/money/decimal.h"
#include "common/records/record_services.h"
#include "common/time/local_date.h"

#include <QDebug>

#include <cmath>

namespace {
constexpr const char *kRec = "Asset";

// Account times are whole Unix seconds. A value this far out is a time in
// milliseconds (any date after 1973 is), which would read as a date some
// fifty thousand years ahead: it is refused and read as no time.
constexpr qint64 kSecondsBound = 100'000'000'000LL;

// As an example, 1700000000 is kept, while 1700000000000 is logged and read as none. The bound
// applies to negative times as well.
std::optional<qint64> secondsField(const Json &map, const char *key)
{
    const std::optional<qint64> v = optInt(map, key, kRec, Leniency::FloatToInt);
    if (v && (*v >= kSecondsBound || *v <= -kSecondsBound)) {
        qWarning().noquote() << QStringLiteral("Asset: %1 %2 is not a time in seconds; read as none")
                                    .arg(QLatin1String(key))
                                    .arg(*v);
        return std::nullopt;
    }
    return v;
}
} // namespace

AssetExtra AssetExtra::fromJson(const Json &map)
{
    AssetExtra e;
    e.initmoney = optDouble(map, "initmoney", kRec);
    e.bank = optText(map, "bank", kRec);
    e.ftime = secondsField(map, "ftime");
    return e;
}

// bank is written only when set, and ftime only when above 0, so a finish time of 0 reads back as
// none.
Json AssetExtra::toJson() const
{
    Json j { { "initmoney", jsonOf(initmoney) } };
    if (bank)
        j["bank"] = toStd(*bank);
    if (ftime && *ftime > 0)
        j["ftime"] = *ftime;
    return j;
}

LoanInfo LoanInfo::fromJson(const Json &map)
{
    LoanInfo l;
    l.accountId = optInt(map, "accountId", kRec, Leniency::FloatToInt);
    l.startdate = optText(map, "startdate", kRec);
    l.enddate = optText(map, "enddate", kRec);
    l.remark = optText(map, "remark", kRec);
    l.money = optDouble(map, "money", kRec);
    l.totalpay = optDouble(map, "totalpay", kRec);
    return l;
}

Json LoanInfo::toJson() const
{
    return Json {
        { "accountId", jsonOf(accountId) },
        { "startdate", jsonOf(startdate) },
        { "enddate", jsonOf(enddate) },
        { "remark", jsonOf(remark) },
        { "money", jsonOf(money) },
        { "totalpay", jsonOf(totalpay) },
    };
}

// Makes an account from an id alone, with the id as its name; the fields not set here keep their
// defaults.
Asset Asset::fromId(qint64 id, const QString &userid)
{
    Asset a(userid);
    a.assetId = id;
    a.name = QString::number(id);
    return a;
}

namespace {

// A nested record present and not null must be a map.
const Json *nestedMap(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    if (!it->is_object())
        throw JsonFormatError(QStringLiteral("Asset: %1 is not a map").arg(QLatin1String(key)));
    // Points into the caller's map, so it is valid only as long as that map is.
    return &*it;
}

} // namespace

// Null or an empty map means no account and gives nullopt; anything else that is not a map throws.
// The work is done on a copy in which nested records held as text are decoded first, so the rest
// of the method sees one form.
std::optional<Asset> Asset::fromJson(const Json &source)
{
    if (source.is_null() || (source.is_object() && source.empty()))
        return std::nullopt;
    if (!source.is_object())
        throw JsonFormatError(QStringLiteral("Asset: not a map"));
    // Rows hold the nested records as JSON text, the server as objects.
    Json map = source;
    for (const char *key : { "loan", "credit", "extra" }) {
        if (map.contains(key) && map[key].is_string()) {
            const Json decoded = parseJsonOrDiscarded(fromStd(map[key].get<std::string>()));
            if (decoded.is_discarded())
                throw JsonFormatError(QStringLiteral("Asset: %1 is not JSON").arg(QLatin1String(key)));
            // Text that reads null becomes a JSON null here and later counts as no record.
            map[key] = decoded;
        }
    }
    // The code below dereferences id, userid, money and incount without testing them and relies on
    // these checks. name is not in the second list, and without a value it becomes an empty
    // string.
    requireKeys(map, "Asset", { "id", "userid", "name", "icon", "money", "incount" });
    requireNonNull(map, "Asset", { "id", "userid", "money", "incount", "type", "stype" });

    Asset a(*optText(map, "userid", kRec));
    a.assetId = *optInt(map, "id", kRec, Leniency::FloatToInt);
    a.name = optText(map, "name", kRec).value_or(QString());
    a.icon = optText(map, "icon", kRec);
    a.color = optText(map, "color", kRec);
    a.money = *optDouble(map, "money", kRec);
    a.incount = int(*optInt(map, "incount", kRec, Leniency::FloatToInt));
    a.type = optInt<int>(map, "type", kRec, Leniency::FloatToInt).value_or(typeCommon);
    a.stype = optInt<int>(map, "stype", kRec, Leniency::FloatToInt).value_or(stypeDefault);
    a.createtime = secondsField(map, "createtime").value_or(0);
    a.status = optInt<int>(map, "status", kRec, Leniency::FloatToInt).value_or(statusNormal);
    a.sort = optInt<int>(map, "sort", kRec, Leniency::FloatToInt).value_or(0);
    a.lastPayTime = secondsField(map, "lastpaytime");
    a.currency = optText(map, "currency", kRec);
    a.remark = optText(map, "remark", kRec);
    a.groupId = optText(map, "groupid", kRec);
    if (const Json *loan = nestedMap(map, "loan"))
        a.loanInfo = LoanInfo::fromJson(*loan);
    if (const Json *credit = nestedMap(map, "credit"))
        a.creditInfo = CreditInfo::fromJson(*credit);
    if (const Json *extra = nestedMap(map, "extra"))
        a.extra = AssetExtra::fromJson(*extra);
    if (map.contains("installs") && !map["installs"].is_null()) {
        const Json &installs = map["installs"];
        if (!installs.is_array())
            throw JsonFormatError(QStringLiteral("Asset: installs is not a list"));
        // A null plan keeps its place in the list as an empty entry, which plans() later skips.
        for (const Json &plan : installs)
            a.installmentList.append(
                plan.is_null() ? std::nullopt : std::optional<Installment>(Installment::fromJson(plan)));
    }
    return a;
}

// nestedAsText chooses whether loan, credit and extra are written as text or as objects;
// fromJson() reads either. The instalment plans are not part of the map.
Json Asset::toMap(bool nestedAsText) const
{
    return Json {
        { "id", assetId },
        { "userid", toStd(userid) },
        { "name", toStd(name) },
        { "icon", jsonOf(icon) },
        { "color", jsonOf(color) },
        { "money", money },
        { "incount", incount },
        { "type", type },
        { "stype", stype },
        { "loan", convert_to_json(loanInfo, nestedAsText) },
        { "credit", convert_to_json(creditInfo, nestedAsText) },
        { "createtime", createtime },
        { "status", status },
        { "extra", convert_to_json(extra, nestedAsText) },
        { "sort", sort },
        { "lastpaytime", jsonOf(lastPayTime) },
        { "remark", jsonOf(remark) },
        { "groupid", jsonOf(groupId) },
        // Always explicit, so a row read back names its currency.
        { "currency", toStd(currency.value_or(recordBaseCurrency())) },
    };
}

Json Asset::toJson() const
{
    return toMap(false);
}

Json Asset::toDbJson() const
{
    return toMap(true);
}

// An account without a currency counts as being in the base currency.
bool Asset::isBaseCurrency() const
{
    const QString base = recordBaseCurrency();
    return currency.value_or(base) == base;
}

// Other kinds of account keep their status. For the kinds handled here, a status other than normal
// turns back to normal.
void Asset::toggleVisible()
{
    if (isCommon() || type == typeCredit)
        status = status == statusNormal ? statusHidden : statusNormal;
}

void Asset::addMoney(double amount)
{
    money = Decimal::add(money, amount);
}

// The pointers lead into installmentList, so they must not be used after that list changes or the
// account is gone.
QList<const Installment *> Asset::plans() const
{
    QList<const Installment *> out;
    for (const auto &plan : installmentList)
        if (plan)
            out << &*plan;
    return out;
}

double Asset::getInstallMoney() const
{
    double sum = 0;
    for (const Installment *plan : plans())
        sum = Decimal::add(sum, InstalmentRule::owedOnCard(*plan));
    return sum;
}

double Asset::getMoneyWithInstalment() const
{
    if (installmentList.isEmpty())
        return money;
    return InstalmentRule::balanceWithPlans(money, plans());
}

// An amount on the wrong side becomes 0: a debt at -200 gives -200 and one at 50 gives 0, while a
// loan at 50 gives 50 and one at -50 gives 0.
double Asset::getDebtLoanMoney() const
{
    // "+ 0.0" turns a negative zero into zero.
    if (stype == stypeDebt)
        return money <= 0 ? money + 0.0 : 0.0;
    if (stype == stypeLoan)
        return money > 0 ? money : 0.0;
    return 0.0;
}

// Adds the balance to the limit, so a limit of 5000 and a balance of -1200 leave 3800. When set,
// shareMoney replaces the account's own balance, and the limit of shareAsset replaces its own
// limit.
double Asset::getAvailable() const
{
    const double balance
        = creditInfo && creditInfo->shareMoney ? *creditInfo->shareMoney : getMoneyWithInstalment();
    double limit = creditInfo ? creditInfo->limit.value_or(-1) : -1;
    if (creditInfo && creditInfo->shareAsset) {
        const auto &holder = creditInfo->shareAsset->creditInfo;
        limit = holder ? holder->limit.value_or(-1) : -1;
    }
    return Decimal::add(limit, balance);
}

// The payment must lie in the given month and strictly before payDate. For payDate 20 May and
// month May, a payment on 5 May counts, while one on 5 April or 25 May does not. A time of 0 or
// less means no payment.
bool Asset::isHasPay(const QDateTime &payDate, qint64 lastPayTime, int year, int month)
{
    if (lastPayTime <= 0)
        return false;
    const QDate paid = fromSeconds(lastPayTime).date();
    return paid.year() == year && paid.month() == month && fromSeconds(lastPayTime) < payDate;
}

// Negative puts a first, positive puts b first. Visibility decides before type, so hidden accounts
// follow the visible ones, and sortAssetByType() orders accounts of equal visibility.
int Asset::sortAssetByTypeAndVisible(const Asset &a, const Asset &b)
{
    if (a.isVisible() && !b.isVisible())
        return -1;
    if (!a.isVisible() && b.isVisible())
        return 1;
    return sortAssetByType(a, b);
}

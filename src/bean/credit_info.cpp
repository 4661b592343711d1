/*
 * Holds the repayment terms of a credit card and works out its next repayment date. fromJson
 * brings the rule into one text form through readRule, and the static helpers take that text apart
 * for display and date arithmetic. The date methods count from the current local day, so their
 * results change over time.
 */
#include "bean/credit_info.h"

#include "common/json/json_field.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "generated/l10n/s/account.h"
#include "utils/date_utils.h"

#include <QDebug>

namespace {

// "paydate2" wins whenever the key is present: an unusable value there gives no rule and "paydate"
// is not consulted. Numbers are rendered again, so "05d" becomes "5d", and anything below 1 is no
// rule.
std::optional<QString> readRule(const Json &map)
{
    if (map.contains("paydate2")) {
        const Json &v = map["paydate2"];
        if (v.is_string()) {
            const QString text = fromStd(v.get<std::string>());
            if (text.endsWith(u'd')) {
                const qint64 n = parseAsInt(Json(toStd(text.chopped(1))));
                return n < 1 ? std::nullopt : std::optional<QString>(QString::number(n) + u'd');
            }
        }
        const qint64 n = parseAsInt(v, 0);
        return n < 1 ? std::nullopt : std::optional<QString>(QString::number(n));
    }
    if (map.contains("paydate")) {
        const qint64 n = parseAsInt(map["paydate"], -1);
        return n < 1 ? std::nullopt : std::optional<QString>(QString::number(n));
    }
    return std::nullopt;
}

QDate today()
{
    return fromSeconds(nowSeconds()).date();
}

QDateTime midnight(const QDate &d)
{
    return localDateTime(d.year(), d.month(), d.day());
}

} // namespace

CreditInfo CreditInfo::fromJson(const Json &map)
{
    CreditInfo c;
    if (!map.is_object())
        return c;
    c.paydate = readRule(map);
    // Indexing a const map with a missing key is not allowed, so absent keys are handed to the
    // parsers as null.
    const auto value = [&](const char *key) { return map.contains(key) ? map[key] : Json(nullptr); };
    c.statedate = parseAsInt<int>(value("statedate"), -1);
    c.limit = parseAsDouble(value("limit"), -1);
    if (map.contains("shareid") && !map["shareid"].is_null())
        c.shareid = parseAsInt(map["shareid"]);
    c.statein = parseAsInt<int>(value("statein"), 0);
    return c;
}

Json CreditInfo::toJson() const
{
    // The rule is written only under "paydate2", the key readRule tries first.
    Json j {
        { "statedate", statedate },
        { "paydate2", jsonOf(paydate) },
        { "limit", jsonOf(limit) },
        { "statein", statein },
    };
    if (shareid)
        j["shareid"] = *shareid;
    return j;
}

// Reads the number before the first 'd', so "10d" gives 10 and "25" gives 25. Text without a
// number is logged and gives 0.
int CreditInfo::getPayDateInt(const QString &rule)
{
    const qsizetype d = rule.indexOf(u'd');
    const QString digits = d >= 0 ? rule.left(d) : rule;
    bool ok = false;
    const int n = digits.toInt(&ok, 10);
    if (!ok) {
        qDebug("getPayDateInt: 无法解析 %s", qPrintable(rule));
        return 0;
    }
    return n;
}

bool CreditInfo::isLaterPayDate(const std::optional<QString> &rule)
{
    return rule && rule->endsWith(u'd');
}

QString CreditInfo::buildPayDate(int n, bool fixed)
{
    return fixed ? QString::number(n) : QString::number(n) + u'd';
}

QString CreditInfo::getPayDateDisplay(const QString &rule)
{
    if (isLaterPayDate(rule))
        return S::account_pay_date_xdays_prefix() + rule.left(rule.indexOf(u'd'))
            + S::account_pay_date_xdays_suffix();
    return S::account_pay_date_fix_prefix() + twoDigits(getPayDateInt(rule))
        + S::account_pay_date_fix_suffix();
}

std::optional<QDateTime> CreditInfo::getNextPayDate(const CreditInfo *info)
{
    if (!info || !info->paydate || info->paydate->isEmpty())
        return std::nullopt;
    const QDate now = today();
    const int n = getPayDateInt(*info->paydate);
    if (isLaterPayDate(info->paydate)) {
        // A rule counted from the statement day has no starting point without one.
        if (info->statedate <= 0)
            return std::nullopt;
        // Calendar days, not 24-hour steps: across a daylight-saving change
        // a 24-hour step lands on the evening before.
        int month = now.month() - 1;
        QDate pay = normalizedDate(now.year(), month, info->statedate).addDays(n);
        // Starting a month back catches a statement whose payment is still due: on 3 March with
        // statement day 20 and "15d", 20 February plus 15 days is still ahead. The comparison is
        // strict, so a payment due today is returned. The month may be 0 or 13 here, which
        // normalizedDate has to carry into the neighbouring year.
        while (pay < now) {
            ++month;
            pay = normalizedDate(now.year(), month, info->statedate).addDays(n);
        }
        return midnight(pay);
    }
    // On the 20th, rule "5" moves to next month while rule "20" still means today.
    const int month = n < now.day() ? now.month() + 1 : now.month();
    return midnight(normalizedDate(now.year(), month, n));
}

int CreditInfo::getNextPayDayCount(const QDateTime &date)
{
    // Only the day of the month counts, so the result is below the length of a month. On 25 April
    // a date on the 5th gives 5 + 30 - 25 = 10.
    const QDate now = today();
    const int a = now.day();
    const int b = date.date().day();
    return b >= a ? b - a : b + now.daysInMonth() - a;
}

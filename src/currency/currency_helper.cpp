/*
 * Turns currency codes into the signs shown beside amounts. The asset and bill helpers first
 * settle on a code and then go through getCurrencySign, which applies the multi-currency switch,
 * falls back to the base currency and looks the sign up through signOf. The switch and the base
 * currency are read from the session on each call, so a change shows at the next call. The one
 * lasting state here is the sign table, which is built once and not changed afterwards.
 */
#include "currency/currency_helper.h"
#include "core/session/session_context.h"

#include "bean/asset.h"
#include "common/records/bill.h"
#include "utils/date_utils.h"

#include <QHash>

namespace {

// Both members point to string literals, which live as long as the program, so nothing has to be
// freed.
struct SignEntry {
    // Must be plain ASCII in upper case like the other rows, since it is decoded as Latin-1 and
    // looked up by exact match.
    const char *code;
    // Not unique: DKK, SEK, NOK and ISK share kr, and CAD and NIO share C$. A sign therefore
    // cannot be turned back into a code.
    const char *sign;
};

// The table is filled on the first call, and C++ guarantees that this happens once even if threads
// arrive together. Later calls get a reference to the same const table.
const QHash<QString, QString> &signMap()
{
    static const QHash<QString, QString> map = [] {
        // Row order has no effect on lookups, but each code should appear once: insert replaces an
        // earlier value, so the last of two rows with the same code would win.
        static const SignEntry entries[] = {
            { "USD", "$" },
            { "AUD", "A$" },
            { "BRL", "R$" },
            { "CAD", "C$" },
            { "CHF", "Fr" },
            { "CLP", "CLP$" },
            { "CNY", "¥" },
            { "CZK", "Kč" },
            { "DKK", "kr" },
            { "EUR", "€" },
            { "GBP", "£" },
            { "HKD", "HK$" },
            { "MOP", "MOP$" },
            { "HUF", "Ft" },
            { "IDR", "Rp" },
            { "ILS", "₪" },
            { "INR", "₹" },
            { "JPY", "J¥" },
            { "KRW", "₩" },
            { "MXN", "Mex$" },
            { "MYR", "RM" },
            { "NOK", "kr" },
            { "NZD", "NZ$" },
            { "PHP", "₱" },
            { "PKR", "₨" },
            { "PLN", "zł" },
            { "RUB", "₽" },
            { "SEK", "kr" },
            { "SGD", "S$" },
            { "THB", "฿" },
            { "TRY", "₺" },
            { "TWD", "NT$" },
            { "ZAR", "R" },
            { "AED", "د.إ" },
            { "BGN", "лв" },
            { "HRK", "kn" },
            { "MUR", "₨" },
            { "RON", "L" },
            { "ISK", "kr" },
            { "NGN", "₦" },
            { "COP", "COP$" },
            { "ARS", "ARS$" },
            { "PEN", "S/" },
            { "VND", "₫" },
            { "UAH", "₴" },
            { "BOB", "Bs." },
            { "ALL", "L" },
            { "AMD", "֏" },
            { "AZN", "₼" },
            { "BAM", "KM" },
            { "BDT", "৳" },
            { "BHD", ".د.ب" },
            { "BMD", "BD$" },
            { "BYN", "Br" },
            { "CRC", "₡" },
            { "CUP", "$MN" },
            { "DOP", "RD$" },
            { "DZD", "د.ج" },
            { "EGP", "E£" },
            { "GEL", "₾" },
            { "GHS", "₵" },
            { "GTQ", "Q" },
            { "HNL", "L" },
            { "IQD", "ع.د" },
            { "IRR", "﷼" },
            { "JMD", "J$" },
            { "JOD", "د.ا" },
            { "KES", "Sh" },
            { "KGS", "с" },
            { "KHR", "៛" },
            { "KWD", "د.ك" },
            { "KZT", "₸" },
            { "LBP", "ل.ل" },
            { "LKR", "Rs" },
            { "MAD", "د.م." },
            { "MDL", "L" },
            { "MKD", "ден" },
            { "MMK", "Ks" },
            { "MNT", "₮" },
            { "NAD", "N$" },
            { "NIO", "C$" },
            { "NPR", "N₨" },
            { "OMR", "ر.ع." },
            { "PAB", "B/." },
            { "QAR", "ر.ق" },
            { "RSD", "дин." },
            { "SAR", "ر.س" },
            { "SSP", "SS£" },
            { "TND", "د.ت" },
            { "TTD", "TT$" },
            { "UGX", "Sh" },
            { "UYU", "$U" },
            { "UZS", "so'm" },
            { "VES", "Bs." },
            { "AFN", "؋" },
            { "AOA", "Kz" },
            { "BBD", "Bds$" },
            { "BIF", "FBu" },
            { "BND", "B$" },
            { "BSD", "B$" },
            { "BTN", "Nu." },
            { "BWP", "P" },
            { "CDF", "FC" },
            { "CVE", "Esc" },
            { "DJF", "Fdj" },
            { "ERN", "Nfk" },
            { "ETB", "Br" },
            { "BZD", "BZ$" },
            { "FJD", "FJ$" },
            { "GMD", "D" },
            { "PGK", "PGK" },
            { "GYD", "G$" },
            { "HTG", "G" },
            { "KMF", "Com.F." },
            { "KYD", "CI$" },
            { "LAK", "₭" },
            { "LRD", "L$" },
            { "LSL", "M" },
            { "LYD", "LD" },
            { "MRU", "UM" },
            { "MVR", "Rf" },
            { "MWK", "MWK" },
            { "MZN", "MT" },
            { "PYG", "₲" },
            { "RWF", "FRw" },
            { "SBD", "SI$" },
            { "SDG", "£SD" },
            { "SLE", "Le" },
            { "SLL", "Le" },
            { "SOS", "Sh.So." },
            { "SRD", "SRD" },
            { "SYP", "£S" },
            { "SZL", "L" },
            { "TMT", "T" },
            { "TOP", "T$" },
            { "TVD", "TV$" },
            { "VUV", "VT" },
            { "TZS", "Tsh" },
            { "WST", "WS$" },
            { "YER", "YRL" },
            { "ZMW", "K" },
            { "ZWD", "Z$" },
            { "ZWL", "Z$" },
        };
        QHash<QString, QString> m;
        // Signs need the UTF-8 decoder: € is three bytes long, and reading it as Latin-1 would
        // give three wrong characters.
        for (const SignEntry &e : entries)
            m.insert(QString::fromLatin1(e.code), QString::fromUtf8(e.sign));
        return m;
    }();
    return map;
}

} // namespace

bool CurrencyHelper::isMultiCurrencyOpen()
{
    return SessionContext::instance().multiCurrency();
}

QString CurrencyHelper::baseCurrency()
{
    return SessionContext::instance().baseCurrency();
}

// Ignores the multi-currency switch, unlike getCurrencySign. The match is case-sensitive, so USD
// gives $ while usd gives nothing, and the caller chooses the fallback.
std::optional<QString> CurrencyHelper::signOf(const QString &code)
{
    const auto it = signMap().constFind(code);
    if (it == signMap().cend())
        return std::nullopt;
    return *it;
}

// With the switch off the answer is empty for every code, which keeps signs off the screens. With
// it on, EUR gives €, a missing or empty code gives the base currency's sign, and a code outside
// the table gives ¤.
QString CurrencyHelper::getCurrencySign(const std::optional<QString> &code)
{
    if (!isMultiCurrencyOpen())
        return QString();
    // The fallback to the base currency comes before the lookup, so a base currency that is not in
    // the table also ends as ¤.
    const QString c = code && !code->isEmpty() ? *code : baseCurrency();
    return signOf(c).value_or(QStringLiteral("¤"));
}

// Passing no code selects the base currency. With the switch off this is empty, whereas
// getBaseCurrencySign can return a default.
QString CurrencyHelper::getCommonCurrencySign()
{
    return getCurrencySign(std::nullopt);
}

// The default applies when the switch is off; with the switch on it is ignored, even if the base
// currency has no sign of its own and shows as ¤.
QString CurrencyHelper::getBaseCurrencySign(const std::optional<QString> &defValue)
{
    if (!isMultiCurrencyOpen())
        return defValue.value_or(QString());
    return getCurrencySign(baseCurrency());
}

// No asset gives an empty text, while an asset without a currency gives the base currency's sign.
QString CurrencyHelper::getAssetSign(const Asset *asset)
{
    if (!asset)
        return QString();
    return getCurrencySign(asset->currency);
}

// The amount is not converted: it stays in the asset's own currency, and the sign says which one.
// With the switch off the sign passed on is empty.
QString CurrencyHelper::getAssetMoneyFormat(const Asset &asset)
{
    return formatMoney(asset.money, -1, getAssetSign(&asset));
}

// Returns a code, not a sign, and picks the bill's source currency rather than its target. A bill
// that records no conversion counts as being in the base currency.
QString CurrencyHelper::getBillCurrencySymbol(const Bill &bill)
{
    // Each level is tested before the next one is read, because any of them may be unset; the
    // order of the tests must stay.
    if (bill.extra && bill.extra->curr && bill.extra->curr->srcSymbol)
        return *bill.extra->curr->srcSymbol;
    return baseCurrency();
}

// A bill with the source code JPY gives J¥, and one without a source code gives the base
// currency's sign. An empty source code ends the same way, through the fallback in
// getCurrencySign.
QString CurrencyHelper::getBillCurrencySign(const Bill &bill)
{
    return getCurrencySign(getBillCurrencySymbol(bill));
}

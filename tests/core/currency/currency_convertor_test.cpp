/*
 * Exercises CurrencyConvertor from pure price arithmetic up to the calls that read the currency
 * table and ask the server. The early tests build a CurrencyPriceMap by hand with mapOf and call
 * the static functions directly, handing over nullptr where a case has no map. The later ones
 * store rows in the fixture's database, script the peer's currency list and run the tasks through
 * awaitTask; listCalls() then tells a local answer from a request. The fixture sets CNY as the
 * base currency, so expected prices and totals are in CNY.
 */
#include "currency/currency_convertor.h"
#include "currency/currency_manage_presenter_impl.h"
#include "currency_fixture.h"

#include <cmath>
#include <limits>

namespace {

class CurrencyConvertorTest : public CurrencyFixture { };

// An empty optional puts the code into the map without a row, which is not the same as leaving the
// code out: the code is still a key, and the converter can see that its row is missing. A price of
// 0 or NaN becomes a real row with an unusable price.
CurrencyPriceMap mapOf(std::initializer_list<std::pair<const char *, std::optional<double>>> prices)
{
    CurrencyPriceMap m;
    for (const auto &[code, price] : prices) {
        if (price)
            m.put(QString::fromLatin1(code), CurrencyFixture::row(code, *price));
        else
            m.put(QString::fromLatin1(code), std::nullopt);
    }
    return m;
}

TEST_F(CurrencyConvertorTest, PriceOfOneUnitInTheBaseCurrency)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *what;
        // Optional so that a case can tell "no map" (passed as nullptr) from a map that exists but
        // is empty.
        std::optional<CurrencyPriceMap> map;
        const char *code;
        double price;
    };
    // The price is the code's own price divided by the base's: 14.2 / 2 = 7.1. When the map has no
    // base row the divisor is 1, so 7.1 stays 7.1. The base itself is 1 whatever its row says,
    // even 0, while a foreign currency without a usable price gives 0.
    const Case cases[] = {
        { "base without a map", std::nullopt, "CNY", 1 },
        { "base whatever its row", mapOf({ { "CNY", 0 } }), "CNY", 1 },
        { "foreign without a map", std::nullopt, "USD", 0 },
        { "no base row divides by 1", mapOf({ { "USD", 7.1 } }), "USD", 7.1 },
        { "ratio of the two prices", mapOf({ { "CNY", 2 }, { "USD", 14.2 } }), "USD", 7.1 },
        { "foreign to foreign scale", mapOf({ { "CNY", 0.14 }, { "JPY", 0.00096 } }), "JPY", 0.00096 / 0.14 },
        { "row without a price", mapOf({ { "CNY", 1 }, { "USD", 0 } }), "USD", 0 },
        { "negative price", mapOf({ { "CNY", 1 }, { "USD", -3 } }), "USD", 0 },
        { "undefined price", mapOf({ { "CNY", 1 }, { "USD", nan } }), "USD", 0 },
        { "missing row", mapOf({ { "CNY", 1 }, { "USD", std::nullopt } }), "USD", 0 },
        { "code not in the map", mapOf({ { "CNY", 1 } }), "EUR", 0 },
        // A base row without a usable price gives no price rather than infinity.
        { "base row priced 0", mapOf({ { "CNY", 0 }, { "USD", 7 } }), "USD", 0 },
        { "base row undefined", mapOf({ { "CNY", nan }, { "USD", 7 } }), "USD", 0 },
        { "tiny base price overflows", mapOf({ { "CNY", 1e-310 }, { "USD", 1e300 } }), "USD", 0 },
    };
    for (const Case &c : cases) {
        const double got
            = CurrencyConvertor::getCurrencyPrice(c.map ? &*c.map : nullptr, QString::fromLatin1(c.code));
        // Both prices can be finite and positive and still overflow: 1e300 / 1e-310 would be
        // 1e610, beyond the largest double of about 1.8e308. The quotient has to be checked as
        // well as the inputs, and such a case ends as 0.
        EXPECT_TRUE(std::isfinite(got)) << c.what;
        EXPECT_DOUBLE_EQ(got, c.price) << c.what;
    }
}

TEST_F(CurrencyConvertorTest, MoneyToBaseIsCutToCentsAtEveryStep)
{
    struct Case {
        const char *what;
        std::optional<CurrencyPriceMap> map;
        // A sequence of pairs, not a keyed map: the last case lists USD twice and both entries
        // count.
        CurrencyMoneyMap money;
        double total;
    };
    // Each product is rounded to cents before it is added: 100.01 * 7.1234 = 712.411234 becomes
    // 712.41, and 0.1 more makes 712.51. With USD at 0.335, two single units give 0.34 + 0.34 =
    // 0.68, where rounding only the final sum would give 0.67. An empty map totals 0 even for the
    // CNY amount, although the base's price needs no row.
    const Case cases[] = {
        { "no map", std::nullopt, { { "USD", 10 } }, 0 },
        { "empty map", CurrencyPriceMap(), { { "USD", 10 }, { "CNY", 5 } }, 0 },
        { "product rounded before adding", mapOf({ { "CNY", 1 }, { "USD", 3 } }), { { "USD", 0.333 } }, 1.0 },
        { "base amount as it is", mapOf({ { "CNY", 1 } }), { { "CNY", 12.34 } }, 12.34 },
        { "base and foreign", mapOf({ { "CNY", 1 }, { "USD", 7.1234 } }),
            { { "CNY", 0.1 }, { "USD", 100.01 } }, 712.51 },
        { "foreign and foreign", mapOf({ { "CNY", 0.5 }, { "USD", 3.5 }, { "EUR", 4 } }),
            { { "USD", 10 }, { "EUR", 2.5 } }, 90 },
        { "missing price adds nothing", mapOf({ { "CNY", 1 }, { "USD", 0 } }),
            { { "USD", 99 }, { "CNY", 1 } }, 1 },
        { "rate 1e-6", mapOf({ { "CNY", 1 }, { "VND", 1e-6 } }), { { "VND", 123456789.5 } }, 123.46 },
        { "rate 1e-6 below a cent", mapOf({ { "CNY", 1 }, { "VND", 1e-6 } }), { { "VND", 4999 } }, 0 },
        { "rate 1e6", mapOf({ { "CNY", 1 }, { "BTC", 1e6 } }), { { "BTC", 0.01 } }, 10000 },
        { "rate 1e6 of cents", mapOf({ { "CNY", 1e-6 }, { "USD", 1 } }), { { "USD", 1.23 } }, 1230000 },
        { "every partial sum cut", mapOf({ { "CNY", 1 }, { "USD", 0.335 } }), { { "USD", 1 }, { "USD", 1 } },
            0.68 },
    };
    for (const Case &c : cases) {
        CurrencyMoneyMap money;
        for (const auto &[code, amount] : c.money)
            money.emplace_back(code, amount);
        // The rates come from the same division as the unit price: with CNY at 0.5, USD at 3.5
        // counts 7 and EUR at 4 counts 8, so 10 USD and 2.5 EUR make 70 + 20 = 90.
        EXPECT_DOUBLE_EQ(CurrencyConvertor::convertMoneyToBase(c.map ? &*c.map : nullptr, money), c.total)
            << c.what;
    }
}

TEST_F(CurrencyConvertorTest, WhenRatesNeedAServerRefresh)
{
    struct Case {
        const char *what;
        std::optional<CurrencyPriceMap> map;
        bool need;
    };
    // A refresh is needed when a currency other than the base has no row or a price of 0. A
    // missing or empty map names no such currency, so it asks for nothing.
    const Case cases[] = {
        { "no map", std::nullopt, false },
        { "empty map", CurrencyPriceMap(), false },
        { "every price known", mapOf({ { "CNY", 1 }, { "USD", 7 } }), false },
        { "a currency without a row", mapOf({ { "CNY", 1 }, { "USD", std::nullopt } }), true },
        // The base currency converts at 1 without its row (offline, never fetched).
        { "base without a row", mapOf({ { "CNY", std::nullopt } }), false },
        { "only foreign priced 0", mapOf({ { "CNY", 1 }, { "USD", 0 } }), true },
        { "only the base priced 0", mapOf({ { "CNY", 0 } }), false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(CurrencyConvertor::needConvert(c.map ? &*c.map : nullptr), c.need) << c.what;
}

TEST_F(CurrencyConvertorTest, AccountsMapReadsEachCurrencyAndTheBase)
{
    store({ row("CNY", 1), row("USD", 7), row("EUR", 8) });
    // The second account keeps its default currency, which counts as the base.
    std::vector<Asset> accounts(4);
    accounts[0].currency = QStringLiteral("USD");
    accounts[2].currency = QStringLiteral("JPY"); // not in the table
    accounts[3].currency = QStringLiteral("USD");
    const CurrencyPriceMap map = awaitTask(CurrencyConvertor::loadCurrencyMap(accounts));
    // Keys follow the first appearance among the accounts, and the repeated USD is added once. CNY
    // stands second because of the account without a currency of its own. EUR is stored but no
    // account uses it, so it stays out.
    EXPECT_EQ(map.keys(), (QStringList { "USD", "CNY", "JPY" }));
    // JPY stays as a key without a row; dropping it would hide from needConvert that a price is
    // missing.
    EXPECT_FALSE(map.row(QStringLiteral("JPY")));
    EXPECT_DOUBLE_EQ(map.row(QStringLiteral("USD"))->baseprice, 7);

    // No account in the base currency: it is added after the others.
    const CurrencyPriceMap foreign = awaitTask(CurrencyConvertor::loadCurrencyMap({ accounts[0] }));
    EXPECT_EQ(foreign.keys(), (QStringList { "USD", "CNY" }));
}

TEST_F(CurrencyConvertorTest, UnlistedCurrencyKeepsItsLastPriceAndIsMarked)
{
    // The four codes cover the possible outcomes: CNY and USD are on the server's list, XAU is not
    // but has an old price, and OLD is not and never had one.
    const CurrencyPriceMap before
        = mapOf({ { "CNY", 1 }, { "XAU", 450 }, { "OLD", std::nullopt }, { "USD", 7 } });
    const QList<Currency> server { row("USD", 7.2), row("CNY", 1) };
    const CurrencyPriceMap after = CurrencyConvertor::_doConvertInner(before, server);

    // The order of the old map is kept, not the server's, which puts USD first. OLD disappears
    // because it has no earlier price to fall back on.
    EXPECT_EQ(after.keys(), (QStringList { "CNY", "XAU", "USD" }));
    EXPECT_DOUBLE_EQ(after.row(QStringLiteral("USD"))->baseprice, 7.2);
    EXPECT_DOUBLE_EQ(CurrencyConvertor::getCurrencyPrice(&after, QStringLiteral("XAU")), 450);
    EXPECT_TRUE(after.isUnlisted(QStringLiteral("XAU")));
    EXPECT_FALSE(after.isUnlisted(QStringLiteral("USD")));
    // Both absent codes are announced, in the old map's order, including OLD, which is no longer
    // in the result.
    EXPECT_EQ(shown,
        (QStringList { "Not support this currency, symbol=XAU", "Not support this currency, symbol=OLD" }));
}

TEST_F(CurrencyConvertorTest, StartConvertRefreshesOnlyWhenNeededAndOneAtATime)
{
    currencies->setList(Json::array({ CurrencyPeer::item("CNY", 1, 1), CurrencyPeer::item("USD", 7.1, 1) }));
    // USD without a row is what makes a refresh necessary here.
    const CurrencyPriceMap missing = mapOf({ { "USD", std::nullopt }, { "CNY", 1 } });

    // Two screens at once: the second gets nothing at once.
    auto first = CurrencyConvertor::startConvert(missing);
    // The flag is already up before the first task is awaited, and that is what turns the second
    // call away. Awaiting the first call before making the second would leave nothing to test.
    EXPECT_TRUE(CurrencyConvertor::inFlight());
    EXPECT_FALSE(awaitTask(CurrencyConvertor::startConvert(missing)));
    const auto fresh = awaitTask(std::move(first));
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(CurrencyConvertor::inFlight());
    EXPECT_DOUBLE_EQ(CurrencyConvertor::getCurrencyPrice(&*fresh, QStringLiteral("USD")), 7.1);
    // The downloaded list is also written to the table, not just returned as a map.
    EXPECT_EQ(stored().size(), 2u);
    EXPECT_EQ(currencies->listCalls(), 1);

    // Rates known and downloaded just now: no request.
    EXPECT_FALSE(awaitTask(CurrencyConvertor::startConvert(*fresh)));
    EXPECT_EQ(currencies->listCalls(), 1);

    // A failed request clears the flag, so the next screen asks again.
    peer->failNext("/currency/listv2", ApiFault::EmptyMessage);
    // The missing USD price is reason enough to ask, even though a download succeeded a moment
    // ago.
    EXPECT_FALSE(awaitTask(CurrencyConvertor::startConvert(missing)));
    EXPECT_FALSE(CurrencyConvertor::inFlight());
    EXPECT_TRUE(awaitTask(CurrencyConvertor::startConvert(missing)));
    EXPECT_EQ(currencies->listCalls(), 2); // the refused request never reached the list
}

TEST_F(CurrencyConvertorTest, LoadCurrencyReadsTheTableAndAsksTheServerForMissingRows)
{
    store({ row("CNY", 1), row("USD", 7) });
    const CurrencyRows local = awaitTask(
        CurrencyConvertor::loadCurrency(QStringLiteral("USD"), QStringLiteral("CNY"), QStringLiteral("CNY")));
    // The base and the target are the same code here, and each of the two fields still gets its
    // row.
    ASSERT_TRUE(local.source && local.target && local.third);
    EXPECT_EQ(local.third->symbol, QStringLiteral("CNY"));
    EXPECT_EQ(currencies->listCalls(), 0);

    currencies->setList(Json::array({ CurrencyPeer::item("EUR", 8) }));
    const CurrencyRows fetched = awaitTask(
        CurrencyConvertor::loadCurrency(QStringLiteral("EUR"), QStringLiteral("USD"), QStringLiteral("CNY")));
    // One missing row out of three is enough to trigger the request; the other two codes are
    // already stored.
    ASSERT_TRUE(fetched.source);
    EXPECT_DOUBLE_EQ(fetched.source->baseprice, 8);
    EXPECT_EQ(currencies->listCalls(), 1);

    // The server fails: the rows stay missing, and the call still ends.
    peer->failNext("/currency/listv2", ApiFault::EmptyMessage);
    const CurrencyRows failed = awaitTask(
        CurrencyConvertor::loadCurrency(QStringLiteral("GBP"), QStringLiteral("CNY"), QStringLiteral("CNY")));
    EXPECT_FALSE(failed.source);
    // CNY is still found although the list fetched before held only EUR, so saving a server list
    // leaves stored currencies it does not mention in place.
    EXPECT_TRUE(failed.target);

    // Without a source code nothing is loaded, not even the CNY row that is in the table.
    const CurrencyRows none = awaitTask(
        CurrencyConvertor::loadCurrency(std::nullopt, QStringLiteral("CNY"), QStringLiteral("CNY")));
    EXPECT_FALSE(none.source || none.target || none.third);
}

TEST_F(CurrencyConvertorTest, PriceMapOfRowsAlwaysHoldsTheBase)
{
    store({ row("CNY", 0.5), row("USD", 3.5, 1) });
    // Only the USD row is passed in, so the CNY row has to be read from the table. With it the
    // price is 3.5 / 0.5 = 7; without it the divisor would be 1 and the result 3.5.
    const CurrencyPriceMap map = awaitTask(CurrencyConvertor::priceMapOf({ row("USD", 3.5, 1) }));
    EXPECT_TRUE(map.row(QStringLiteral("CNY")));
    // Divided by the base's own price, not by 1.
    EXPECT_DOUBLE_EQ(CurrencyConvertor::getCurrencyPrice(&map, QStringLiteral("USD")), 7);
}

} // namespace

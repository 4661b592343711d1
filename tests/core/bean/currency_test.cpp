/*
 * Checks reading, writing and selecting a currency record. Numeric fields are tolerant, the
 * identifying texts are strict, and a record is either absent, complete or an error that lists
 * what is missing. The round trip compares text, so key order, nulls and non-ASCII names all have
 * to survive.
 */
#include "bean/currency.h"
#include "support/json_text.h"

#include "common/json/json_field.h"

#include <gtest/gtest.h>

namespace {

TEST(CurrencyReader, TolerantNumbers)
{
    struct Case {
        const char *map;
        int iscommon, type;
        double baseprice;
    };
    // Numbers may come as text. Missing, null and unreadable values all become 0, so a price of 0
    // does not tell whether one was given.
    const Case cases[] = {
        { R"({"symbol":"USD","name":"US Dollar","sign":"$","iscommon":"1","type":2,"baseprice":"7.1"})", 1, 2,
            7.1 },
        { R"({"symbol":"USD","name":"US Dollar","sign":"$","iscommon":-1,"type":"3","baseprice":7})", -1, 3,
            7.0 },
        { R"({"symbol":"USD","name":"US Dollar","sign":"$"})", 0, 0, 0.0 },
        { R"({"symbol":"USD","name":"US Dollar","sign":"$","iscommon":null,"baseprice":null})", 0, 0, 0.0 },
        { R"({"symbol":"USD","name":"US Dollar","sign":"$","iscommon":"yes","baseprice":"n/a"})", 0, 0, 0.0 },
    };
    for (const auto &c : cases) {
        const auto cur = Currency::fromJson(j(c.map));
        ASSERT_TRUE(cur) << c.map;
        EXPECT_EQ(cur->iscommon, c.iscommon) << c.map;
        EXPECT_EQ(cur->type, c.type) << c.map;
        EXPECT_EQ(cur->baseprice, c.baseprice) << c.map;
    }
}

TEST(CurrencyReader, NoneAndErrors)
{
    EXPECT_FALSE(Currency::fromJson(Json(nullptr)));
    EXPECT_FALSE(Currency::fromJson(Json::object()));
    // Caught by hand rather than with EXPECT_THROW because the key list is checked too: both
    // missing keys must be reported together, not just the first.
    try {
        Currency::fromJson(j(R"({"symbol":"USD"})"));
        FAIL() << "no error";
    } catch (const MissingKeysError &e) {
        EXPECT_EQ(e.keys(), QStringList({ "name", "sign" }));
    }
    // The limits of the tolerance: a baseprice of "n/a" reads as 0 above, but true is an error,
    // and a pricetime in words fails as well. A null name is refused just like a missing one.
    const char *bad[] = {
        R"({"symbol":840,"name":"US Dollar","sign":"$"})",
        R"({"symbol":"USD","name":null,"sign":"$"})",
        R"({"symbol":"USD","name":"US Dollar","sign":"$","pricetime":"soon"})",
        R"({"symbol":"USD","name":"US Dollar","sign":"$","logo":5})",
        R"({"symbol":"USD","name":"US Dollar","sign":"$","baseprice":true})",
    };
    for (const char *map : bad)
        EXPECT_THROW(Currency::fromJson(j(map)), JsonFormatError) << map;
}

TEST(CurrencyRoundTrip, SeveralCurrencies)
{
    // The first and last records differ in null against 0 for pricetime and null against an empty
    // logo; these pairs must stay distinct.
    const char *maps[] = {
        R"({"symbol":"CNY","name":"人民币","sign":"¥","iscommon":1,"type":0,"baseprice":1.0,"pricetime":null,"logo":null})",
        (R"({"symbol":"USD","name":"US Dollar","sign":"$","iscommon":-1,"type":1,"baseprice":7.1234,)"
         R"("pricetime":1734567890,"logo":"https://img.example/usd.png"})"),
        R"({"symbol":"JPY","name":"Yen","sign":"円","iscommon":0,"type":2,"baseprice":0.0467,"pricetime":0,"logo":""})",
    };
    for (const char *text : maps) {
        const auto cur = Currency::fromJson(j(text));
        ASSERT_TRUE(cur);
        // The input is parsed and dumped too, so spacing in the literals does not matter.
        EXPECT_EQ(cur->toJson().dump(), j(text).dump()) << "key order and values";
        EXPECT_EQ(cur->toString(), QString::fromUtf8(j(text).dump().c_str()));
    }
}

TEST(CurrencySelected, CommonFlag)
{
    auto cur = Currency::fromJson(j(R"({"symbol":"EUR","name":"Euro","sign":"€","iscommon":1})"));
    ASSERT_TRUE(cur);
    // Deselecting stores -1, not 0, which is what a record without the flag reads as.
    cur->setSelected(false);
    EXPECT_EQ(cur->iscommon, -1);
    cur->setSelected(true);
    EXPECT_EQ(cur->iscommon, 1);
}

} // namespace

/*
 * Checks that saving the currency list again keeps the user's common marks, and that the search
 * takes its text literally. The fixture's symbols helper sorts the codes, so the comparisons do
 * not depend on the order in which the DAO returns rows.
 */
#include "dao_test_support.h"
#include "database/currency_dao.h"

namespace {

Currency currency(const char *symbol, const char *name, int mark)
{
    return *CurrencyDao::read(Json { { "symbol", symbol }, { "name", name }, { "sign", "$" },
        { "iscommon", mark }, { "type", 0 }, { "baseprice", 1.5 }, { "pricetime", 1 } });
}

class CurrencyDaoTest : public DbTestEnv {
protected:
    CurrencyDao dao;
    QStringList symbols(const std::vector<Currency> &list)
    {
        QStringList out;
        for (const Currency &c : list)
            out << c.symbol;
        out.sort();
        return out;
    }
};

TEST_F(CurrencyDaoTest, SaveAllKeepsTheUsersCommonMarks)
{
    awaitTask(dao.saveAll(
        { currency("USD", "US Dollar", 1), currency("EUR", "Euro", -1), currency("JPY", "Yen", 0) }));
    // The server sends 0 (or anything) for every currency.
    awaitTask(dao.saveAll({ currency("USD", "US Dollar", 0), currency("EUR", "Euro", 0),
        currency("JPY", "Yen", 1), currency("GBP", "Pound", 0) }));
    struct Case {
        const char *symbol;
        int mark;
    };
    // A stored 1 or -1 outlasts the incoming 0, the stored 0 of JPY gives way to the incoming 1,
    // and GBP, which is new, takes the value sent.
    for (const Case c : { Case { "USD", 1 }, Case { "EUR", -1 }, Case { "JPY", 1 }, Case { "GBP", 0 } })
        EXPECT_EQ(awaitTask(dao.findById(QString::fromLatin1(c.symbol)))->iscommon, c.mark) << c.symbol;
    // EUR is left out: its mark of -1 does not count as selected.
    EXPECT_EQ(symbols(awaitTask(dao.listSelected())), (QStringList { "JPY", "USD" }));
}

TEST_F(CurrencyDaoTest, SearchMatchesCodeOrNameInAnyCase)
{
    awaitTask(dao.saveAll({ currency("USD", "US Dollar", 0), currency("AUD", "Australian Dollar", 0),
        currency("BRL", "Real", 0), currency("XPC", "50% coin", 0) }));
    // AUD matches through "Australian" in its name.
    EXPECT_EQ(symbols(awaitTask(dao.search(QStringLiteral("us")))), (QStringList { "AUD", "USD" }));
    EXPECT_EQ(symbols(awaitTask(dao.search(QStringLiteral("brl")))), (QStringList { "BRL" }));
    // As a wildcard this would return all four currencies.
    EXPECT_EQ(symbols(awaitTask(dao.search(QStringLiteral("%")))), (QStringList { "XPC" }));
    EXPECT_EQ(symbols(awaitTask(dao.search(QStringLiteral("_")))), QStringList {});
}

} // namespace

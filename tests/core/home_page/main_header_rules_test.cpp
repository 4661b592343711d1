/*
 * Checks how a list of bills and a display mode become the texts of the home header, and how the
 * mode and the cover are chosen. Each preview takes its label from the period kind and its amounts
 * from the bills' totals, with the mode deciding which total is the large one. Number format and
 * currency sign come from the shared session settings, so tests switch these and build the preview
 * again. The mode itself is read from and written to the user's stored values.
 */
#include "common/records/bill.h"
#include "common/time/local_date.h"
#include "core/home_page/main_header_rules.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "support/scoped_time_zone.h"

namespace {

// Supplies bills and lists for the tests, and holds the time zone fixed so that local times fall
// in the intended month.
class MainHeaderRulesTest : public PresenterFixture {
protected:
    // The session context is one shared object, so a flag left on would change the amounts in
    // later tests. Both are reset before the base fixture takes down its part.
    void TearDown() override
    {
        SessionContext::instance().setMultiCurrency(false);
        SessionContext::instance().setThousandsEnabled(false);
        PresenterFixture::TearDown();
    }
    static Bill bill(qint64 id, int type, double money, qint64 time)
    {
        Bill b;
        b.id = id;
        b.type = type;
        b.money = money;
        b.time = time;
        b.status = 2;
        return b;
    }
    static HomePageDataList listOf(DateFilter filter, QList<Bill> bills)
    {
        return HomePageDataList(filter, bills);
    }
    // As a member it is in force before the test body runs and stays so until the fixture is
    // destroyed, after TearDown.
    ScopedTimeZone zone { kBerlinTz };
};

TEST_F(MainHeaderRulesTest, LabelsFollowThePeriodKind)
{
    const struct {
        DateFilter filter;
        MainHeaderRules::PeriodKind kind;
    } cases[] = {
        { DateFilter::create(2024, 3), MainHeaderRules::PeriodKind::Month },
        { DateFilter::newYearFilter(2024), MainHeaderRules::PeriodKind::Year },
        { DateFilter(), MainHeaderRules::PeriodKind::All },
    };
    for (const auto &c : cases)
        EXPECT_EQ(MainHeaderRules::periodKind(c.filter), c.kind) << c.filter.getKey().toStdString();
    // The keys differ even where the English texts agree: the Chinese ones do not.
    const HeaderPreview month = MainHeaderRules::preview(listOf(DateFilter::create(2024, 3), {}), 0);
    // Mode 0 puts spending on top, 1 income and 2 the balance; the period kind then picks the
    // wording for that total.
    EXPECT_EQ(month.top.label, S::month_spend());
    EXPECT_EQ(MainHeaderRules::preview(listOf(DateFilter::newYearFilter(2024), {}), 0).top.label,
        S::annual_spend());
    EXPECT_EQ(MainHeaderRules::preview(listOf(DateFilter(), {}), 1).top.label, S::all_default_income());
    EXPECT_EQ(MainHeaderRules::preview(listOf(DateFilter(), {}), 2).top.label, S::all_default_balance());
}

TEST_F(MainHeaderRulesTest, ModesChooseTheLargeTotalAndFormatEachAmount)
{
    const qint64 t = localSeconds(2024, 3, 5, 12);
    const HomePageDataList list = listOf(DateFilter::create(2024, 3),
        { bill(1, Bill::Spend, 1234.5, t), bill(2, Bill::Spend, 0.1, t), bill(3, Bill::Income, 0.2, t) });
    struct Case {
        // The two smaller totals are those the mode leaves over: income and balance for mode 0,
        // spending and balance for 1, income and spending for 2.
        int mode;
        const char *top, *first, *second;
    };
    // Spend 1234.60, income 0.20, balance -1234.40: a negative total shows
    // "-", a positive one no "+".
    const Case cases[] = {
        { 0, "1234.60", "0.20", "-1234.40" },
        { 1, "0.20", "1234.60", "-1234.40" },
        { 2, "-1234.40", "0.20", "1234.60" },
    };
    for (const Case &c : cases) {
        const HeaderPreview p = MainHeaderRules::preview(list, c.mode);
        EXPECT_EQ(p.top.amount, QString::fromLatin1(c.top)) << c.mode;
        EXPECT_EQ(p.first.amount, QString::fromLatin1(c.first)) << c.mode;
        EXPECT_EQ(p.second.amount, QString::fromLatin1(c.second)) << c.mode;
    }
    const HeaderPreview p = MainHeaderRules::preview(list, 2);
    // The bottom line holds just the two smaller totals, parted by two spaces, while the
    // accessibility label names all three, starting with the large one.
    EXPECT_EQ(p.bottomLine(), S::month_income() + ": 0.20  " + S::month_spend() + ": 1234.60");
    EXPECT_EQ(p.semanticsLabel(),
        S::a11y_home_header_image() + ": " + S::month_balance() + " -1234.40 " + S::month_income() + " 0.20 "
            + S::month_spend() + " 1234.60");

    // The setting is read when the preview is built, so the same list gives a new format without
    // being made again.
    SessionContext::instance().setThousandsEnabled(true);
    EXPECT_EQ(MainHeaderRules::preview(list, 0).top.amount, QStringLiteral("1,234.60"));
}

TEST_F(MainHeaderRulesTest, EmptyAndZeroBalanceShowNoSign)
{
    const qint64 t = localSeconds(2024, 3, 5, 12);
    const HomePageDataList even = listOf(
        DateFilter::create(2024, 3), { bill(1, Bill::Spend, 10.004, t), bill(2, Bill::Income, 10, t) });
    // The balance is 10 - 10.004 = -0.004. It rounds to zero, so the sign has to follow the
    // rounded amount or the header would show "-0.00".
    EXPECT_EQ(MainHeaderRules::preview(even, 2).top.amount, QStringLiteral("0.00"));
    const HomePageDataList none = listOf(DateFilter::create(2024, 3), {});
    EXPECT_EQ(MainHeaderRules::preview(none, 0).top.amount, QStringLiteral("0.00"));
}

TEST_F(MainHeaderRulesTest, PreviewModeCyclesAndIsStoredPerUser)
{
    // With nothing stored yet, the mode is 2, the balance.
    EXPECT_EQ(MainHeaderRules::readPreviewMode(), 2);
    int mode = MainHeaderRules::readPreviewMode();
    for (int want : { 0, 1, 2 }) {
        // Switching both returns the next mode and stores it, going from 2 round to 0, so a fresh
        // read has to agree with the returned value.
        mode = MainHeaderRules::switchPreviewMode(mode);
        EXPECT_EQ(mode, want);
        EXPECT_EQ(MainHeaderRules::readPreviewMode(), want);
    }
    // These are written straight to the store, past the switch function. Reading accepts 0 to 2
    // and falls back to 2 for the rest, so a stray value cannot select a missing mode.
    for (qint64 stored : { -1, 3, 99 }) {
        KV::saveUserInt(QString::fromLatin1(MainHeaderRules::kPreviewModeKey), stored);
        EXPECT_EQ(MainHeaderRules::readPreviewMode(), 2) << stored;
    }
}

TEST_F(MainHeaderRulesTest, CoverIsTheDefaultWhileSignedOutAndPlainCoversShowNoPicture)
{
    EXPECT_EQ(MainHeaderRules::coverOf(QStringLiteral("x.jpg")), QStringLiteral("x.jpg"));
    // An empty text and the two dash forms mean a cover without a picture.
    for (const char *plain : { "-", "--", "" })
        EXPECT_FALSE(MainHeaderRules::showsPicture(QString::fromLatin1(plain))) << plain;
    EXPECT_TRUE(MainHeaderRules::showsPicture(QStringLiteral("https://h/c.jpg")));
    // Clearing the account signs the user out; the same argument that was returned unchanged above
    // now gives the default cover.
    SessionContext::instance().setAccount(QString(), std::nullopt);
    EXPECT_EQ(MainHeaderRules::coverOf(QStringLiteral("x.jpg")), Book::DEFAULT_COVER());
}

TEST_F(MainHeaderRulesTest, MultiCurrencyPutsTheBaseSignOnEveryAmount)
{
    const HomePageDataList list
        = listOf(DateFilter::create(2024, 3), { bill(1, Bill::Spend, 5, localSeconds(2024, 3, 5, 12)) });
    const HeaderPreview plain = MainHeaderRules::preview(list, 0);
    EXPECT_EQ(plain.top.amount, QStringLiteral("5.00"));
    SessionContext::instance().setMultiCurrency(true);
    const HeaderPreview signedAmounts = MainHeaderRules::preview(list, 0);
    // Spending is 5, income 0 and the balance -5, so the zero amount must carry the sign as well.
    for (const QString &a :
        { signedAmounts.top.amount, signedAmounts.first.amount, signedAmounts.second.amount })
        EXPECT_FALSE(a.front().isDigit()) << a.toStdString();
}

} // namespace

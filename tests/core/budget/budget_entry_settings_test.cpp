/*
 * Checks where the budget entry's style and type come from for a book and how a switch stores
 * them. Values sit under per-book keys of the user, and an older on/off switch still decides the
 * style when the newer key is absent.
 */
#include "core/budget/budget_entry_settings.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "support/presenter_fixture.h"

namespace {

class BudgetEntrySettingsTest : public PresenterFixture { };

TEST_F(BudgetEntrySettingsTest, StoredValuesAndTheOlderSwitch)
{
    struct Case {
        const char *name;
        std::function<void()> arrange;
        BudgetEntrySettings expected;
    };
    // Each expected pair is the style, then the type; with nothing stored it is 1 and 0.
    const std::vector<Case> cases = {
        { "never touched", [] {}, { 1, 0 } },
        { "older switch off", [] { KV::saveUserBool(QStringLiteral("budget_main_entry_7"), false); },
            { 0, 0 } },
        { "older switch on", [] { KV::saveUserBool(QStringLiteral("budget_main_entry_7"), true); },
            { 1, 0 } },
        // The new keys win over the older switch.
        { "style key present",
            [] {
                KV::saveUserBool(QStringLiteral("budget_main_entry_7"), false);
                KV::saveUserInt(QStringLiteral("budget_entry_style_7"), 1);
                KV::saveUserInt(QStringLiteral("budget_entry_type_7"), 2);
            },
            { 1, 2 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so each starts with the three keys of book 7 removed.
        for (const char *k : { "budget_main_entry_7", "budget_entry_style_7", "budget_entry_type_7" })
            KV::removeUser(QString::fromLatin1(k));
        c.arrange();
        EXPECT_EQ(enableBudgetEntry(7), c.expected);
        EXPECT_EQ(enableBudgetEntry(8), (BudgetEntrySettings { 1, 0 })); // another book keeps its own
    }
}

TEST_F(BudgetEntrySettingsTest, HidingStoresAllThreeAndToastsOnlyWhenAsked)
{
    QStringList shown;
    setToastSink([&shown](const ToastRequest &r) { shown << r.text; });
    awaitTask(switchBudgetEntry(7, 0, 1, false));
    EXPECT_EQ(enableBudgetEntry(7), (BudgetEntrySettings { 0, 1 }));
    // The fallback passed here is the opposite of the expected value, so a missing key would fail
    // too.
    EXPECT_FALSE(KV::getUserBool(QStringLiteral("budget_main_entry_7"), true));
    EXPECT_TRUE(shown.isEmpty());

    // The toast argument is left out here and one toast appears; showing the entry again below
    // adds none.
    awaitTask(switchBudgetEntry(7, 0, 0));
    EXPECT_EQ(shown.size(), 1);
    awaitTask(switchBudgetEntry(7, 1, 2));
    EXPECT_EQ(enableBudgetEntry(7), (BudgetEntrySettings { 1, 2 }));
    EXPECT_TRUE(KV::getUserBool(QStringLiteral("budget_main_entry_7"), false));
    EXPECT_EQ(shown.size(), 1);
    // The sink refers to the local list shown, so it must not outlive the test.
    setToastSink({});

    // Signed out: hidden whatever is stored.
    signOutLocally();
    // The values 1 and 2 are still stored from the last switch.
    EXPECT_EQ(enableBudgetEntry(7), (BudgetEntrySettings { 0, 0 }));
}

} // namespace

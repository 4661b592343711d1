/*
 * Checks how a version log becomes a flat list of rows, and when the upgrade log may open by
 * itself. The row tests build logs by hand, pass them to buildChangeLogRows and compare a reduced
 * form of the result. The turn tests work on a key-value store in a temporary directory, because
 * taking a turn writes a mark that later calls read back. That store and the hold flag outlive a
 * single call, so a test points the store at its own path first and resets it at the end.
 */
#include "core/kv/kv.h"
#include "core/notice/change_log_rows.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Kind = ChangeLogRow::Kind;

// Reduces each row to its kind and one text, so an expected list stays readable. Group rows carry
// their group rather than a text of their own, hence toString(r.group) for them. Flags and urls
// are dropped here and need checks of their own.
QList<std::pair<Kind, QString>> shape(const QList<ChangeLogRow> &rows)
{
    QList<std::pair<Kind, QString>> out;
    for (const ChangeLogRow &r : rows)
        out.append({ r.kind, r.kind == Kind::group ? toString(r.group) : r.text });
    return out;
}

TEST(ChangeLogRows, GroupsInOrderAndEmptyOnesLeftOut)
{
    VersionLog onlyFixes;
    onlyFixes.description = QString();
    onlyFixes.bugFixes = { { QStringLiteral("crash"), {} }, { QStringLiteral("typo"), {} } };
    const auto fixes = buildChangeLogRows(onlyFixes);
    EXPECT_EQ(shape(fixes),
        (QList<std::pair<Kind, QString>> { { Kind::group, toString(ChangeLogGroup::fixlog) },
            { Kind::content, "crash" }, { Kind::content, "typo" } }));
    // The rows are the fix heading, "crash" and "typo", so the last flag belongs on index 2 and
    // not on index 1.
    EXPECT_TRUE(fixes.last().last);
    EXPECT_FALSE(fixes[1].last);

    VersionLog all;
    all.description = QStringLiteral("what's new");
    all.newFeatures = { { QStringLiteral("charts"), {} } };
    all.bugFixes = { { QStringLiteral("crash"), {} } };
    all.improvements = { { QStringLiteral("faster"), {} } };
    // Filled last but expected first among the groups: row order comes from the builder, not from
    // the order of assignment.
    all.articles = { { QStringLiteral("How to"), QStringLiteral("https://a/b"), {} } };
    const auto rows = buildChangeLogRows(all);
    EXPECT_EQ(shape(rows),
        (QList<std::pair<Kind, QString>> { { Kind::desc, "what's new" },
            { Kind::group, toString(ChangeLogGroup::article) }, { Kind::article, "How to" },
            { Kind::group, toString(ChangeLogGroup::newlog) }, { Kind::content, "charts" },
            { Kind::group, toString(ChangeLogGroup::improvedlog) }, { Kind::content, "faster" },
            { Kind::group, toString(ChangeLogGroup::fixlog) }, { Kind::content, "crash" } }));
    EXPECT_TRUE(rows.first().first);
    // Index 2 is the article, after the description and the article heading.
    EXPECT_EQ(rows[2].url, QStringLiteral("https://a/b"));

    // No log at all and a log with nothing in it both give no rows, not even an empty description
    // row.
    EXPECT_TRUE(buildChangeLogRows(std::nullopt).isEmpty());
    EXPECT_TRUE(buildChangeLogRows(VersionLog {}).isEmpty());
}

TEST(ChangeLogRows, LocaleTagNamesTheCountryOnlyWhenThereIsOne)
{
    EXPECT_EQ(changeLogLocaleTag(AppLocale::of(QStringLiteral("en"))), QStringLiteral("en"));
    EXPECT_EQ(changeLogLocaleTag(AppLocale::of(QStringLiteral("zh"), QStringLiteral("CN"))),
        QStringLiteral("zh_CN"));
    EXPECT_EQ(changeLogLocaleTag(AppLocale::of(QStringLiteral("zh"), QString())), QStringLiteral("zh"));
}

TEST(ChangeLogRows, UpgradeLogIsDueOncePerBuildAndOnlySignedIn)
{
    QTemporaryDir dir;
    KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
    EXPECT_EQ(upgradeLogShownKey(QStringLiteral("1600")), QStringLiteral("show_upgrade_log_1600"));
    // The refused signed-out call must not use up the turn, or the signed-in call for the same
    // build after it would fail.
    EXPECT_FALSE(takeUpgradeLogTurn(QStringLiteral("1600"), false));
    EXPECT_TRUE(takeUpgradeLogTurn(QStringLiteral("1600"), true));
    EXPECT_FALSE(takeUpgradeLogTurn(QStringLiteral("1600"), true));
    // The mark is kept per build, so 1600 being shown does not hold back 1601.
    EXPECT_TRUE(takeUpgradeLogTurn(QStringLiteral("1601"), true));
    // Marked on disk at once: a start after a kill does not show it again.
    KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
    EXPECT_FALSE(takeUpgradeLogTurn(QStringLiteral("1601"), true));
    KV::resetForTest();
}

TEST(ChangeLogRows, AStartThatOpensARouteLeavesTheLogForAPlainStart)
{
    QTemporaryDir dir;
    KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
    // A held start answers false without marking the build. Once the hold is lifted the same build
    // still gets its turn.
    holdUpgradeLogForThisStart(true);
    EXPECT_FALSE(takeUpgradeLogTurn(QStringLiteral("1600"), true));
    holdUpgradeLogForThisStart(false);
    EXPECT_TRUE(takeUpgradeLogTurn(QStringLiteral("1600"), true));
    KV::resetForTest();
}

TEST(ChangeLogRows, OnlyALogWithChangesOrArticlesOpensByItself)
{
    // A description alone yields rows but no entries, so changeLogHasEntries has to look at row
    // kinds and not at whether the list is empty.
    VersionLog titleOnly;
    titleOnly.description = QStringLiteral("4.5.7");
    EXPECT_FALSE(changeLogHasEntries(buildChangeLogRows(titleOnly)));
    EXPECT_FALSE(changeLogHasEntries(buildChangeLogRows(std::nullopt)));
    VersionLog fixes = titleOnly;
    fixes.bugFixes = { { QStringLiteral("crash"), {} } };
    EXPECT_TRUE(changeLogHasEntries(buildChangeLogRows(fixes)));
    VersionLog article = titleOnly;
    article.articles = { { QStringLiteral("How to"), QStringLiteral("https://a/b"), {} } };
    EXPECT_TRUE(changeLogHasEntries(buildChangeLogRows(article)));
}

} // namespace

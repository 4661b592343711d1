/*
 * Checks how the changelog is read from JSON into a VersionLog with a description, lists of
 * changes and articles. Two tests read the packaged log; the others write a small log to a
 * temporary file and direct the service to it through setAssetPathForTest(). The language tag then
 * selects one entry list per section, platform rules filter it, and a log that cannot be used
 * comes back as an empty optional.
 */
#include "utils/changelog_service.h"

#include "support/await.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class ChangelogServiceTest : public ::testing::Test {
protected:
    // The path is set on the service class, not on an object, so it would otherwise carry over
    // into the tests that read the packaged log.
    void TearDown() override { ChangelogService::setAssetPathForTest(QString()); }
    // Writes the JSON to the temporary directory, makes it the service's log and waits for the
    // result. Truncate matters because a test may call this twice with the same file: a shorter
    // second log would otherwise keep the tail of the first.
    std::optional<VersionLog> load(const char *json, const char *tag = "zh_CN")
    {
        const QString path = dir.filePath(QStringLiteral("log.json"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(json);
        // Closing flushes the buffered text, so the service reads the complete file.
        f.close();
        ChangelogService::setAssetPathForTest(path);
        return awaitTask(ChangelogService::getVersionLog(QString::fromLatin1(tag)));
    }
    QTemporaryDir dir;
};
} // namespace

TEST_F(ChangelogServiceTest, PackagedLogReadsForEveryInterfaceLanguage)
{
    for (const char *tag : { "zh_CN", "zh_TW", "en", "fr" }) {
        const auto log = awaitTask(ChangelogService::getVersionLog(QString::fromLatin1(tag)));
        ASSERT_TRUE(log.has_value()) << tag;
        EXPECT_TRUE(log->description.has_value()) << tag;
    }
}

// The interface's faces are Chinese ones, which draw curly quotes full
// width: in English they stood apart from their words like spaces.
TEST_F(ChangelogServiceTest, PackagedEnglishLogQuotesWithStraightMarks)
{
    const auto log = awaitTask(ChangelogService::getVersionLog(QStringLiteral("en")));
    ASSERT_TRUE(log.has_value());
    QStringList texts { log->description.value_or(QString()) };
    // Pointers let one loop visit the three lists without copying them.
    for (const QList<ChangelogItem> *items : { &log->newFeatures, &log->bugFixes, &log->improvements })
        for (const ChangelogItem &i : *items)
            texts << i.content;
    for (const ArticleInfo &a : log->articles)
        texts << a.title;
    for (const QString &t : texts)
        EXPECT_FALSE(t.contains(QRegularExpression(QStringLiteral("[\\x{2018}\\x{2019}\\x{201C}\\x{201D}]"))))
            << t.toStdString();
}

// Simplified Chinese does not serve a zh_TW reader: with zh_CN and en present, English is taken.
// With neither zh_TW nor en, the first key is used, here "ja", which comes before "ko" both as
// written and in sorted order.
TEST_F(ChangelogServiceTest, LocaleFallsBackToEnglishThenToTheFirstKey)
{
    const auto log = load(R"({"description": {"zh_CN": ["中"], "en": ["E"]},
                              "newFeatures": {"zh_CN": ["新"], "en": ["New"]}})",
        "zh_TW");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->description, QStringLiteral("E"));
    ASSERT_EQ(log->newFeatures.size(), 1);
    EXPECT_EQ(log->newFeatures[0].content, QStringLiteral("New"));

    const auto first = load(R"({"description": {"ja": ["J"], "ko": ["K"]}})", "zh_TW");
    EXPECT_EQ(first->description, QStringLiteral("J"));
}

// Without a platforms list, or with an empty one, an entry is meant for all. The names are
// compared by exact case, so "Windows" does not match, and the bare number 12 is left out. For the
// description a matching platform entry beats the plain text: B wins for windows, but A stays when
// B is for android.
TEST_F(ChangelogServiceTest, PlatformSpecificEntriesAreChosenForWindows)
{
    const auto win = load(R"({"description": {"zh_CN": ["A", {"content": "B", "platforms": ["windows"]}]},
        "bugFixes": {"zh_CN": ["plain", {"content": "w", "platforms": ["windows", "mac"]},
                                {"content": "W", "platforms": ["Windows"]}, {"content": "all", "platforms": []},
                                {"content": "none"}, 12]},
        "articles": {"zh_CN": [{"title": "t", "url": "u"}, {"title": "t2", "url": "u2", "platforms": ["android"]}]}})");
    ASSERT_TRUE(win);
    EXPECT_EQ(win->description, QStringLiteral("B"));
    QStringList fixes;
    for (const auto &i : win->bugFixes)
        fixes << i.content;
    EXPECT_EQ(fixes, (QStringList { "plain", "w", "all", "none" }));
    ASSERT_EQ(win->articles.size(), 1);
    EXPECT_EQ(win->articles[0].url, QStringLiteral("u"));
    // A section that is absent from the JSON gives an empty list and does not make the log fail.
    EXPECT_TRUE(win->improvements.isEmpty());

    const auto other
        = load(R"({"description": {"zh_CN": ["A", {"content": "B", "platforms": ["android"]}]}})");
    EXPECT_EQ(other->description, QStringLiteral("A"));
}

// One article that is plain text or lacks its url, or one change whose content is a number, makes
// the whole log unavailable. That is stricter than for a stray number in a list of changes, which
// is only skipped.
TEST_F(ChangelogServiceTest, MalformedLogsAreUnavailable)
{
    EXPECT_FALSE(load(R"({"articles": {"zh_CN": ["just text"]}})"));
    EXPECT_FALSE(load(R"({"articles": {"zh_CN": [{"title": "no url"}]}})"));
    EXPECT_FALSE(load(R"({"newFeatures": {"zh_CN": [{"content": 5}]}})"));
    EXPECT_FALSE(load("not json"));
    ChangelogService::setAssetPathForTest(dir.filePath(QStringLiteral("missing.json")));
    EXPECT_FALSE(awaitTask(ChangelogService::getVersionLog(QStringLiteral("en"))));
    EXPECT_EQ(toString(ChangeLogGroup::improvedlog), QStringLiteral("ChangeLogGroup.improvedlog"));
}

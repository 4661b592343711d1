#include "core/goto/goto_handler.h"

#include "common/deploy/deploy_settings.h"
#include "core/l10n/app_locale.h"
#include "generated/l10n/s/not.h"
#include "generated/l10n/s_base.h"
#include "support/await.h"

#include <gtest/gtest.h>

namespace {
class RecordingActions : public GotoActions {
public:
    QCoro::Task<> openPage(GotoTarget target) override
    {
        pages.append(target);
        co_return;
    }
    QCoro::Task<bool> openUrl(QString url, bool beautyUrl) override
    {
        urls.append({ url, beautyUrl });
        co_return browserResult;
    }
    void toast(QString text) override { toasts.append(text); }

    QList<GotoTarget> pages;
    QList<QPair<QString, bool>> urls;
    QStringList toasts;
    bool browserResult = true;
};

class GotoHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeploySettings::overrideForTest(QStringLiteral("maker_web_site"), QStringLiteral("https://web.test"));
        DeploySettings::overrideForTest(QStringLiteral("help_site_url"), QStringLiteral("https://help.test"));
        DeploySettings::overrideForTest(QStringLiteral("goto_link_host"), QStringLiteral("links.test"));
    }
    void TearDown() override { DeploySettings::resetForTest(); }
    bool open(const QString &link, std::optional<QString> title = std::nullopt)
    {
        return awaitTask(GotoHandler::openGoto(actions, link, title));
    }
    std::shared_ptr<RecordingActions> actions = std::make_shared<RecordingActions>();
};

QVariantMap m(std::initializer_list<std::pair<QString, QVariant>> items)
{
    QVariantMap map;
    for (const auto &[k, v] : items)
        map.insert(k, v);
    return map;
}
} // namespace

TEST_F(GotoHandlerTest, OwnLinksOpenTheirPages)
{
    struct Case {
        const char *link;
        bool result;
        std::optional<GotoTarget> page;
    };
    const QVariantMap noFilter = m({ { "filter", "none" } });
    const Case cases[] = {
        { "dvgoto://any.host/open_budget", true, GotoTarget { Routes::kBudgetManage, {} } },
        { "dvgoto://x/auto_record", true, GotoTarget { Routes::kAutoRecordSettings, {} } },
        { "dvgoto://x/open_stat", true, GotoTarget { Routes::kBillStat, noFilter } },
        { "dvgoto://x/open_stat?year=2024", true,
            GotoTarget { Routes::kBillStat, m({ { "filter", "year" }, { "year", 2024 } }) } },
        { "dvgoto://x/open_stat?year=2024&month=2", true,
            GotoTarget {
                Routes::kBillStat, m({ { "filter", "month" }, { "year", 2024 }, { "month", 2 } }) } },
        { "dvgoto://x/open_stat?year=abc&month=2", true, GotoTarget { Routes::kBillStat, noFilter } },
        { "dvgoto://x/open_stat?year=2024.5", true, GotoTarget { Routes::kBillStat, noFilter } },
        { "dvgoto://x/open_stat?year=0&month=3", true, GotoTarget { Routes::kBillStat, noFilter } },
        { "dvgoto://x/open_import", true, GotoTarget { Routes::kImport, {} } },
        { "dvgoto://x/open_export", true, GotoTarget { Routes::kExport, {} } },
        { "dvgoto://x/open_lab", true, GotoTarget { Routes::kLabs, {} } },
        { "dvgoto://x/open_clear", true, GotoTarget { Routes::kClearBook, {} } },
        { "dvgoto://x/open_setting", true, GotoTarget { Routes::kSettings, {} } },
        { "dvgoto://x/open_currency", true, GotoTarget { Routes::kCurrencyManage, {} } },
        { "dvgoto://x/open_book", true, GotoTarget { Routes::kBookList, {} } },
        { "dvgoto://x/open_repeat", true, GotoTarget { Routes::kRepeatTaskTab, m({ { "tab", 0 } }) } },
        { "dvgoto://x/open_calendar", true, GotoTarget { Routes::kCalendarHub, {} } },
        { "dvgoto://x/webview?url=https%3A%2F%2Fh.test%2Fa&title=Help", true,
            GotoTarget { Routes::kWebView,
                m({ { "baseUrl", "https://web.test" }, { "title", "Help" }, { "url", "https://h.test/a" },
                    { "innerWebView", true } }) } },
        { "dvgoto://x/webview?title=Help", true, std::nullopt },
        { "dvgoto://x/feedback/detail?id=17", true,
            GotoTarget { Routes::kFeedbackDetail, m({ { "id", "17" } }) } },
        { "dvgoto://x/feedback?id=18", true, GotoTarget { Routes::kFeedbackDetail, m({ { "id", "18" } }) } },
        { "dvgoto://x/feedback?id=", false, std::nullopt },
        { "dvgoto://x/feedback/new", true, GotoTarget { Routes::kFeedbackSubmit, {} } },
        { "dvgoto://x/feedback/home", true, GotoTarget { Routes::kFeedbackEntry, {} } },
        { "dvgoto://x/appstore_score", false, std::nullopt },
    };
    for (const Case &c : cases) {
        actions = std::make_shared<RecordingActions>();
        SCOPED_TRACE(c.link);
        EXPECT_EQ(open(QString::fromLatin1(c.link)), c.result);
        if (c.page) {
            ASSERT_EQ(actions->pages.size(), 1);
            EXPECT_EQ(actions->pages[0].page, c.page->page);
            EXPECT_EQ(actions->pages[0].params, c.page->params);
        } else {
            EXPECT_TRUE(actions->pages.isEmpty());
        }
        EXPECT_TRUE(actions->toasts.isEmpty());
        EXPECT_TRUE(actions->urls.isEmpty());
    }
}

// The statistics link names a year of 1970 to 9999 and a month of 1 to 12;
// anything beyond is refused with the link's error message and opens nothing.
TEST_F(GotoHandlerTest, StatisticsLinksOutsideTheCalendarAreRefused)
{
    const struct {
        const char *link;
        std::optional<QVariantMap> params; // none: refused
    } cases[] = {
        { "dvgoto://x/open_stat?year=2147483647", std::nullopt },
        { "dvgoto://x/open_stat?year=2147483648", std::nullopt },
        { "dvgoto://x/open_stat?year=99999999999999", std::nullopt },
        { "dvgoto://x/open_stat?year=999999999", std::nullopt },
        { "dvgoto://x/open_stat?year=10000", std::nullopt },
        { "dvgoto://x/open_stat?year=1969", std::nullopt },
        { "dvgoto://x/open_stat?year=1", std::nullopt },
        { "dvgoto://x/open_stat?year=2024&month=13", std::nullopt },
        { "dvgoto://x/open_stat?year=2024&month=-1", std::nullopt },
        { "dvgoto://x/open_stat?year=2024&month=2147483647", std::nullopt },
        { "dvgoto://x/open_stat?year=1970", m({ { "filter", "year" }, { "year", 1970 } }) },
        { "dvgoto://x/open_stat?year=9999&month=12",
            m({ { "filter", "month" }, { "year", 9999 }, { "month", 12 } }) },
        { "dvgoto://x/open_stat?year=2024&month=1",
            m({ { "filter", "month" }, { "year", 2024 }, { "month", 1 } }) },
    };
    for (const auto &c : cases) {
        actions = std::make_shared<RecordingActions>();
        SCOPED_TRACE(c.link);
        const QString link = QString::fromLatin1(c.link);
        EXPECT_EQ(open(link), c.params.has_value());
        if (c.params) {
            ASSERT_EQ(actions->pages.size(), 1);
            EXPECT_EQ(actions->pages[0].params, *c.params);
            EXPECT_TRUE(actions->toasts.isEmpty());
        } else {
            EXPECT_TRUE(actions->pages.isEmpty());
            EXPECT_EQ(actions->toasts, QStringList { S::not_support() + QStringLiteral(", goto=") + link });
        }
    }
}

TEST_F(GotoHandlerTest, UnknownPathsAskForAnUpgrade)
{
    for (const char *link : { "dvgoto://x/Open_Budget", "dvgoto://x/open_budget/", "dvgoto://x/" }) {
        actions = std::make_shared<RecordingActions>();
        EXPECT_FALSE(open(QString::fromLatin1(link))) << link;
        EXPECT_EQ(actions->toasts,
            QStringList {
                QStringLiteral("Please upgrade to the latest version:") + QString::fromLatin1(link) });
    }
}

TEST_F(GotoHandlerTest, BrowserLinksAndTheirResults)
{
    actions->browserResult = false;
    EXPECT_FALSE(open(QStringLiteral("https://h.test/page")));
    EXPECT_FALSE(open(QStringLiteral("dvgoto://x/open_appstore")));
    EXPECT_FALSE(open(QStringLiteral("dvgoto://x/syswebview?url=http%3A%2F%2Fh.test%2Fb")));
    EXPECT_TRUE(open(QStringLiteral("dvgoto://x/syswebview"))) << "nothing to open counts as handled";
    const QList<QPair<QString, bool>> expected {
        { QStringLiteral("https://h.test/page"), false },
        { QStringLiteral("https://help.test/change-log/change_log_pc.html"), false },
        { QStringLiteral("http://h.test/b"), false },
    };
    EXPECT_EQ(actions->urls, expected);

    EXPECT_TRUE(open(QStringLiteral("https://h.test/page?innerwebview=1"), QStringLiteral("T")));
    ASSERT_EQ(actions->pages.size(), 1);
    EXPECT_EQ(actions->pages[0].params,
        m({ { "baseUrl", "https://web.test" }, { "title", "T" },
            { "url", "https://h.test/page?innerwebview=1" }, { "innerWebView", true } }));
}

TEST_F(GotoHandlerTest, OnlyWebAndOwnSchemesAreEverOpened)
{
    const char *refused[] = { "file:///etc/passwd", "javascript:alert(1)", "ms-settings:privacy",
        "mailto:a@b.test", "dvgoto://x/syswebview?url=file%3A%2F%2F%2Fetc%2Fpasswd",
        "dvgoto://x/webview?url=javascript%3Aalert(1)" };
    for (const char *link : refused) {
        EXPECT_FALSE(open(QString::fromLatin1(link))) << link;
    }
    EXPECT_TRUE(actions->urls.isEmpty());
    EXPECT_TRUE(actions->pages.isEmpty());
}

TEST_F(GotoHandlerTest, MissingAndMalformedLinks)
{
    EXPECT_FALSE(awaitTask(GotoHandler::openGoto(actions, std::nullopt)));
    EXPECT_EQ(actions->toasts, QStringList { QStringLiteral("Not Supported, goto=null") });

    // The texts are the catalogue's, in the interface language.
    S::load(AppLocale::of(QStringLiteral("zh"), QStringLiteral("CN")));
    actions->toasts.clear();
    EXPECT_FALSE(awaitTask(GotoHandler::openGoto(actions, std::nullopt)));
    EXPECT_FALSE(open(QStringLiteral("dvgoto://x/nowhere")));
    S::load(AppLocale::of(QStringLiteral("en")));
    EXPECT_EQ(actions->toasts,
        (QStringList {
            QStringLiteral("暂不支持, goto=null"), QStringLiteral("请升级到最新版本:dvgoto://x/nowhere") }));
    EXPECT_THROW(open(QStringLiteral("http://[::1")), GotoParseError);
}

TEST_F(GotoHandlerTest, BuildGotoWritesTheQuery)
{
    EXPECT_EQ(GotoHandler::buildGoto(QStringLiteral("open_stat"), m({ { "year", 2024 } })),
        QStringLiteral("dvgoto://links.test/open_stat?year=2024"));
    EXPECT_EQ(GotoHandler::buildGoto(QStringLiteral("feedback/home")),
        QStringLiteral("dvgoto://links.test/feedback/home"));
    EXPECT_EQ(GotoHandler::buildGoto(QStringLiteral("webview"),
                  m({ { "flag", QVariant() }, { "tags", QVariantList { 1, "a b" } },
                      { "url", "https://h.test/?q=1&r" } })),
        QStringLiteral(
            "dvgoto://links.test/webview?flag&tags=1&tags=a+b&url=https%3A%2F%2Fh.test%2F%3Fq%3D1%26r"));

    // What buildGoto writes, openGoto reads back.
    const QString link = GotoHandler::buildGoto(QStringLiteral("feedback/detail"), m({ { "id", "a&b c" } }));
    EXPECT_TRUE(open(link));
    EXPECT_EQ(actions->pages.last().params, m({ { "id", "a&b c" } }));
}

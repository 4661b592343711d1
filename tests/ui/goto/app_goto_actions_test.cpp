/*
 * Follows a link from AppGotoActions to its effect: a page pushed on the main navigator, an
 * address handed to the URL launcher, or a refusal, with or without a toast. The fixture puts its
 * own navigator, toast sink and launcher in place, so the tests read effects from nav, toasts and
 * launched, and no browser starts. The last test also goes through NamedRoutes directly, to define
 * a route and to wait for its result.
 */
#include "core/functions.h"
#include "core/goto/goto_handler.h"
#include "generated/l10n/s/goto.h"
#include "generated/l10n/s/not.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/route.h"
#include "ui/v2/kit_fixture.h"
#include "utils/package_util.h"

#include <QLabel>

namespace {
class AppGotoActionsTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        Navigator::setMain(nav);
        setToastSink([this](const ToastRequest &r) { toasts << r.text; });
        // Returning true reports the launch as done, which lets open() succeed for web links.
        setUrlLauncher([this](const QUrl &u) {
            launched << u.toString();
            return true;
        });
    }
    void TearDown() override
    {
        // Both callbacks capture this fixture and are installed globally, so they have to be
        // cleared before it is destroyed.
        setUrlLauncher(nullptr);
        setToastSink(nullptr);
        Navigator::setMain(nullptr);
        KitFixture::TearDown();
    }
    // Runs the coroutine to its end; the result tells whether the link was handled.
    bool open(const QString &link) { return awaitTask(AppGotoActions::open(link)); }

    QStringList toasts;
    QStringList launched;
};
} // namespace

// Pages of features this build does not have yet open as a named route
// that says so, and close again.
TEST_F(AppGotoActionsTest, AppLinksPushTheirPageOnTheMainNavigator)
{
    // One link with a bare path, one with a query and one with a nested path, each with the route
    // name it must lead to.
    struct Case {
        const char *link;
        const char *route;
    } cases[] = {
        { "dvgoto://links.test/open_budget", "BudgetManagePage" },
        { "dvgoto://links.test/open_stat?year=2024", "BillStatPage" },
        { "dvgoto://links.test/feedback/detail?id=9", "FeedbackDetailPage" },
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(open(QString::fromLatin1(c.link))) << c.link;
        // Depth 1 is the page the navigator starts with, so 2 means exactly one page was pushed.
        ASSERT_EQ(nav->depth(), 2) << c.link;
        EXPECT_EQ(nav->top()->name(), c.route);
        auto *text = find<QLabel>("page_not_available_text");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), S::not_support());
        // Closing has to bring the depth back to 1, or the next case would find 3 instead of 2.
        tap(find("page_not_available_close"));
        pumpEvents(5);
        EXPECT_EQ(nav->depth(), 1) << c.link;
    }
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_TRUE(launched.isEmpty());
}

TEST_F(AppGotoActionsTest, WebLinksUnknownPathsAndMissingLinks)
{
    EXPECT_TRUE(open(QStringLiteral("https://help.test/faq")));
    // The in-app web page is the system browser here, with the client's web parameters.
    EXPECT_TRUE(open(QStringLiteral("https://help.test/faq?innerwebview=1")));
    // The exact list proves one launch per link: the plain address unchanged, the innerwebview one
    // as beautyWebUrl() rewrites it. Neither pushes a page.
    EXPECT_EQ(launched,
        (QStringList { QStringLiteral("https://help.test/faq"),
            PackageUtils::beautyWebUrl(QStringLiteral("https://help.test/faq?innerwebview=1")) }));
    EXPECT_EQ(nav->depth(), 1);

    EXPECT_FALSE(open(QStringLiteral("dvgoto://links.test/nowhere")));
    EXPECT_FALSE(awaitTask(GotoHandler::openGoto(std::make_shared<AppGotoActions>(), std::nullopt)));
    // The IPv6 bracket is never closed, so the address cannot be parsed. It adds no toast: the
    // list below holds just the unknown path and the absent link.
    EXPECT_FALSE(open(QStringLiteral("http://[::1"))) << "not a link: logged, nothing opened";
    EXPECT_EQ(toasts,
        (QStringList { S::goto_not_supported() + QStringLiteral(":dvgoto://links.test/nowhere"),
            S::not_support() + QStringLiteral(", goto=null") }));
}

// A defined route replaces the not-available page: a link opens it with its
// parameters, and a caller can wait for the value it closes with.
TEST_F(AppGotoActionsTest, DefinedRoutesOpenByNameWithTheirArguments)
{
    QVariantMap seen;
    // The builder runs when the route is opened, not when it is defined, so `seen` shows the
    // arguments of the latest opening.
    NamedRoutes::define(Routes::kBillStat, [&seen](const QVariantMap &args) {
        seen = args;
        auto *page = new QLabel(QStringLiteral("stat"));
        page->setObjectName(QStringLiteral("stat_page"));
        return pageRoute(Routes::kBillStat, page);
    });
    EXPECT_TRUE(open(QStringLiteral("dvgoto://links.test/open_stat?year=2024")));
    ASSERT_EQ(nav->depth(), 2);
    EXPECT_EQ(nav->top()->name(), Routes::kBillStat);
    EXPECT_NE(find<QLabel>("stat_page"), nullptr);
    EXPECT_EQ(find<QLabel>("page_not_available_text"), nullptr);
    // toInt() reads the year whether it comes as text or, as in the push further down, as a
    // number.
    EXPECT_EQ(seen.value(QStringLiteral("year")).toInt(), 2024);
    nav->pop();
    pumpEvents(5);

    // The task finishes only when the route closes with a value, so the pop must come before the
    // await; the other way round the test would wait for a page nobody closes.
    auto result = NamedRoutes::pushForResult(Routes::kBillStat, { { QStringLiteral("year"), 2025 } });
    pumpEvents(2);
    EXPECT_EQ(seen.value(QStringLiteral("year")).toInt(), 2025);
    nav->pop(QStringLiteral("picked"));
    EXPECT_EQ(awaitTask(std::move(result)).toString(), QStringLiteral("picked"));

    // Undefined names still open the page that says so.
    Route *missing = NamedRoutes::push(RouteName { "NoSuchPage" });
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->name(), QStringLiteral("NoSuchPage"));
    EXPECT_NE(find<QLabel>("page_not_available_text"), nullptr);
}

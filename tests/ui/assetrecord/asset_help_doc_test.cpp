// The help buttons of the account and asset-record pages: each opens its
// document in the in-app web page, or says there is none to open.
#include "ui/asset/debtloan/debt_loan_home_page.h"
#include "ui/asset/group/asset_group_page.h"
#include "ui/asset/preview/hide_asset_page.h"
#include "ui/assetrecord/asset_help_doc.h"
#include "ui/assetrecord/asset_trend_page.h"

#include "bean/asset.h"
#include "common/deploy/deploy_settings.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "ui/asset/asset_page_fixture.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks which web address and title the help buttons hand to the in-app web page. The set-up
// makes the test's navigator the main one and puts a recording route in place of the web view, so
// opening a document adds its arguments to a list instead of loading a page. Tests set the deploy
// settings, click or call the help code, then read that list. The navigator and the settings are
// shared beyond one test, so tear-down resets both.
class AssetHelpDocTest : public AssetPageFixture {
protected:
    // The base set-up comes first, because nav is handed on right after it.
    void SetUp() override
    {
        AssetPageFixture::SetUp();
        Navigator::setMain(nav);
        // The route keeps the arguments and returns a blank widget, so no real web page is needed.
        // The push still takes place, and the test has to pop it.
        NamedRoutes::define(Routes::kWebView, [this](const QVariantMap &args) {
            opened << args;
            return pageRoute(Routes::kWebView, new QWidget);
        });
        DeploySettings::overrideForTest(
            QStringLiteral("help_site_url"), QStringLiteral("https://docs.example.test"));
    }
    // The main navigator is cleared before the base tear-down, so it does not go on pointing at
    // this test's nav.
    void TearDown() override
    {
        Navigator::setMain(nullptr);
        DeploySettings::resetForTest();
        AssetPageFixture::TearDown();
    }
    // One entry per opened document. Tests clear it before a click, so that a size of 1 means this
    // click opened exactly one.
    QList<QVariantMap> opened;
};

TEST_F(AssetHelpDocTest, EachPagesHelpButtonOpensItsDocumentInTheApp)
{
    // The group and hidden-account guides have settings of their own that hold a whole address.
    // The other two documents are a path joined to help_site_url.
    DeploySettings::overrideForTest(QString::fromLatin1(AssetHelpDoc::kGroupGuideSetting),
        QStringLiteral("https://docs.example.test/groups.html"));
    DeploySettings::overrideForTest(QString::fromLatin1(AssetHelpDoc::kHiddenGuideSetting),
        QStringLiteral("https://docs.example.test/hidden.html"));
    struct Case {
        const char *button;
        // A factory rather than a finished widget, so a page is built when its turn comes and then
        // goes to the navigator.
        std::function<QWidget *()> page;
        QString url;
        QString title;
    };
    const Case cases[] = {
        { "asset_trend_help", [] { return new AssetTrendPage(nullptr, false); },
            QStringLiteral("https://docs.example.test/assetrecord/balance_sheet.html?innerwebview=1"),
            S::asset_line_see_rules() },
        { "debt_loan_help", [] { return new DebtLoanHomePage(Asset::stypeDebt, 0, false); },
            QStringLiteral("https://docs.example.test/zhaiwu.html?innerwebview=1"), S::title_user_guide() },
        { "asset_group_help", [] { return new AssetGroupPage(false); },
            QStringLiteral("https://docs.example.test/groups.html?innerwebview=1"), S::asset_group_manage() },
    };
    // The expected addresses end in innerwebview=1, which the settings do not contain: it is added
    // on the way to the web page.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        opened.clear();
        QWidget *page = c.page();
        nav->pushPage(page, QStringLiteral("page"));
        pumpEvents(3);
        auto *button = page->findChild<QWidget *>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisibleTo(page));
        QTest::mouseClick(button, Qt::LeftButton);
        pumpUntil([this] { return !opened.isEmpty(); }, 3000);
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].value(QStringLiteral("url")).toString(), c.url);
        EXPECT_EQ(opened[0].value(QStringLiteral("title")).toString(), c.title);
        EXPECT_TRUE(opened[0].value(QStringLiteral("innerWebView")).toBool());
        // Two pops, as two pages were pushed: the web view goes first, then the page under test,
        // leaving the navigator clear for the next case.
        nav->pop();
        nav->pop();
        pumpEvents(3);
    }
    // With 1 as its second argument the page lists finished debts and does not create the button
    // at all. The hidden-account page below differs: its button exists but is not visible.
    EXPECT_EQ(
        DebtLoanHomePage(Asset::stypeDebt, 1, false).findChild<QWidget *>(QStringLiteral("debt_loan_help")),
        nullptr)
        << "the finished list has no help";
    auto *hidden = new HideAssetListPage(false);
    nav->pushPage(hidden, QStringLiteral("page"));
    // No account was stored, so the refresh finds no rows and the empty state takes over.
    awaitTask(hidden->_doRefresh(false));
    pumpEvents(3);
    EXPECT_FALSE(hidden->findChild<QWidget *>(QStringLiteral("hide_asset_help"))->isVisibleTo(hidden))
        << "no help button without rows";
    // The empty state's help line opens the same guide.
    auto *empty = hidden->findChild<QWidget *>(QStringLiteral("hide_asset_empty"));
    ASSERT_NE(empty, nullptr);
    ASSERT_TRUE(empty->isVisibleTo(hidden));
    // The last case of the loop left its entry behind, which would end the wait below at once.
    opened.clear();
    QTest::mouseClick(hidden->findChild<QWidget *>(QStringLiteral("hide_asset_guide")), Qt::LeftButton);
    pumpUntil([this] { return !opened.isEmpty(); }, 3000);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].value(QStringLiteral("url")).toString(),
        QStringLiteral("https://docs.example.test/hidden.html?innerwebview=1"));
    EXPECT_EQ(opened[0].value(QStringLiteral("title")).toString(), S::asset_title_hide());
}

TEST_F(AssetHelpDocTest, WithoutAnAddressNothingOpensAndTheTapIsAnswered)
{
    struct Case {
        const char *setting;
        QString value;
        std::optional<QString> url;
    };
    // A setting of spaces counts as no address, and the two trailing slashes are cut so that the
    // path is joined with a single one. pathUrl returns the plain address, without the
    // innerwebview parameter.
    const Case cases[] = {
        { "help_site_url", QString(), std::nullopt },
        { "help_site_url", QStringLiteral("  "), std::nullopt },
        { "help_site_url", QStringLiteral("https://docs.example.test//"),
            QStringLiteral("https://docs.example.test/zhaiwu.html") },
    };
    for (const Case &c : cases) {
        DeploySettings::overrideForTest(QString::fromLatin1(c.setting), c.value);
        EXPECT_EQ(AssetHelpDoc::pathUrl(QString::fromLatin1(AssetHelpDoc::kDebtGuidePath)), c.url)
            << c.value.toStdString();
    }
    DeploySettings::overrideForTest(QString::fromLatin1(AssetHelpDoc::kGroupGuideSetting), QString());
    EXPECT_EQ(AssetHelpDoc::settingUrl(QString::fromLatin1(AssetHelpDoc::kGroupGuideSetting)), std::nullopt);
    // Without an address, open returns false and pushes no route. The events are pumped before the
    // list is checked, so that a late push would show up.
    EXPECT_FALSE(AssetHelpDoc::open(std::nullopt, S::title_help()));
    pumpEvents(5);
    EXPECT_TRUE(opened.isEmpty());
    // A parameter already present is overwritten in place: innerwebview=0 becomes 1, it is not
    // added a second time, and x=1 is kept.
    EXPECT_EQ(AssetHelpDoc::inAppLink(QStringLiteral("https://docs.example.test/a.html?x=1&innerwebview=0")),
        QStringLiteral("https://docs.example.test/a.html?x=1&innerwebview=1"));
}

} // namespace

/*
 * Exercises the notice row, the page guide, the change log sheet and the sequence of notices that
 * showConfigNotices runs. Much of the behaviour depends on state outside the widgets: the
 * signed-in user, the key-value store and the path of the change log. The fixture therefore gives
 * each test its own store file and resets the shared services afterwards. Tests of the log write
 * their JSON before opening the sheet, and the last test makes three calls in a row, each relying
 * on what the one before left behind.
 */
#include "account/account_manager.h"
#include "core/kv/kv.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "support/notice_options.h"
#include "ui/v2/kit_fixture.h"
#include "ui/widget/notice/dv_page_guide_widget.h"
#include "ui/widget/notice/notice_widget.h"
#include "ui/widget/notice/upgrade_info_dialog.h"

#include <QAccessible>
#include <QLabel>
#include <QTemporaryDir>

namespace {

class NoticeWidgetsTest : public KitFixture {
protected:
    // The store file lies in a temporary directory that is new for each test, so a guide closed or
    // a log shown in one test can't affect another.
    void SetUp() override
    {
        KitFixture::SetUp();
        KV::resetForTest(dir.filePath("kv.json"));
        AccountManager::resetForTest();
    }
    // Widgets go first with the base class, then the services are reset. The directory still
    // exists at this point, as members are destroyed only after TearDown.
    void TearDown() override
    {
        KitFixture::TearDown();
        ChangelogService::setAssetPathForTest(QString());
        AccountManager::resetForTest();
        SessionContext::instance().setAccount(QString(), std::nullopt);
        KV::resetForTest();
    }
    // The file is closed before its path is handed over, so the whole text is on disk when the
    // service reads it. A second call overwrites the first log.
    void writeLog(const char *json)
    {
        const QString path = dir.filePath("logs.json");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
        f.close();
        ChangelogService::setAssetPathForTest(path);
    }
    void useUser(const QString &id) { SessionContext::instance().setAccount(id, QStringLiteral("tok")); }
    QTemporaryDir dir;
};

TEST_F(NoticeWidgetsTest, NoticeIsAButtonOnlyWithATapAndShowsDescOnlyWhenSet)
{
    int taps = 0;
    NoticeWidget plain(notice(NoticeType::warning, "Budget", QString()));
    EXPECT_EQ(plain.tapSurface(), nullptr);
    EXPECT_EQ(plain.descLabel(), nullptr);

    auto *tappable
        = new NoticeWidget(notice(NoticeType::info, "Copy", QString("next month"), [&] { ++taps; }), home);
    tappable->setGeometry(10, 10, 300, 80);
    tappable->show();
    ASSERT_NE(tappable->tapSurface(), nullptr);
    ASSERT_NE(tappable->descLabel(), nullptr);
    EXPECT_EQ(tappable->descLabel()->text(), QStringLiteral("next month"));
    // The point is relative to the tap surface. The notice needs its size first: (150, 40) is half
    // of 300 by 80.
    QTest::mouseClick(tappable->tapSurface(), Qt::LeftButton, {}, QPoint(150, 40));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(tappable->tapSurface())->role(), QAccessible::Button);

    EXPECT_EQ(noticeTone(NoticeType::success, false).accent, QColor(0xFF25B87A));
    EXPECT_EQ(noticeTone(NoticeType::warning, true).tint, QColor(0xFF281819));
}

TEST_F(NoticeWidgetsTest, GuideDotsOnlyWithSeveralTipsAndStaysClosedForThatUser)
{
    DVPageGuideWidget one(guideOf("Guide", { "only" }));
    ASSERT_EQ(one.tipWidgets().size(), 1);
    EXPECT_FALSE(one.tipWidgets()[0]->showDot());
    EXPECT_EQ(one.closeButton(), nullptr) << "no key, no close button";

    useUser("u1");
    const DVPageGuideWidget::Options opts = guideOf("Guide", { "a", "b" }, QString("guide_budget"));
    auto *guide = new DVPageGuideWidget(opts, home);
    guide->show();
    ASSERT_EQ(guide->tipWidgets().size(), 2);
    EXPECT_TRUE(guide->tipWidgets()[1]->showDot());
    ASSERT_NE(guide->closeButton(), nullptr);
    // Closing also brings the height to 0, so the guide leaves no gap in the page.
    tap(guide->closeButton());
    EXPECT_FALSE(guide->shown());
    EXPECT_EQ(guide->height(), 0);

    // A new widget built from the same options starts closed, so the mark is kept outside the
    // widget. It counts per user: u2 still sees the guide.
    EXPECT_FALSE(DVPageGuideWidget(opts).shown()) << "the next page of the same user";
    useUser("u2");
    EXPECT_TRUE(DVPageGuideWidget(opts).shown());
}

TEST_F(NoticeWidgetsTest, GuideActionsRunTheirCallbacks)
{
    int runs = 0;
    ActionItem a;
    a.text = QStringLiteral("Set up");
    a.semanticsIdentifier = QStringLiteral("guide_setup");
    a.onTap = [&] { ++runs; };
    auto *guide = new DVPageGuideWidget(guideOf("Guide", { "t" }, std::nullopt, { a }), home);
    guide->resize(320, 160);
    guide->show();
    pumpEvents(5);
    // The action's semantics identifier serves as the object name of its button.
    tap(guide->findChild<QWidget *>("guide_setup"));
    EXPECT_EQ(runs, 1);
}

TEST_F(NoticeWidgetsTest, ChangeLogSheetListsTheLogAndOpensArticles)
{
    writeLog(R"({"description": {"en": ["News"]}, "bugFixes": {"en": ["crash fixed"]},
        "articles": {"en": [{"title": "Read me", "url": "https://example.org/a"}]}})");
    QStringList opened;
    auto shown = UpgradeInfoDialog::show(home, [&](const QString &url) { opened << url; });
    UpgradeInfoDialog *dialog = nullptr;
    // The log loads asynchronously, so this polls for at most 200 rounds and looks the dialog up
    // again each time, as it may not exist at first.
    for (int i = 0; i < 200 && !(dialog && !dialog->loading()); ++i) {
        pumpEvents(10);
        dialog = find<UpgradeInfoDialog>("upgrade_info_dialog");
    }
    ASSERT_NE(dialog, nullptr);
    ASSERT_FALSE(dialog->loading());
    const auto &rows = dialog->model()->rows();
    ASSERT_EQ(rows.size(), 5);
    // Row 2 is the article and row 3 the title of the fixes, so articles come before fixes
    // although the JSON has them the other way round.
    EXPECT_EQ(dialog->model()->index(3).data().toString(), QStringLiteral("🐞") + S::change_log_type_fixed());
    EXPECT_EQ(dialog->listHeight(), int(hostSize.height() * 0.45));
    // visualRect answers in viewport coordinates, so the click has to go to the viewport and not
    // to the list.
    const QRect article = dialog->list()->visualRect(dialog->model()->index(2));
    QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, {}, article.center());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].contains(QStringLiteral("example.org/a")));
    // The sheet has to be closed before the task is awaited, as nothing else in this test would
    // end it.
    tap(find("dv_bottom_sheet_close_button"));
    awaitTask(std::move(shown));
}

TEST_F(NoticeWidgetsTest, ConfigNoticesShowTheChangeLogOnceAndThenTheOffer)
{
    writeLog(R"({"description": {"en": ["News"]}})");
    UpgradeVersionInfo version;
    version.versionName = "9.0.0";
    version.versionCode = 9000;
    version.downloadUrl = "https://example.org/get";
    ConfigKitData offer;
    offer.version = version;

    // Signed out: no change log, the offer shows.
    auto first = showConfigNotices(home, offer, [](const QString &) {});
    ASSERT_NE(find("upgrade_ignore_button"), nullptr);
    EXPECT_EQ(find("upgrade_info_dialog"), nullptr);
    tap(find("upgrade_ignore_button"));
    awaitTask(std::move(first));

    ASSERT_TRUE(AccountManager::instance().onPreLogin(Json { { "id", "u1" } }, QStringLiteral("tok")));
    // A new code, so that having ignored 9000 above can't be the reason why the offer is absent
    // here.
    version.versionCode = 9001;
    offer.version = version;
    auto second = showConfigNotices(home, offer, [](const QString &) {});
    // This task ends while the change log is still open; the sheet is popped only afterwards.
    awaitTask(std::move(second));
    pumpEvents(20);
    EXPECT_NE(find("upgrade_info_dialog"), nullptr);
    EXPECT_EQ(find("upgrade_ignore_button"), nullptr) << "not in the start that showed the change log";
    nav->pop();
    pumpEvents(20);

    // The log of this build is not shown again; the offer is.
    auto third = showConfigNotices(home, offer, [](const QString &) {});
    EXPECT_EQ(find("upgrade_info_dialog"), nullptr);
    ASSERT_NE(find("upgrade_ignore_button"), nullptr);
    tap(find("upgrade_ignore_button"));
    awaitTask(std::move(third));
    // The key is built from the build number of the running app, not from the offered version. The
    // default of false makes a missing entry fail.
    EXPECT_TRUE(
        KV::getSysBool(upgradeLogShownKey(DeviceInfoCompat::instance().packageInfo.buildNumber), false));
}

} // namespace

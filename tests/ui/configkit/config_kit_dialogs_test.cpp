/*
 * Drives the notice and upgrade dialogs through taps on a navigator, then checks the link handed
 * to the opener and what KV remembers. Each show call gives a task that stays pending while its
 * dialog is open, so a test starts the task, taps a button and only then awaits it. The navigator
 * depth is one for the home screen alone and two with a dialog above it.
 */
#include "core/kv/kv.h"
#include "generated/l10n/s/upgrade.h"
#include "ui/configkit/config_kit_dialogs.h"
#include "ui/v2/kit_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>

namespace {
class ConfigKitDialogsTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        // Points KV at a file in this test's own temporary folder, so put-off versions and notice
        // counts from another test are not seen here.
        KV::resetForTest(dir.filePath("kv.json"));
    }
    void TearDown() override
    {
        KitFixture::TearDown();
        // Flushed while the folder still exists: dir is a member and is removed only after
        // TearDown has returned.
        KV::flush();
        KV::resetForTest();
    }
    QTemporaryDir dir;
};
} // namespace

TEST_F(ConfigKitDialogsTest, NoticeShowsTheLinkButtonOnlyWithALink)
{
    QStringList opened;
    auto opener = [&opened](const QString &u) { opened << u; };
    auto plain = showConfigKitNoticeDialog(home, { "T", "C", "", std::nullopt }, opener);
    EXPECT_EQ(find("notice_goto_button"), nullptr);
    tapScrim();
    // A tap outside does not close the notice: depth 2 is home plus the dialog.
    EXPECT_EQ(nav->depth(), 2);
    tap(find("notice_close_button"));
    awaitTask(std::move(plain));

    auto linked
        = showConfigKitNoticeDialog(home, { "T", "C", "https://example.org/n", std::nullopt }, opener);
    auto *more = find<QAbstractButton>("notice_goto_button");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), "View details");
    tap(more);
    awaitTask(std::move(linked));
    EXPECT_EQ(opened, QStringList({ "https://example.org/n" }));
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(ConfigKitDialogsTest, UpgradeShowsSixChangeLinesAndNotNowRemembersTheVersion)
{
    UpgradeDialogData offer;
    offer.versionName = "3.2.1";
    offer.versionCode = 321;
    for (int i = 0; i < 10; ++i)
        offer.changeLogs << QString("line %1").arg(i);
    auto task = showUpgradeVersionDialog(home, offer, {});
    EXPECT_EQ(find<QLabel>("upgrade_title")->text(), S::upgrade_title());
    EXPECT_EQ(find<QLabel>("upgrade_version")->text(), "3.2.1-321");
    EXPECT_EQ(nav->findChildren<QLabel *>("upgrade_change_line").size(), 6);
    tap(find("upgrade_ignore_button"));
    awaitTask(std::move(task));
    EXPECT_TRUE(isUpgradeIgnored(321));
    EXPECT_FALSE(isUpgradeIgnored(322));

    QStringList opened;
    offer.downloadUrl = "https://example.org/get";
    // Version 321 was just put off, yet this call still opens the dialog; a put-off version is
    // held back only on the way through showConfigKitData.
    auto again = showUpgradeVersionDialog(home, offer, [&opened](const QString &u) { opened << u; });
    tap(find("upgrade_download_button"));
    awaitTask(std::move(again));
    EXPECT_EQ(opened, QStringList({ "https://example.org/get" }));
}

// The home screen's use of a pull: the notice wins over an upgrade offer and
// counts as shown only as its dialog opens; a put-off version stays quiet.
TEST_F(ConfigKitDialogsTest, PulledDataShowsTheNoticeFirstAndCountsItWhenShown)
{
    ConfigKitNotice notice;
    notice.noticeId = "n7";
    notice.title = "Notice";
    notice.content = "Body";
    UpgradeVersionInfo version;
    version.versionName = "4.6.0";
    version.versionCode = 1600;
    version.changeLogs = QStringList { "faster" };
    version.downloadUrl = "https://example.org/get";

    ConfigKitData both;
    both.notice = notice;
    both.version = version;
    EXPECT_EQ(notice.showCount(), 0);
    auto first = showConfigKitData(home, both, {});
    // Counted as soon as the call returns, with the dialog still open.
    EXPECT_EQ(notice.showCount(), 1);
    EXPECT_NE(find("notice_close_button"), nullptr);
    EXPECT_EQ(find("upgrade_ignore_button"), nullptr);
    tap(find("notice_close_button"));
    awaitTask(std::move(first));

    ConfigKitData offerOnly;
    offerOnly.version = version;
    // Run before the version is put off, so the silence comes from the last argument and not from
    // a remembered version 1600.
    auto quiet = showConfigKitData(home, offerOnly, {}, true);
    awaitTask(std::move(quiet));
    EXPECT_EQ(nav->depth(), 1) << "not after the change-log sheet of this start";

    auto offered = showConfigKitData(home, offerOnly, {});
    ASSERT_NE(find("upgrade_ignore_button"), nullptr);
    tap(find("upgrade_ignore_button"));
    awaitTask(std::move(offered));
    auto ignored = showConfigKitData(home, offerOnly, {});
    awaitTask(std::move(ignored));
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(notice.showCount(), 1);
}

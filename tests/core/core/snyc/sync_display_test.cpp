#include "core/snyc/sync_display.h"

#include "core/core/l10n/text_state_guard.h"
#include "core/l10n/app_locale.h"
#include "generated/l10n/s_base.h"

#include <gtest/gtest.h>

// The accessor needs a loaded catalogue, as after start-up; the guard puts
// the text state back for the other suites.
TEST(SyncDisplay, StatusLineFollowsTheState)
{
    TextStateGuard texts;
    S::load(AppLocale::of("en", QStringLiteral("US")));
    EXPECT_EQ(SyncDisplay::entryStatusText({ false, 7 }), QStringLiteral("点击开始同步"));
    EXPECT_EQ(SyncDisplay::entryStatusText({ true, 0 }), QStringLiteral("Syncing......"));
    EXPECT_EQ(SyncDisplay::entryStatusText({ true, -3 }), QStringLiteral("Syncing......"));
    EXPECT_EQ(SyncDisplay::entryStatusText({ true, 12 }), QStringLiteral("Syncing...(12)..."));
    // The fixed Chinese line in the script of the interface.
    for (const char *country : { "TW", "HK" }) {
        S::load(AppLocale::of("zh", QString::fromLatin1(country)));
        EXPECT_EQ(SyncDisplay::entryStatusText({ false, 0 }), QStringLiteral("點擊開始同步")) << country;
    }
    S::load(AppLocale::of("zh", QStringLiteral("CN")));
    EXPECT_EQ(SyncDisplay::entryStatusText({ false, 0 }), QStringLiteral("点击开始同步"));
}

TEST(SyncDisplay, CardAndTapRules)
{
    EXPECT_TRUE(SyncDisplay::entryVisible(0));
    EXPECT_FALSE(SyncDisplay::entryVisible(1700000000));
    EXPECT_FALSE(SyncDisplay::tapStartsSync(1002, 1000));
    EXPECT_TRUE(SyncDisplay::tapStartsSync(1003, 1000));
    EXPECT_FALSE(SyncDisplay::actionVisible({ false, 0 }));
    EXPECT_TRUE(SyncDisplay::actionVisible({ true, 0 }));
}

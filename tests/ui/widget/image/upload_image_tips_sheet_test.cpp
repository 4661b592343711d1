/*
 * Drives the image tips sheet through its confirm button and checks its policy address. The first
 * test waits for the task returned by the sheet before it looks at what the callback recorded.
 */
#include "common/deploy/deploy_settings.h"
#include "ui/v2/kit_fixture.h"
#include "ui/widget/image/upload_image_tips_sheet.h"

namespace {

class UploadImageTipsSheetTest : public KitFixture { };

// Disabled: the sheet does not close on "Got it" yet (open fault, see the notes).
TEST_F(UploadImageTipsSheetTest, GotItClosesTheSheetThenConfirms)
{
    int confirmed = 0;
    // Starts as true, so the later check for false can pass only when the callback has run and
    // found the sheet gone.
    bool openWhenConfirmed = true;
    auto task = UploadImageTipsSheet::show(home, [&] {
        ++confirmed;
        openWhenConfirmed = nav->contains(QStringLiteral("upload_image_tips_sheet"));
    });
    pumpEvents(5);
    auto *sheet = find<UploadImageTipsSheet>(QStringLiteral("upload_image_tips_sheet"));
    ASSERT_NE(sheet, nullptr);
    tap(sheet->confirmButton());
    awaitTask(std::move(task));
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(openWhenConfirmed);
    EXPECT_FALSE(nav->contains(QStringLiteral("upload_image_tips_sheet")));
}

TEST(UploadImageTipsSheet, PolicyPageIsOnTheDocumentationHost)
{
    // Set through a static call, so it outlives the test object and is reset at the end.
    DeploySettings::overrideForTest(QStringLiteral("help_docs_host"), QStringLiteral("docs.test"));
    EXPECT_EQ(UploadImageTipsSheet::policyUrl(), QStringLiteral("https://docs.test/other/image_policy.html"));
    DeploySettings::resetForTest();
}

} // namespace

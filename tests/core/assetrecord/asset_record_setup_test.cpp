/*
 * Closes a setup page while its request is still unanswered and checks that the server's
 * acceptance is recorded all the same.
 */
#include "assetrecord/setup/asset_record_setup.h"

#include "core/config/user_api_configs.h"
#include "support/presenter_fixture.h"

#include <gtest/gtest.h>

namespace {

using AssetRecordSetupTest = PresenterFixture;

TEST_F(AssetRecordSetupTest, ASetUpTheServerMadeIsRecordedAfterThePageClosed)
{
    peer->addOperation("assetline/init", [](const PeerRequest &, const QString &) {
        return apiOk(Json { { "v", 1718000000 } });
    });
    // The delay keeps the reply out until the page is destroyed; the task outlives the page and is
    // awaited on its own.
    server.setFault("/assetline/init", PeerFault::Delay, 1, 300);
    auto page = std::make_unique<AssetRecordSetup>();
    auto setUp = page->init();
    page.reset(); // the page closes before the reply
    const Result<qint64> done = awaitTask(std::move(setUp));
    ASSERT_TRUE(done.ok());
    EXPECT_TRUE(AssetRecordSetup::isSetUp());
    EXPECT_TRUE(UserApiConfigs::isAssetRecordOpened());
}

} // namespace

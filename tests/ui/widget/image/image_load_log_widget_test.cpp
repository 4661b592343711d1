/*
 * Checks the texts the load log view shows for a picture's download and what its clear button
 * does. The view gets a log, which may be null, and a callback. Its text getters answer from that
 * log, and a click on the button drops the cached picture of the log's address and runs the
 * callback.
 */
#include "core/image/network_image_cache.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/button/dv_colored_button.h"
#include "ui/widget/image/image_load_log_widget.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ImageLoadLogWidget, LocalFileHasNoLogAndItsButtonDoesNothing)
{
    int cleared = 0;
    ImageLoadLogWidget view(nullptr, [&] { ++cleared; });
    view.resize(view.sizeHint());
    view.show();
    EXPECT_EQ(view.subtitle(), std::nullopt);
    EXPECT_EQ(view.hostLine(), std::nullopt);
    EXPECT_TRUE(view.stepLines().isEmpty());
    QTest::mouseClick(view.clearButton(), Qt::LeftButton);
    EXPECT_EQ(cleared, 0);
    // Painting without a log reads nothing from it.
    view.grab();
}

TEST(ImageLoadLogWidget, StepsTimeAndHostOfADownload)
{
    auto log = std::make_shared<ImageLoadLog>(QStringLiteral("https://img.example/k"));
    // With no total yet there is nothing to divide by, so the step reads 0.00% and "--". The next
    // one has 100 of 400 and reads 25.00%.
    log->addProgress(std::nullopt, 100);
    log->addProgress(400, 100);
    log->addProgress(400, 400);
    log->addProgress(400, 400); // after the end nothing more is logged
    ImageLoadLogWidget view(log, [] {});
    EXPECT_EQ(view.stepLines(),
        QStringList({ "percent=0.00%; download: 100; total: --", "percent=25.00%; download: 100; total: 400",
            "percent=100.00%; download: 400; total: 400" }));
    ASSERT_TRUE(view.subtitle());
    EXPECT_TRUE(view.subtitle()->startsWith(QStringLiteral("耗时 ")));
    EXPECT_TRUE(view.subtitle()->endsWith(QStringLiteral("ms")));
    ASSERT_TRUE(view.hostLine());
    EXPECT_TRUE(view.hostLine()->startsWith(QStringLiteral("Host: ")));

    // An unfinished download has no time taken.
    auto running = std::make_shared<ImageLoadLog>(QStringLiteral("https://img.example/k2"));
    running->addProgress(400, 10);
    EXPECT_EQ(ImageLoadLogWidget(running, [] {}).subtitle(), std::nullopt);
}

TEST(ImageLoadLogWidget, ClearCacheDropsFileAndMemoryCopyThenReports)
{
    const QString url = QStringLiteral("https://img.example/clear-me");
    NetworkImageCache &cache = NetworkImageCache::instance();
    // Stored first, because otherwise both checks on the cache at the end would pass even if the
    // button dropped nothing.
    cache.store(url, "BYTES");
    int cleared = 0;
    ImageLoadLogWidget view(std::make_shared<ImageLoadLog>(url), [&] { ++cleared; });
    view.resize(view.sizeHint());
    view.show();
    QTest::mouseClick(view.clearButton(), Qt::LeftButton);
    EXPECT_EQ(cleared, 1);
    EXPECT_FALSE(QFile::exists(cache.fileFor(url)));
    EXPECT_FALSE(cache.cached(url));
}

} // namespace

/*
 * Checks that the start of the address tells bundled assets from network images and that only a
 * lower-case .svg ending counts as SVG, so a.SVG is handled as a raster image in both groups.
 */
#include "core/utils/network_image_source.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

TEST(NetworkImageSource, ChoosesByPrefixAndCaseSensitiveEnding)
{
    using N = NetworkImageSource;
    const std::vector<std::pair<QString, N>> cases = {
        { "assets/icons/a.svg", N::assetSvg },
        { "assets/icons/a.png", N::assetRaster },
        { "https://x.test/a.svg", N::networkSvg },
        { "https://x.test/a.SVG", N::networkRaster },
        { "https://x.test/a.jpg", N::networkRaster },
        { "assets/icons/a.SVG", N::assetRaster },
    };
    for (const auto &[url, kind] : cases)
        EXPECT_EQ(networkImageSourceFor(url), kind) << url.toStdString();
}

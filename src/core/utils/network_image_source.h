#pragma once

#include <QString>

// Where a picture path of list rows and tips is read from: a packaged asset
// ("assets/…") or a web address, drawn as SVG or raster. The ending is
// compared case-sensitively, so ".SVG" is a raster picture.
enum class NetworkImageSource { assetSvg, assetRaster, networkSvg, networkRaster };

NetworkImageSource networkImageSourceFor(const QString &url);

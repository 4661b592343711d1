/*
 * Judges the path by its prefix and ending alone, so an address ending in ".svg?v=1" counts as
 * raster.
 */
#include "core/utils/network_image_source.h"

NetworkImageSource networkImageSourceFor(const QString &url)
{
    const bool svg = url.endsWith(QLatin1String(".svg"));
    if (url.startsWith(QLatin1String("assets/")))
        return svg ? NetworkImageSource::assetSvg : NetworkImageSource::assetRaster;
    return svg ? NetworkImageSource::networkSvg : NetworkImageSource::networkRaster;
}

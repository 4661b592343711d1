/*
 * Registers a factory that builds the crop page from its route arguments, using a ratio of 1.0 and
 * a minimum of 640 by 640 for those left out.
 */
#include "ui/imagecrop/image_crop_routes.h"

#include "ui/imagecrop/image_crop_page.h"
#include "ui/navigator/named_routes.h"

void registerImageCropRoutes()
{
    NamedRoutes::define(Routes::kImageCrop, [](const QVariantMap &args) {
        const double aspect = args.value(QStringLiteral("aspectRatio"), 1.0).toDouble();
        return pageRoute(Routes::kImageCrop,
            new ImageCropPage(args.value(QStringLiteral("path")).toString(), aspect,
                args.value(QStringLiteral("minWidth"), 640).toInt(),
                args.value(QStringLiteral("minHeight"), 640).toInt()));
    });
}

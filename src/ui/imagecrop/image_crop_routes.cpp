#include "ui/imagecrop/image_crop_routes.h"

#include "ui/imagecrop/image_crop_page.h"
#include "ui/navigator/named_routes.h"

void registerImageCropRoutes()
{
    const QString crop = QString::fromLatin1(ImageCropPage::kRouteName);
    NamedRoutes::define(crop, [crop](const QVariantMap &args) {
        const double aspect = args.value(QStringLiteral("aspectRatio"), 1.0).toDouble();
        return pageRoute(crop,
            new ImageCropPage(args.value(QStringLiteral("path")).toString(), aspect,
                args.value(QStringLiteral("minWidth"), 640).toInt(),
                args.value(QStringLiteral("minHeight"), 640).toInt()));
    });
}

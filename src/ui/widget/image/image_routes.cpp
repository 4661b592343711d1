/*
 * Registers the image preview route, whose builder reads the image list and start index from the
 * arguments and wraps a new page.
 */
#include "ui/widget/image/image_routes.h"

#include "ui/navigator/named_routes.h"
#include "ui/widget/image/image_preview_page.h"

void registerImageRoutes()
{
    NamedRoutes::define(Routes::kImagePreview, [](const QVariantMap &args) {
        auto *page = new ImagePreviewPage(args.value(QStringLiteral("images")).value<QList<FileItemPtr>>(),
            args.value(QStringLiteral("index")).toInt());
        return pageRoute(Routes::kImagePreview, page);
    });
}

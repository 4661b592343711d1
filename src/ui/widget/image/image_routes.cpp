#include "ui/widget/image/image_routes.h"

#include "bean/image_upload_trace.h"
#include "ui/navigator/named_routes.h"
#include "ui/widget/image/image_item_widget.h"
#include "ui/widget/image/image_preview_page.h"

void registerImageRoutes()
{
    NamedRoutes::define(Routes::kImagePreview, [](const QVariantMap &args) {
        auto *page = new ImagePreviewPage(args.value(QStringLiteral("images")).value<QList<FileItemPtr>>(),
            args.value(QStringLiteral("index")).toInt());
        return pageRoute(Routes::kImagePreview, page);
    });
    // "trace" (an ImageUploadTrace): the page the upload log's factory builds.
    NamedRoutes::define(Routes::kImageTraceDetail, [](const QVariantMap &args) {
        return pageRoute(Routes::kImageTraceDetail,
            ImageItemWidget::tracePage(args.value(QStringLiteral("trace")).value<ImageUploadTrace>()));
    });
}

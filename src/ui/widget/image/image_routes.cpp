#include "ui/widget/image/image_routes.h"

#include "ui/navigator/named_routes.h"
#include "ui/widget/image/image_preview_page.h"

void registerImageRoutes()
{
    const QString name = QString::fromLatin1(ImagePreviewPage::kRouteName);
    NamedRoutes::define(name, [name](const QVariantMap &args) {
        auto *page = new ImagePreviewPage(args.value(QStringLiteral("images")).value<QList<FileItemPtr>>(),
            args.value(QStringLiteral("index")).toInt());
        return pageRoute(name, page);
    });
}

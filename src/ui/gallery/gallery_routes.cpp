/*
 * Registers builders for the gallery's two routes; each one turns the route's argument map into a
 * page wrapped by pageRoute, so a caller needs just the route name and the arguments.
 */
#include "ui/gallery/gallery_routes.h"

#include "book/book_manager.h"
#include "ui/gallery/bill_image_gallery_page.h"
#include "ui/gallery/bill_image_preview_page.h"
#include "ui/navigator/named_routes.h"

void registerGalleryRoutes()
{
    NamedRoutes::define(Routes::kBillImageGallery, [](const QVariantMap &args) -> Route * {
        const QVariant a = args.value(QStringLiteral("args"));
        BillImageGalleryArgs galleryArgs;
        if (a.metaType() == QMetaType::fromType<BillImageGalleryArgs>())
            galleryArgs = a.value<BillImageGalleryArgs>();
        else // opened by name alone (an app link): the current book, all time
            galleryArgs.books = { BookManager::instance().currentBook() };
        return pageRoute(Routes::kBillImageGallery, new BillImageGalleryPage(std::move(galleryArgs)));
    });
    NamedRoutes::define(Routes::kBillImagePreview, [](const QVariantMap &args) -> Route * {
        const QList<BillImageItem> items = args.value(QStringLiteral("items")).value<QList<BillImageItem>>();
        // With no items there is nothing to page through, so the builder yields no route.
        if (items.isEmpty())
            return nullptr;
        const GalleryChangeReport onChanged
            = args.value(QStringLiteral("onChanged")).value<GalleryChangeReport>();
        // A missing index converts to 0, the first image, and a missing onChanged arrives as an
        // empty function.
        return pageRoute(Routes::kBillImagePreview,
            new BillImagePreviewPage(items, args.value(QStringLiteral("index")).toInt(), onChanged));
    });
}

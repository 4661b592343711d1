#pragma once

#include "bean/bill_image_item.h"

#include <QList>
#include <QMetaType>

#include <functional>

using GalleryChangeReport = std::function<void()>;
Q_DECLARE_METATYPE(GalleryChangeReport)
Q_DECLARE_METATYPE(QList<BillImageItem>)

// "BillImageGalleryPage" (argument "args": BillImageGalleryArgs) and
// "BillImagePreviewPage" (arguments "items", "index", "onChanged").
void registerGalleryRoutes();

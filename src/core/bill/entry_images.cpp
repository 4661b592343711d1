/*
 * Converts between the image panel's upload items and the entry page's image records. The two
 * directions are not exact inverses: a failed image is kept as a record but left out when items
 * are built again, and an uploading one comes back as a new item from its local path.
 */
#include "core/bill/entry_images.h"

namespace EntryImages {

QList<EntryImage> fromItems(const QList<FileItemPtr> &items)
{
    QList<EntryImage> out;
    for (const FileItemPtr &item : items) {
        if (!item)
            continue;
        EntryImage e;
        e.uploadSource = item->uploadSource;
        e.localPath = item->path ? item->path : item->originalPath;
        // A local file needs both a key and STATUS_UPLOADED, while an item that is not local
        // counts as done with its key alone.
        const bool uploaded = item->fileKey && !item->fileKey->isEmpty()
            && (item->status == FileItem::STATUS_UPLOADED || !item->isLocalFile());
        if (uploaded) {
            e.fileKey = item->fileKey;
            e.status = EntryImage::Done;
        } else {
            e.status = item->status == FileItem::STATUS_UPLOADING ? EntryImage::Uploading
                : item->status == FileItem::STATUS_FAILED         ? EntryImage::Failed
                                                                  : EntryImage::Pending;
        }
        out << e;
    }
    return out;
}

std::optional<QList<FileItemPtr>> toItems(const std::optional<QList<EntryImage>> &images)
{
    if (!images)
        return std::nullopt;
    QList<FileItemPtr> out;
    for (const EntryImage &e : *images) {
        FileItem::Params p;
        if (e.isUrl()) {
            p.fileKey = e.fileKey;
        } else if (e.localPath && e.status != EntryImage::Failed) {
            p.path = e.localPath;
        } else {
            continue;
        }
        if (!e.uploadSource.isEmpty())
            p.uploadSource = e.uploadSource;
        FileItemPtr item = makeFileItem(p);
        // The parameters carry no status, so it is set here.
        if (e.isUrl())
            item->status = FileItem::STATUS_UPLOADED;
        out << item;
    }
    return out;
}

} // namespace EntryImages

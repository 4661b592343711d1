#pragma once

#include "core/functions.h"

#include <QString>

#include <memory>
#include <optional>

// One image attachment of a bill and its upload state. The panel, the
// upload queue and the preview share the same object (FileItemPtr), so a
// change made by the queue is seen at once everywhere.
class FileItem {
public:
    enum Status { STATUS_NONE = 1, STATUS_UPLOADING = 2, STATUS_FAILED = 3, STATUS_UPLOADED = 4 };

    struct Params {
        std::optional<QString> path {};
        std::optional<QString> fileKey {};
        std::optional<QString> finalUrl {};
        QString uploadSource = QStringLiteral("bill_image");
    };

    FileItem() = default;
    explicit FileItem(Params p);

    std::optional<QString> originalPath; // the picked file; never changed by the queue
    std::optional<QString> path; // the file to show and upload; none once the task ended
    std::optional<QString> fileKey;
    std::optional<QString> traceId;
    QString uploadSource = QStringLiteral("bill_image");
    bool background = false;
    std::optional<QString> finalUrl;
    int type = 1;
    int status = STATUS_NONE;
    double percent = 0;
    UploadFileType fileType = UploadFileType::billImage;

    bool isLocalFile() const;
    // Shown from the remote address: a full address, or a key once no local file is left.
    bool isUrl() const;
    QString toString() const;
};

using FileItemPtr = std::shared_ptr<FileItem>;

inline FileItemPtr makeFileItem(FileItem::Params p)
{
    return std::make_shared<FileItem>(std::move(p));
}

// The number an upload kind sends as "dt".
int uploadFileTypeCode(UploadFileType type);

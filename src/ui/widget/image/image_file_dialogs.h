#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The platform's open-files, save-file and share facilities that the image
// views use. Each is replaceable so tests answer in place of a dialog.
class ImageFileDialogs {
public:
    // Several files of the "images" type group; none when the dialog was
    // cancelled. Throws std::runtime_error when the dialog fails.
    using OpenImages = std::function<QCoro::Task<QStringList>(QWidget *parent)>;
    // The chosen path, or none when cancelled.
    using SaveFile
        = std::function<QCoro::Task<std::optional<QString>>(QWidget *parent, QString suggestedName)>;
    // Hands one file made from bytes to the platform; false when it could not.
    using ShareFile = std::function<QCoro::Task<bool>(QByteArray bytes, QString mimeType, QString fileName)>;

    static QCoro::Task<QStringList> openImages(QWidget *parent);
    static QCoro::Task<std::optional<QString>> saveFile(QWidget *parent, QString suggestedName);
    static QCoro::Task<bool> shareFile(QByteArray bytes, QString mimeType, QString fileName);
    // Asks where to save `bytes` and writes them there whole; false when the
    // dialog was cancelled or the file could not be written.
    static QCoro::Task<bool> saveBytes(QWidget *parent, QByteArray bytes, QString suggestedName);

    // The extensions of the "images" group, in order.
    static QStringList imageExtensions();

    // Empty functions restore the platform's own.
    static void setOpenImages(OpenImages f);
    static void setSaveFile(SaveFile f);
    static void setShareFile(ShareFile f);
};

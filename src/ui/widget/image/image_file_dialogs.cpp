/*
 * Asks the user for image files to open or a place to save, and hands a file to the system. Each
 * of the three basic operations first looks for a replacement function and uses the platform only
 * when none is set. saveBytes builds on saveFile, so a replaced save dialog takes effect there
 * too, while the writing stays real.
 */
#include "ui/widget/image/image_file_dialogs.h"

#include "core/config/app_paths.h"
#include "generated/l10n/s.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {
// The platform's dialogs stand over the window, not the page that asked: a
// page's style sheet ("background: transparent" on a scroll area) would
// otherwise reach the dialog and leave it black.
QWidget *dialogParent(QWidget *asking)
{
    return asking ? asking->window() : nullptr;
}

// The hooks are function-local statics, created empty at first use, so they do not depend on the
// start-up order of other globals.
ImageFileDialogs::OpenImages &openHook()
{
    static ImageFileDialogs::OpenImages f;
    return f;
}
ImageFileDialogs::SaveFile &saveHook()
{
    static ImageFileDialogs::SaveFile f;
    return f;
}
ImageFileDialogs::ShareFile &shareHook()
{
    static ImageFileDialogs::ShareFile f;
    return f;
}
} // namespace

QStringList ImageFileDialogs::imageExtensions()
{
    return { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("heif"),
        QStringLiteral("heic"), QStringLiteral("webp") };
}

QCoro::Task<QStringList> ImageFileDialogs::openImages(QWidget *parent)
{
    if (openHook())
        co_return co_await openHook()(parent);
    QStringList patterns;
    for (const QString &ext : imageExtensions())
        patterns << QStringLiteral("*.") + ext;
    // The patterns are joined with spaces, as Qt's name filters expect: "*.jpg *.jpeg *.png" and
    // so on.
    const QString filter = S::image_file_filter(patterns.join(QLatin1Char(' ')));
    // The static dialog blocks in its own event loop, so this path never suspends the coroutine.
    // Cancelling gives an empty list.
    co_return QFileDialog::getOpenFileNames(dialogParent(parent), QString(), QString(), filter);
}

QCoro::Task<std::optional<QString>> ImageFileDialogs::saveFile(QWidget *parent, QString suggestedName)
{
    if (saveHook())
        co_return co_await saveHook()(parent, suggestedName);
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString path
        = QFileDialog::getSaveFileName(dialogParent(parent), QString(), QDir(dir).filePath(suggestedName));
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

QCoro::Task<bool> ImageFileDialogs::saveBytes(QWidget *parent, QByteArray bytes, QString suggestedName)
{
    auto ask = saveFile(parent, std::move(suggestedName));
    const std::optional<QString> path = co_await std::move(ask);
    if (!path)
        co_return false;
    QSaveFile out(*path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). When a step
    // fails, the later ones are skipped and a file already at that path keeps its content.
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit())
        co_return QFile::exists(*path);
    qWarning().noquote() << "保存图片失败:" << out.errorString();
    co_return false;
}

QCoro::Task<bool> ImageFileDialogs::shareFile(QByteArray bytes, QString mimeType, QString fileName)
{
    if (shareHook())
        co_return co_await shareHook()(bytes, mimeType, fileName);
    // This desktop has no share sheet: the file goes to the temporary
    // folder and opens in the system's viewer, from where it can be sent on.
    (void)mimeType;
    const QString dir = QDir(AppPaths::tempDir()).filePath(QStringLiteral("share"));
    QDir().mkpath(dir);
    // Only the last part of the name is used, "a/b.png" becoming "b.png", so the file stays inside
    // the share folder. A file of the same name there is replaced.
    QSaveFile out(QDir(dir).filePath(QFileInfo(fileName).fileName()));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        co_return false;
    // Opened only after commit(), when the file stands under its final name. True means the system
    // accepted the request to open it, not that anything was sent.
    co_return QDesktopServices::openUrl(QUrl::fromLocalFile(out.fileName()));
}

// Set hooks only while no call is pending: a suspended lambda coroutine still reads its captures
// from the function stored here.
void ImageFileDialogs::setOpenImages(OpenImages f)
{
    openHook() = std::move(f);
}
void ImageFileDialogs::setSaveFile(SaveFile f)
{
    saveHook() = std::move(f);
}
void ImageFileDialogs::setShareFile(ShareFile f)
{
    shareHook() = std::move(f);
}

#include "core/auto/auto_inbox.h"

#include "core/config/app_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

QString AutoInbox::dir()
{
    const QString path = QDir(AppPaths::dataDir()).filePath(QStringLiteral("auto_inbox"));
    QDir().mkpath(path);
    return path;
}

std::optional<QString> AutoInbox::acceptedImage(const QString &path)
{
    if (path.trimmed().isEmpty())
        return std::nullopt;
    // Links and symbolic links are resolved first, so "../" or a link that
    // points out of the folder cannot reach another file.
    const QFileInfo file(path);
    const QString real = file.canonicalFilePath();
    const QString root = QFileInfo(dir()).canonicalFilePath();
    if (real.isEmpty() || root.isEmpty() || !real.startsWith(root + QLatin1Char('/')))
        return std::nullopt;
    const QFileInfo target(real);
    if (!target.isFile())
        return std::nullopt;
    static const QStringList kSuffixes { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("gif"), QStringLiteral("bmp") };
    if (!kSuffixes.contains(target.suffix().toLower()))
        return std::nullopt;
    // The content must be a picture as well, whatever the name says.
    if (QImageReader::imageFormat(real).isEmpty() && target.suffix().toLower() != QLatin1String("heic"))
        return std::nullopt;
    return real;
}

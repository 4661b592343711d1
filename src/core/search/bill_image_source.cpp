/*
 * Sorts an image address into web, cache file or refused, and builds the names of saved images.
 * Web addresses are decided first and need no cache folder; what remains is treated as a local
 * path.
 */
#include "core/search/bill_image_source.h"

#include "core/image/network_image_cache.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace bill_image_source {

Kind classify(const QString &url, const QString &cacheDir)
{
    if (url.isEmpty())
        return Kind::Refused;
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty())
        return Kind::Network;
    QString path = url;
    if (scheme == QLatin1String("file"))
        path = parsed.toLocalFile();
    else if (!scheme.isEmpty() && scheme.size() > 1)
        return Kind::Refused; // another scheme (a drive letter is one letter)
    if (cacheDir.isEmpty())
        return Kind::Refused;
    // Compare resolved paths so "..", links and relative paths cannot leave the folder.
    const QString root = QFileInfo(cacheDir).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    // A canonical path is empty when the file or folder does not exist, so a missing file is
    // refused too.
    if (root.isEmpty() || file.isEmpty() || !QFileInfo(path).isAbsolute())
        return Kind::Refused;
    // The closing slash keeps a sibling out: with the root /a/cache, the file /a/cache2/x.jpg does
    // not match.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return file.startsWith(prefix) ? Kind::CacheFile : Kind::Refused;
}

// The date is local; in UTC, 1710500000 gives 2024-03-15 followed by the seconds.
QString fileNameAt(qint64 nowSeconds)
{
    return QStringLiteral("Dovane_")
        + QDateTime::fromSecsSinceEpoch(nowSeconds).date().toString(QStringLiteral("yyyy-MM-dd"))
        + QLatin1Char('_') + QString::number(nowSeconds) + QStringLiteral(".jpg");
}

QString cacheDirectory()
{
    return NetworkImageCache::defaultDirectory();
}

Kind classify(const QString &url)
{
    return classify(url, cacheDirectory());
}

} // namespace bill_image_source

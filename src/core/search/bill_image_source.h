#pragma once

#include <QString>
#include <QtGlobal>

// How the gallery's preview may open an image address taken from synced
// bill data: a web address, or a file inside the app's own image cache.
// Any other local path (another user's data could name any file on the
// disk) is refused and shows as a failed image.
namespace bill_image_source {
enum class Kind { Network, CacheFile, Refused };

// `cacheDir` is the folder local files must lie in.
Kind classify(const QString &url, const QString &cacheDir);
// classify with the app's image cache folder.
Kind classify(const QString &url);
// The app's image cache folder.
QString cacheDirectory();
// The suggested name of a saved or shared image: the moment of saving.
QString fileNameAt(qint64 nowSeconds);
} // namespace bill_image_source

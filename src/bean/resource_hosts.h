#pragma once

#include <QString>
#include <functional>

// The hosts that built-in pictures and uploaded public images live on. The
// host selection owns the real values and installs them here; until then the
// deployment defaults are used.
class ResourceHosts {
public:
    // The resource host followed directly by `path` (no "/" added).
    static QString resUrl(const QString &path);
    // The public image host, ending in "/".
    static QString publicImageHost();

    // nullptr puts the deployment default back.
    static void setResUrlProvider(std::function<QString(const QString &path)> provider);
    static void setPublicImageHostProvider(std::function<QString()> provider);
};

#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

// The query parameters and user-agent suffix the maker's web pages expect.
class PackageUtils {
public:
    static const QList<QPair<QString, QString>> &webParams();
    // Signed in: the suffix also carries the sign-in signature, but only
    // for the maker's own https pages (pageUrl names the page loaded).
    static QString getWebViewUserAgent(const QString &pageUrl = QString());
    // The address with the client's fixed web query appended.
    static QString beautyWebUrl(const QString &address);
    // True for https addresses on the maker's own web domains.
    static bool isMakerHttpsUrl(const QString &url);

    // The signed-in user's id, none when nobody is signed in (user and
    // token); the account holder unless replaced (tests).
    static void setSignedInUserSource(std::function<std::optional<QString>()> source);
};

// The plain function other parts call.
inline QString beautyWebUrl(const QString &address)
{
    return PackageUtils::beautyWebUrl(address);
}

#pragma once

#include "core/goto/goto_actions.h"

#include <QUrl>

#include <memory>
#include <optional>
#include <stdexcept>

class GotoParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one opener of links: web links and the app's own "dvgoto" links,
// which name a page by their path. Only http, https and dvgoto links are
// ever opened, since the texts come from servers and notices.
class GotoHandler {
public:
    static constexpr const char *kScheme = "dvgoto";

    // True when the link was handled by opening a page or a browser.
    // Throws GotoParseError when the text is not a URI.
    static QCoro::Task<bool> openGoto(std::shared_ptr<GotoActions> context, std::optional<QString> link,
        std::optional<QString> title = std::nullopt);

    // Values: a list repeats the key, none leaves the key without "=",
    // anything else is its text.
    static QString buildGoto(const QString &path, const QVariantMap &params = {});

    // Query parameters as web pages read them ("+" is a blank).
    static QMap<QString, QString> queryParameters(const QUrl &url);

private:
    static QCoro::Task<bool> _goto(std::shared_ptr<GotoActions> context, QUrl link, QString text);
    static bool _isDownloadFile(const QString &link);
    static void _onGotoError(GotoActions &context, const QString &link);
    static bool isWebUrl(const QString &text);
};

#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

// What the in-app web view asks of the browser engine. The engine lives in a
// module of its own (dovane_webengine) that is loaded the first time a web
// page opens: linked into the program it cost every start a quarter of a
// second of loading, most of it for users who never open a web page.
class WebEngineBackend {
public:
    struct Hooks {
        std::function<void(const QUrl &)> urlChanged;
        std::function<void(const QString &)> titleChanged;
        std::function<void(bool)> loadingChanged;
        std::function<void(bool)> fullScreenChanged;
        // True stops the navigation.
        std::function<bool(const QUrl &)> watch;
        // Null: every permission is refused.
        std::function<void(const QString &kind, std::function<void(std::optional<bool>)>)> ask;
    };

    virtual ~WebEngineBackend() = default;
    // The engine's view, a child of the parent given at creation.
    virtual QWidget *widget() = 0;
    virtual void load(const QUrl &url) = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;
    virtual void openDevTools() = 0;
};

// The module's two entry points, looked up by these names. The hooks stay
// owned by the caller and outlive the backend.
extern "C" {
using DovaneWebEngineCreate
    = WebEngineBackend *(*)(QWidget *parent, const QString *userAgentSuffix, WebEngineBackend::Hooks *hooks);
using DovaneWebEngineVersion = const char *(*)();
}
inline constexpr const char *kDovaneWebEngineCreate = "dovane_web_engine_create";
inline constexpr const char *kDovaneWebEngineVersion = "dovane_web_engine_version";

#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

#include <memory>

class WebEngineBackend;

// The in-app web content. Pages only see URLs, titles and the navigation
// requests; the engine itself is a module loaded with the first view.
class WebContentView : public QWidget {
    Q_OBJECT
public:
    // Before the application object: the engine runs without the GPU, and
    // a process run as root starts it without the sandbox.
    static void prepareProcess();
    // The engine's version text; empty when the engine module cannot be loaded.
    static QString engineVersion();

    // The suffix goes after the engine's own user-agent text.
    explicit WebContentView(const QString &userAgentSuffix = {}, QWidget *parent = nullptr);
    ~WebContentView() override;

    void load(const QUrl &url);
    QUrl url() const;
    QString title() const;
    bool isLoading() const { return _loading; }
    bool canGoBack() const;
    void goBack();
    void openDevTools();
    // Every navigation the content asks for (links, scripts, redirects), before it
    // happens; a watcher answering true stops it.
    void setNavigationWatch(std::function<bool(const QUrl &)> watch);
    // Asked for each permission the content requests; the answer goes back
    // to the engine (none: no decision).
    void setPermissionAsker(
        std::function<void(const QString &kind, std::function<void(std::optional<bool>)>)> ask);

signals:
    void urlChanged(const QUrl &url);
    void titleChanged(const QString &title);
    void loadingChanged(bool loading);
    void fullScreenChanged(bool on);

private:
    struct State;
    std::unique_ptr<State> _state;
    bool _loading = false;
};

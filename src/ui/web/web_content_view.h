#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

// The in-app web content: the one place that includes the web engine, so
// the heavy headers stay out of every other file. Pages only see URLs,
// titles and the navigation requests.
class WebContentView : public QWidget {
    Q_OBJECT
public:
    // Before the application object: the engine shares GL contexts, and a
    // process run as root starts it without the sandbox.
    static void prepareProcess();
    // The engine's version text; empty when this build has no web engine.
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
    class Page;
    class Impl;
    Impl *_impl = nullptr;
    bool _loading = false;
};

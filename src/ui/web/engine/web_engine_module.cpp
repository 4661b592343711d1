// The browser engine behind WebContentView, built as a module of its own and
// loaded on first use (see web_engine_backend.h).
#include "ui/web/web_engine_backend.h"

#include <QPointer>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <qtwebenginecoreversion.h>

namespace {

// A page that puts navigation requests to the watch hook. It reads the hook at each request, so a
// watcher set after construction takes effect too.
class WatchedPage : public QWebEnginePage {
public:
    WatchedPage(QWebEngineProfile *profile, QObject *parent, WebEngineBackend::Hooks *hooks)
        : QWebEnginePage(profile, parent)
        , _hooks(hooks)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        // The answer is inverted: the watcher's true means stop, while true returned here lets the
        // navigation go on. Without a watcher every request is accepted.
        return !(_hooks->watch && _hooks->watch(url));
    }
    // Pop-up windows are refused.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }

private:
    WebEngineBackend::Hooks *_hooks;
};

// Turns the engine's feature into the text handed to the ask hook. Features not listed, such as
// mouse lock, are still asked about, as "other".
QString permissionKind(QWebEnginePage::Feature feature)
{
    switch (feature) {
    case QWebEnginePage::MediaAudioCapture:
        return QStringLiteral("microphone");
    case QWebEnginePage::MediaVideoCapture:
        return QStringLiteral("camera");
    case QWebEnginePage::MediaAudioVideoCapture:
        return QStringLiteral("camera and microphone");
    case QWebEnginePage::Geolocation:
        return QStringLiteral("location");
    case QWebEnginePage::Notifications:
        return QStringLiteral("notifications");
    default:
        return QStringLiteral("other");
    }
}

// Builds profile, page and view under the caller's widget and forwards the page's signals to the
// hooks. Each hook is tested when its signal fires, so hooks may be filled in or replaced later.
class QtWebEngineBackend : public WebEngineBackend {
public:
    QtWebEngineBackend(QWidget *parent, const QString &userAgentSuffix, Hooks *hooks)
        : _hooks(hooks)
    {
        // An off-the-record profile: nothing of the web content stays on disk.
        _profile = new QWebEngineProfile(parent);
        // Appended after a space, so the engine's own text stays in front; an empty suffix leaves
        // that text unchanged.
        if (!userAgentSuffix.isEmpty())
            _profile->setHttpUserAgent(_profile->httpUserAgent() + QLatin1Char(' ') + userAgentSuffix);
        _page = new WatchedPage(_profile, parent, hooks);
        _page->setBackgroundColor(Qt::transparent);
        // Off by default in the engine; without it content cannot request full screen and the
        // handler below stays idle.
        _page->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
        _view = new QWebEngineView(parent);
        _view->setPage(_page);
        // The page is also the context object of these connections, so deleting it ends them and
        // no hook is called through a dead page.
        QObject::connect(_page, &QWebEnginePage::urlChanged, _page, [hooks](const QUrl &url) {
            if (hooks->urlChanged)
                hooks->urlChanged(url);
        });
        QObject::connect(_page, &QWebEnginePage::titleChanged, _page, [hooks](const QString &title) {
            if (hooks->titleChanged)
                hooks->titleChanged(title);
        });
        QObject::connect(_page, &QWebEnginePage::loadStarted, _page, [hooks] {
            if (hooks->loadingChanged)
                hooks->loadingChanged(true);
        });
        // The success flag is ignored: a failed load ends the loading state as well.
        QObject::connect(_page, &QWebEnginePage::loadFinished, _page, [hooks](bool) {
            if (hooks->loadingChanged)
                hooks->loadingChanged(false);
        });
        QObject::connect(
            _page, &QWebEnginePage::fullScreenRequested, _page, [hooks](QWebEngineFullScreenRequest request) {
                // Entering and leaving both arrive as requests and both must be accepted;
                // toggleOn() tells which one it is.
                request.accept();
                if (hooks->fullScreenChanged)
                    hooks->fullScreenChanged(request.toggleOn());
            });
        QObject::connect(_page, &QWebEnginePage::featurePermissionRequested, _page,
            [this](const QUrl &origin, QWebEnginePage::Feature feature) { askPermission(origin, feature); });
    }

    // Deleting the children here also detaches them from the parent widget, which therefore does
    // not delete them again. The tools window has no parent, so this is what frees it if still
    // open.
    ~QtWebEngineBackend() override
    {
        // The page goes before its profile.
        delete _devTools;
        delete _view;
        delete _page;
        delete _profile;
    }

    QWidget *widget() override { return _view; }
    void load(const QUrl &url) override { _view->load(url); }
    QUrl url() const override { return _page->url(); }
    QString title() const override { return _page->title(); }
    bool canGoBack() const override { return _view->history()->canGoBack(); }
    void goBack() override { _view->back(); }

    void openDevTools() override
    {
        // After the window was closed the guarded pointer is null, so the next call builds a new
        // view and attaches its page again.
        if (!_devTools) {
            _devTools = new QWebEngineView;
            _devTools->setAttribute(Qt::WA_DeleteOnClose);
            _page->setDevToolsPage(_devTools->page());
        }
        _devTools->show();
    }

private:
    // The answer may come long after the request, so the callback carries its own copies of origin
    // and feature.
    void askPermission(const QUrl &origin, QWebEnginePage::Feature feature)
    {
        // Guarded, because the page may be gone by the time the user answers; the answer is then
        // dropped.
        QPointer<QWebEnginePage> page = _page;
        const auto answer = [page, origin, feature](std::optional<bool> granted) {
            if (!page)
                return;
            // No value maps to unknown, true to granted and false to denied.
            page->setFeaturePermission(origin, feature,
                !granted       ? QWebEnginePage::PermissionUnknown
                    : *granted ? QWebEnginePage::PermissionGrantedByUser
                               : QWebEnginePage::PermissionDeniedByUser);
        };
        if (!_hooks->ask) {
            answer(false);
            return;
        }
        _hooks->ask(permissionKind(feature), answer);
    }

    Hooks *_hooks;
    QWebEngineProfile *_profile = nullptr;
    QWebEnginePage *_page = nullptr;
    QWebEngineView *_view = nullptr;
    // Closing the tools window deletes it.
    QPointer<QWebEngineView> _devTools;
};

} // namespace

// The exported name must equal kDovaneWebEngineCreate, and C linkage keeps it unmangled for the
// lookup. The caller owns the returned backend; a null suffix counts as empty.
extern "C" Q_DECL_EXPORT WebEngineBackend *dovane_web_engine_create(
    QWidget *parent, const QString *userAgentSuffix, WebEngineBackend::Hooks *hooks)
{
    return new QtWebEngineBackend(parent, userAgentSuffix ? *userAgentSuffix : QString(), hooks);
}

extern "C" Q_DECL_EXPORT const char *dovane_web_engine_version()
{
    // A string literal, so the caller has nothing to free.
    return QTWEBENGINECORE_VERSION_STR;
}

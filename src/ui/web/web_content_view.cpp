#include "ui/web/web_content_view.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <qtwebenginecoreversion.h>

#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

class WebContentView::Page : public QWebEnginePage {
public:
    Page(QWebEngineProfile *profile, QObject *parent)
        : QWebEnginePage(profile, parent)
    {
    }
    std::function<bool(const QUrl &)> watch;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        return !(watch && watch(url));
    }
    // Pop-up windows are refused.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
};

class WebContentView::Impl {
public:
    QWebEngineProfile *profile = nullptr;
    Page *page = nullptr;
    QWebEngineView *view = nullptr;
    QWebEngineView *devTools = nullptr;
    std::function<void(const QString &, std::function<void(std::optional<bool>)>)> ask;
};

void WebContentView::prepareProcess()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#ifdef Q_OS_UNIX
    // The engine refuses to start its sandbox as root (containers, CI).
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-logging");
}

QString WebContentView::engineVersion()
{
    return QStringLiteral(QTWEBENGINECORE_VERSION_STR);
}

WebContentView::WebContentView(const QString &userAgentSuffix, QWidget *parent)
    : QWidget(parent)
    , _impl(new Impl)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // An off-the-record profile: nothing of the web content stays on disk.
    _impl->profile = new QWebEngineProfile(this);
    if (!userAgentSuffix.isEmpty())
        _impl->profile->setHttpUserAgent(
            _impl->profile->httpUserAgent() + QLatin1Char(' ') + userAgentSuffix);
    _impl->page = new Page(_impl->profile, this);
    _impl->page->setBackgroundColor(Qt::transparent);
    _impl->page->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    _impl->view = new QWebEngineView(this);
    _impl->view->setPage(_impl->page);
    layout->addWidget(_impl->view);
    connect(_impl->page, &QWebEnginePage::urlChanged, this, &WebContentView::urlChanged);
    connect(_impl->page, &QWebEnginePage::titleChanged, this, &WebContentView::titleChanged);
    connect(_impl->page, &QWebEnginePage::loadStarted, this, [this] {
        _loading = true;
        emit loadingChanged(true);
    });
    connect(_impl->page, &QWebEnginePage::loadFinished, this, [this](bool) {
        _loading = false;
        emit loadingChanged(false);
    });
    connect(
        _impl->page, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
            request.accept();
            emit fullScreenChanged(request.toggleOn());
        });
    connect(_impl->page, &QWebEnginePage::featurePermissionRequested, this,
        [this](const QUrl &origin, QWebEnginePage::Feature feature) {
            QPointer<QWebEnginePage> page = _impl->page;
            const auto answer = [page, origin, feature](std::optional<bool> granted) {
                if (!page)
                    return;
                page->setFeaturePermission(origin, feature,
                    !granted       ? QWebEnginePage::PermissionUnknown
                        : *granted ? QWebEnginePage::PermissionGrantedByUser
                                   : QWebEnginePage::PermissionDeniedByUser);
            };
            if (!_impl->ask) {
                answer(false);
                return;
            }
            QString kind;
            switch (feature) {
            case QWebEnginePage::MediaAudioCapture:
                kind = QStringLiteral("microphone");
                break;
            case QWebEnginePage::MediaVideoCapture:
                kind = QStringLiteral("camera");
                break;
            case QWebEnginePage::MediaAudioVideoCapture:
                kind = QStringLiteral("camera and microphone");
                break;
            case QWebEnginePage::Geolocation:
                kind = QStringLiteral("location");
                break;
            case QWebEnginePage::Notifications:
                kind = QStringLiteral("notifications");
                break;
            default:
                kind = QStringLiteral("other");
                break;
            }
            _impl->ask(kind, answer);
        });
}

WebContentView::~WebContentView()
{
    // The page goes before its profile.
    delete _impl->view;
    delete _impl->page;
    delete _impl;
}

void WebContentView::load(const QUrl &url)
{
    _impl->view->load(url);
}

QUrl WebContentView::url() const
{
    return _impl->page->url();
}

QString WebContentView::title() const
{
    return _impl->page->title();
}

bool WebContentView::canGoBack() const
{
    return _impl->view->history()->canGoBack();
}

void WebContentView::goBack()
{
    _impl->view->back();
}

void WebContentView::openDevTools()
{
    if (!_impl->devTools) {
        _impl->devTools = new QWebEngineView;
        _impl->devTools->setAttribute(Qt::WA_DeleteOnClose);
        connect(_impl->devTools, &QObject::destroyed, this, [this] { _impl->devTools = nullptr; });
        _impl->page->setDevToolsPage(_impl->devTools->page());
    }
    _impl->devTools->show();
}

void WebContentView::setNavigationWatch(std::function<bool(const QUrl &)> watch)
{
    _impl->page->watch = std::move(watch);
}

void WebContentView::setPermissionAsker(
    std::function<void(const QString &, std::function<void(std::optional<bool>)>)> ask)
{
    _impl->ask = std::move(ask);
}

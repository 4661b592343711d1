#include "ui/web/web_content_view.h"

#include "ui/web/web_engine_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QVBoxLayout>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#if QT_CONFIG(opengl)
#include <QOpenGLContext>

// Exported by Qt GUI without a public header; the engine sets the same
// context through it when it is started after the application object.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE
#endif

namespace {

#if QT_CONFIG(opengl)
QOpenGLContext *gShareContext = nullptr;

void dropShareContext()
{
    if (QOpenGLContext::globalShareContext() == gShareContext)
        qt_gl_set_global_share_context(nullptr);
    delete gShareContext;
    gShareContext = nullptr;
}
#endif

// The engine looks for Qt's global shared GL context as its library loads
// (it warns without one, and its start-up log reads the context's format).
// Asked for with Qt::AA_ShareOpenGLContexts before the application object,
// that context is made at start-up and maps the GL driver into every start
// (with a software driver such as llvmpipe some 50 MB); made here, only with
// the first web page. The attribute itself would only warn this late.
void shareGlContexts()
{
#if QT_CONFIG(opengl)
    if (QOpenGLContext::globalShareContext())
        return;
    gShareContext = new QOpenGLContext;
    gShareContext->setFormat(QSurfaceFormat::defaultFormat());
    // Like Qt's own: set even when no GL is there; the engine then draws
    // without it, as it does anyway with the GPU turned off.
    gShareContext->create();
    qt_gl_set_global_share_context(gShareContext);
    qAddPostRoutine(dropShareContext);
#endif
}

struct EngineModule {
    DovaneWebEngineCreate create = nullptr;
    DovaneWebEngineVersion version = nullptr;
};

// Loaded once, beside the program (the tests run one folder below it), and
// never unloaded: the engine keeps threads of its own.
const EngineModule &engineModule()
{
    static const EngineModule module = [] {
        EngineModule found;
        shareGlContexts();
        const QString dir = QCoreApplication::applicationDirPath();
        const QStringList places { dir, dir + QStringLiteral("/..") };
        for (const QString &place : places) {
            QLibrary library(QDir(place).filePath(QStringLiteral("dovane_webengine")));
            library.setLoadHints(QLibrary::PreventUnloadHint);
            if (!library.load())
                continue;
            found.create = reinterpret_cast<DovaneWebEngineCreate>(library.resolve(kDovaneWebEngineCreate));
            found.version
                = reinterpret_cast<DovaneWebEngineVersion>(library.resolve(kDovaneWebEngineVersion));
            if (found.create && found.version)
                return found;
            found = {};
        }
        qWarning("the web engine module (dovane_webengine) was not found beside %s", qPrintable(dir));
        return found;
    }();
    return module;
}

} // namespace

struct WebContentView::State {
    WebEngineBackend::Hooks hooks;
    std::unique_ptr<WebEngineBackend> backend;
};

void WebContentView::prepareProcess()
{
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
    const auto &module = engineModule();
    return module.version ? QString::fromLatin1(module.version()) : QString();
}

WebContentView::WebContentView(const QString &userAgentSuffix, QWidget *parent)
    : QWidget(parent)
    , _state(std::make_unique<State>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto &hooks = _state->hooks;
    hooks.urlChanged = [this](const QUrl &url) { emit urlChanged(url); };
    hooks.titleChanged = [this](const QString &title) { emit titleChanged(title); };
    hooks.loadingChanged = [this](bool loading) {
        _loading = loading;
        emit loadingChanged(loading);
    };
    hooks.fullScreenChanged = [this](bool on) { emit fullScreenChanged(on); };
    if (const auto create = engineModule().create) {
        _state->backend.reset(create(this, &userAgentSuffix, &hooks));
        layout->addWidget(_state->backend->widget());
    }
}

WebContentView::~WebContentView()
{
    // The engine's page goes before the hooks it calls.
    _state->backend.reset();
}

void WebContentView::load(const QUrl &url)
{
    if (_state->backend)
        _state->backend->load(url);
}

QUrl WebContentView::url() const
{
    return _state->backend ? _state->backend->url() : QUrl();
}

QString WebContentView::title() const
{
    return _state->backend ? _state->backend->title() : QString();
}

bool WebContentView::canGoBack() const
{
    return _state->backend && _state->backend->canGoBack();
}

void WebContentView::goBack()
{
    if (_state->backend)
        _state->backend->goBack();
}

void WebContentView::openDevTools()
{
    if (_state->backend)
        _state->backend->openDevTools();
}

void WebContentView::setNavigationWatch(std::function<bool(const QUrl &)> watch)
{
    _state->hooks.watch = std::move(watch);
}

void WebContentView::setPermissionAsker(
    std::function<void(const QString &, std::function<void(std::optional<bool>)>)> ask)
{
    _state->hooks.ask = std::move(ask);
}

#include "ui/main/main_window.h"

#include "ui/base/scroll_keys.h"
#include "ui/batch/bill_batch_route_observer.h"
#include "ui/home/home_page.h"
#include "ui/main/fps_overlay.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/platform/window_frame.h"
#include "ui/theme/theme_state.h"
#include "ui/toast/toast_overlay.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace {
// Lays the navigator and the overlays over each other, all filling the window.
class ShellHost : public QWidget {
public:
    using QWidget::QWidget;
    void resizeEvent(QResizeEvent *) override
    {
        for (auto *c : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (c->objectName() == QLatin1String("fps_overlay"))
                c->move(8, 8);
            else
                c->setGeometry(rect());
        }
    }
};
} // namespace

MainWindow::MainWindow(QWidget *root, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main_window"));
    setMinimumSize(WindowSizeRules::kMinWidth, WindowSizeRules::kMinHeight);
    setWindowTitle(QStringLiteral("Dovane"));
    resize(
        static_cast<int>(WindowSizeRules::kDefaultWidth), static_cast<int>(WindowSizeRules::kDefaultHeight));

    auto *host = new ShellHost(this);
    host->setObjectName(QStringLiteral("shell_host"));
    _navigator = new Navigator(host);
    _toasts = new ToastOverlay(host);
    _fps = new FpsOverlay(this, host);
    _fps->hide();
    setCentralWidget(host);
    Navigator::setMain(_navigator);
    installBillBatchRouteObserver(_navigator);
    ToastOverlay::setMain(_toasts);
    ToastOverlay::installCoreSink();
    // Toasts keep clear of the open sheet's or dialog's panel.
    connect(_navigator, &Navigator::stackChanged, _toasts, [this] {
        Route *top = _navigator->top();
        _toasts->keepClearOf(top && top->isOverlay() ? top->content() : nullptr);
    });

    _navigator->pushPage(root ? root : new HomePage(), QStringLiteral("/"));

    _saveTimer.setSingleShot(true);
    _saveTimer.setInterval(kSaveSizeDebounceMs);
    connect(&_saveTimer, &QTimer::timeout, this, &MainWindow::saveSize);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, &MainWindow::refreshWindowBrightness);
}

MainWindow::~MainWindow() = default;

std::vector<DisplayArea> MainWindow::currentDisplays()
{
    std::vector<DisplayArea> out;
    for (QScreen *s : QGuiApplication::screens())
        out.push_back({ QSizeF(s->size()), QSizeF(s->availableSize()) });
    return out;
}

QRect MainWindow::primaryArea()
{
    if (QScreen *s = QGuiApplication::primaryScreen())
        return s->availableGeometry();
    return {};
}

void MainWindow::configure(const std::vector<DisplayArea> &displays, QRect centreArea)
{
    std::optional<double> w, h;
    if (_sizeStore.read) {
        w = _sizeStore.read(kWidthKey);
        h = _sizeStore.read(kHeightKey);
    }
    if (_requestedSize) {
        w = _requestedSize->width();
        h = _requestedSize->height();
    }
    const QSize size = WindowSizeRules::initialSize(w, h, WindowSizeRules::smallestVisibleSize(displays));
    refreshWindowBrightness();
    setMinimumSize(WindowSizeRules::kMinWidth, WindowSizeRules::kMinHeight);
    if (centreArea.isValid())
        setGeometry(WindowSizeRules::centredIn(size, centreArea));
    else
        resize(size);
    refreshTitle();
    // Configuring is not a user resize: nothing to store yet.
    _saveTimer.stop();
}

void MainWindow::setTitleSource(std::function<QString()> source)
{
    _titleSource = std::move(source);
    refreshTitle();
}

void MainWindow::refreshTitle()
{
    if (!_titleSource)
        return;
    const QString title = _titleSource();
    if (!title.isEmpty())
        setWindowTitle(title);
}

void MainWindow::refreshWindowBrightness()
{
    _frameDark = ThemeState::instance().frameDark();
    setWindowFrameDark(this, _frameDark);
}

void MainWindow::setFpsOverlayVisible(bool visible)
{
    _fps->setVisible(visible);
    if (visible)
        _fps->raise();
}

bool MainWindow::fpsOverlayVisible() const
{
    return !_fps->isHidden();
}

void MainWindow::closeCurrentRouteOrHideWindow()
{
    if (_navigator && _navigator->maybePop())
        return;
    hide();
}

void MainWindow::keyPressEvent(QKeyEvent *e)
{
    // With a focused widget inside the navigator the key has passed its routes already.
    const QWidget *focused = QApplication::focusWidget();
    if ((e->key() == Qt::Key_Escape || ScrollKeys::isScrollKey(e)) && _navigator && _navigator->top()
        && (!focused || !_navigator->isAncestorOf(focused)) && !_forwardingKey) {
        // Through the top page first, so its own keys (an open drop-down) come
        // before the route's; unhandled, the key climbs back up to here.
        Route *top = _navigator->top();
        QWidget *target = top->content() ? top->content() : top;
        _forwardingKey = true;
        e->ignore();
        QCoreApplication::sendEvent(target, e);
        _forwardingKey = false;
        if (e->isAccepted())
            return;
    }
    QMainWindow::keyPressEvent(e);
}

void MainWindow::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    if (isVisible())
        _saveTimer.start();
}

void MainWindow::saveSize()
{
    if (_sizeStore.write) {
        _sizeStore.write(kWidthKey, width());
        _sizeStore.write(kHeightKey, height());
    }
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    // A pending size write still lands before the window goes.
    if (_saveTimer.isActive()) {
        _saveTimer.stop();
        saveSize();
    }
    QMainWindow::closeEvent(e);
}

#pragma once

#include "core/window/window_size_rules.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class Navigator;
class ToastOverlay;
class FpsOverlay;

// Where the window keeps its last size ("window_last_w" / "window_last_h").
struct WindowSizeStore {
    std::function<std::optional<double>(const QString &key)> read;
    std::function<void(const QString &key, double value)> write;
};

// The one top-level window: the navigator with the home route, the toast
// layer over it and the frame-rate overlay on top.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kSaveSizeDebounceMs = 300;
    static inline const QString kWidthKey = QStringLiteral("window_last_w");
    static inline const QString kHeightKey = QStringLiteral("window_last_h");

    // `root` is the body of the bottom route; the home page when none.
    explicit MainWindow(QWidget *root = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

    Navigator *navigator() const { return _navigator; }
    ToastOverlay *toasts() const { return _toasts; }

    void setSizeStore(WindowSizeStore store) { _sizeStore = std::move(store); }
    // Size from the store clamped to `displays`, minimum size, centred in
    // `centreArea`, title; the window is not shown here.
    void configure(const std::vector<DisplayArea> &displays, QRect centreArea);
    // A size asked for on the command line, used instead of the stored one
    // (still clamped to the displays).
    void setRequestedSize(std::optional<QSize> size) { _requestedSize = size; }
    // Every display of the system as the size rules see it.
    static std::vector<DisplayArea> currentDisplays();
    static QRect primaryArea();

    // The title follows the loaded catalogue's app name.
    void setTitleSource(std::function<QString()> source);
    void refreshTitle();

    // Dark or light window frame, following the theme id.
    void refreshWindowBrightness();
    bool frameDark() const { return _frameDark; }

    void setFpsOverlayVisible(bool visible);
    bool fpsOverlayVisible() const;

    // Pops the top route when it may; else hides the window.
    void closeCurrentRouteOrHideWindow();

protected:
    void resizeEvent(QResizeEvent *) override;
    void closeEvent(QCloseEvent *) override;
    // Esc and the page keys with the focus outside every route go to the top route.
    void keyPressEvent(QKeyEvent *) override;

private:
    void saveSize();

    Navigator *_navigator;
    ToastOverlay *_toasts;
    FpsOverlay *_fps;
    WindowSizeStore _sizeStore;
    std::function<QString()> _titleSource;
    QTimer _saveTimer;
    bool _frameDark = false;
    bool _forwardingKey = false;
    std::optional<QSize> _requestedSize;
};

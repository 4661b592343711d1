#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "core/functions.h"

// What a caller may set on one toast; the rest takes the overlay's defaults.
struct OverlayToast {
    QString text;
    std::optional<int> durationMs;
    std::optional<QColor> background;
    std::optional<QColor> textColor;
    std::optional<double> radius;
    std::optional<QMargins> padding;
    std::optional<int> fontSize;
};

// The toast layer over the whole window: toasts centred, stacked when several
// are shown (a new one does not dismiss the others), never taking the mouse.
// A text already on screen is not shown a second time while it stays. While
// a sheet or dialog is open the toasts keep clear of its panel, which may ask
// the person to read something (a fingerprint, the field to correct).
class ToastOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultDurationMs = 2300;
    static constexpr int kAnimationMs = 250;

    explicit ToastOverlay(QWidget *parent = nullptr);

    void showToast(const OverlayToast &request);
    // The toasts currently shown, oldest first (their texts).
    QStringList visibleTexts() const;
    // Keeps the toasts out of this widget's area while it shows (followed as
    // it moves or grows); none: centred in the window.
    void keepClearOf(QWidget *panel);

    // The overlay of the main window, where the process-wide toast goes.
    static ToastOverlay *main();
    // What the overlay shows for a toast asked for by the core: the theme's
    // toast colours, or red with corners of 16 for an error.
    static OverlayToast fromCoreRequest(
        const ToastRequest &request, const QString &themeId, bool platformDark);
    // Sends the core's toasts to the main overlay (and their spoken text to
    // screen readers).
    static void installCoreSink();
    static void setMain(ToastOverlay *overlay);

protected:
    void resizeEvent(QResizeEvent *) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void relayout();

    QPointer<QWidget> _clearOf;
};

#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

// What a caller may set on one toast; the rest takes the overlay's defaults.
struct ToastRequest {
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
class ToastOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultDurationMs = 2300;
    static constexpr int kAnimationMs = 250;

    explicit ToastOverlay(QWidget *parent = nullptr);

    void showToast(const ToastRequest &request);
    // The toasts currently shown, oldest first (their texts).
    QStringList visibleTexts() const;

    // The overlay of the main window, where the process-wide toast goes.
    static ToastOverlay *main();
    static void setMain(ToastOverlay *overlay);

protected:
    void resizeEvent(QResizeEvent *) override;
    bool event(QEvent *e) override;

private:
    void relayout();
};

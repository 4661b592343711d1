#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QMargins>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

// Largest body of the confirm dialog in a window: max(half the width, 300)
// wide and 0.75 of the height tall; a window without height sets no height
// limit (and the body takes the width).
struct DialogReactLimits {
    double maxWidth = 300;
    std::optional<double> maxHeight;
};
DialogReactLimits dialogReactLimits(QSizeF window);
QMargins dialogReactInsetPadding(QSizeF window);

// The first-generation confirm dialog: bold title, optional message and up
// to two equal-width buttons (cancel left, action right), or a plain rounded
// frame around `content`.
class DVDialogReact : public QWidget {
public:
    struct Options {
        QWidget *content = nullptr;
        QWidget *titleWidget = nullptr;
        std::optional<QString> title;
        QWidget *messageWidget = nullptr;
        std::optional<QString> message;
        std::optional<QString> actionText;
        std::optional<QString> cancelText;
        std::optional<QColor> actionColor;
        std::function<void()> onAction;
        std::function<void()> onCancel;
        QMargins padding { 24, 20, 24, 20 };
        bool withCancel = true;
        bool withAction = true;
        std::optional<QMargins> insetPadding;
    };
    explicit DVDialogReact(Options options, QWidget *parent = nullptr);

    // The two button builders. Both close the dialog's route before their
    // callback runs.
    static QWidget *buildActionButton(
        const QString &text, QColor background, QColor textColor, std::function<void()> onTap);
    static QWidget *buildCancelButton(std::function<void()> onCancel, std::optional<QString> cancelText);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QSizeF windowSize() const;
    Options _o;
};

// Background of the dialog frame: 0xFF1A1B1F dark, the theme's dialog colour
// otherwise.
QColor dialogReactBackground();

// Shows a DVDialogReact in a dialog route; the barrier closes it when
// `barrierDismissible`. Completes when it closes (always with no value).
QCoro::Task<> showDialogReact(QWidget *context, DVDialogReact *dialog, bool barrierDismissible = false,
    QString routeName = QStringLiteral("dv_dialog_react"));

#pragma once

#include "ui/widget/action_item.h"

#include <QMargins>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class DVTappable;

// One tip of a guide; with a dot, the lines stand 1.8 font sizes apart.
class GuideItemDotWidget : public QWidget {
    Q_OBJECT
public:
    GuideItemDotWidget(QString text, bool showDot, QWidget *parent = nullptr);
    bool showDot() const { return _showDot; }
    QString text() const { return _text; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double fontSize() const;
    QRectF textRect(double width) const;

    QString _text;
    bool _showDot;
};

// A closable guide card at the top or bottom of a page: title, tips and
// action chips. Closed once, it stays closed for that user (per-user key).
class DVPageGuideWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        std::optional<QString> closeKey;
        QStringList tips;
        std::function<QWidget *()> builder;
        std::optional<QMargins> margin;
        std::optional<QMargins> closedMargin;
        QList<ActionItem> actions;
    };
    explicit DVPageGuideWidget(Options options, QWidget *parent = nullptr);

    bool shown() const { return _shown; }
    DVTappable *closeButton() const { return _close; }
    QList<GuideItemDotWidget *> tipWidgets() const;
    void closeGuide();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool closable() const;

    Options _o;
    bool _shown = true;
    QWidget *_card = nullptr;
    DVTappable *_close = nullptr;
};

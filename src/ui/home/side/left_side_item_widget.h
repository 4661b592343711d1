#pragma once

#include "ui/base/dv_tappable.h"

#include <QColor>

#include <functional>

// One navigation item of the left column: the icon tinted in one colour, a
// small gap and the title in the same colour. The whole row takes the press.
class LeftSideItemWidget : public DVTappable {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString key;
        bool selected = false;
        QString icon;
        QString selectedIcon;
        std::function<void(const QString &key)> action;
    };
    explicit LeftSideItemWidget(Options options, QWidget *parent = nullptr);

    QString key() const { return _o.key; }
    QString title() const { return _o.title; }
    bool selected() const { return _o.selected; }
    void setSelected(bool selected);
    // The icon and colour drawn now.
    QString shownIcon() const { return _o.selected ? _o.selectedIcon : _o.icon; }
    QColor shownColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    FocusRingStyle focusRingStyle() const override;

private:
    Options _o;
};

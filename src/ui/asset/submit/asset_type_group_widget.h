#pragma once

#include "bean/asset_type.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QWidget>

#include <functional>

// One titled group of account types in a rounded card: a grid of cells,
// each the type's icon over its name; a tap picks the type. The arrow keys
// walk the cells (Up and Down leave the group at its edges), Enter or Space
// picks the marked one.
class AssetTypeGroupWidget : public QWidget {
    Q_OBJECT
public:
    AssetTypeGroupWidget(AssetTypeGroup typeGroup, std::function<void(const AssetType &)> onChooseType,
        QColor groupBackground, QWidget *parent = nullptr);

    // Each cell's picture, this many across, 4 below the cell's top.
    static constexpr int kIconSize = 34;

    // Five columns of square cells in Chinese, else four of ratio 1.5.
    static int columnCount(bool chinese);
    static double childAspectRatio(bool chinese);
    // The cell's name; "Error" for a type without one.
    static QString cellName(const AssetType &type);
    // A cell's width in a group that wide: the columns share it, up to a
    // phone's cell.
    static double cellWidth(int width, int columns);

    // A cell's name as drawn: the text (elided only when nothing else fits),
    // its font and flags, and the box under the picture it is drawn in.
    struct NameLabel {
        QString text;
        QFont font;
        int flags = 0;
        QRect box;
    };
    // On one line at `font` when it fits `box`, else on two, a little
    // smaller when it must be; elided at the smallest size.
    static NameLabel fitName(const QString &name, const QFont &font, const QRect &box);
    NameLabel nameLabel(int index) const;

    const AssetTypeGroup &typeGroup() const { return _group; }
    void setGroupBackground(QColor background);
    QRect cellRect(int index) const;
    // The cell the keyboard stands on; -1 before the group had focus.
    int cursor() const { return _cursor; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    bool chinese() const;
    int cellAt(QPoint at) const;
    void moveCursor(int index);
    QList<AssetType> types() const { return _group.types.value_or(QList<AssetType>()); }

    AssetTypeGroup _group;
    std::function<void(const AssetType &)> _onChoose;
    QColor _background;
    int _cursor = -1;
    int _pressed = -1;
    bool _keyboard = false;
};

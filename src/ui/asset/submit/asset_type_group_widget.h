#pragma once

#include "bean/asset_type.h"

#include <QColor>
#include <QWidget>

#include <functional>

// One titled group of account types in a rounded card: a grid of cells,
// each the type's icon over its name; a tap picks the type.
class AssetTypeGroupWidget : public QWidget {
    Q_OBJECT
public:
    AssetTypeGroupWidget(AssetTypeGroup typeGroup, std::function<void(const AssetType &)> onChooseType,
        QColor groupBackground, QWidget *parent = nullptr);

    // Five columns of square cells in Chinese, else four of ratio 1.5.
    static int columnCount(bool chinese);
    static double childAspectRatio(bool chinese);
    // The cell's name; "Error" for a type without one.
    static QString cellName(const AssetType &type);

    QRect cellRect(int index) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool chinese() const;
    QList<AssetType> types() const { return _group.types.value_or(QList<AssetType>()); }

    AssetTypeGroup _group;
    std::function<void(const AssetType &)> _onChoose;
    QColor _background;
};

#pragma once

#include "bean/asset.h"

#include <QWidget>

// The row with an account's initial amount in the account's bill list.
class AssetInitValueWidget : public QWidget {
    Q_OBJECT
public:
    explicit AssetInitValueWidget(Asset asset, QWidget *parent = nullptr);
    static QString amountText(const Asset &asset);

protected:
    void paintEvent(QPaintEvent *) override;
};

#pragma once

#include "bean/asset.h"

#include <QAbstractButton>

#include <optional>

// One account card of the transfer sub-page: icon, name (or the side's
// hint) and balance, painted. The out card's balance is its own button.
class TransferAssetCard : public QAbstractButton {
    Q_OBJECT
public:
    TransferAssetCard(bool isOut, QWidget *parent = nullptr);

    void setAsset(const std::optional<Asset> &asset);
    const std::optional<Asset> &asset() const { return _asset; }
    QString balanceText() const;
    double balance() const;
    QAbstractButton *fillButton() const { return _fill; }
    QSize sizeHint() const override;

signals:
    void fillAll(double balance);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool _isOut;
    std::optional<Asset> _asset;
    QAbstractButton *_fill;
};

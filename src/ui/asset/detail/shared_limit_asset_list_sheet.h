#pragma once

#include "bean/asset.h"
#include "ui/asset/preview/asset_list_model.h"
#include "ui/widget/sheet/listsheet/dovane_list_sheet.h"

#include <QHash>

// The credit cards that share one limit, read-only: the owning card first,
// then the cards that share its limit. Local only; a tap does nothing.
class SharedLimitAssetListSheet : public AbsListSheetWidget<Asset> {
public:
    explicit SharedLimitAssetListSheet(Asset card, QWidget *parent = nullptr);

    // Opens the sheet for `card` over `context`.
    static void show(QWidget *context, Asset card);

    // The painted row of the listed card at `index`.
    const AssetListRow &rowAt(int index) const;

protected:
    QCoro::Task<std::optional<QList<Asset>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<Asset>> local) override;
    QCoro::Task<std::optional<QList<Asset>>> loadFromAPI() override;
    void onGetData(std::optional<QList<Asset>> list) override;

    int itemHeight(int index, int width) const override;
    void paintItem(QPainter &p, const QRect &rect, int index) const override;
    QString itemLabel(int index) const override;

private:
    Asset _card;
    QList<AssetListRow> _rows;
};

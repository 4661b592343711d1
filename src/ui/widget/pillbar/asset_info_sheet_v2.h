#pragma once

#include "bean/asset.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

// One fact of the account sheet.
struct AssetInfoRow {
    enum class Kind { bank, initial, created, counted, remark };
    Kind kind;
    QString label;
    QString value;
};

// Bank (subtypes 12 and 21 with a bank name), initial amount (when set, in
// the account's currency sign or the base one; no sign while multi-currency
// is off), creation date, counted in total, remark (when not empty).
QList<AssetInfoRow> assetInfoRows(const Asset &asset);

// The deletion flow of accounts: the confirm dialogs, the checks and the
// deletion itself; true once the account is deleted. The asset screens
// install it; without one nothing is deleted.
using AssetDeleteFlow = std::function<QCoro::Task<bool>(QWidget *context, Asset asset)>;
void setAssetDeleteFlow(AssetDeleteFlow flow);

// The rows of one account; a tap on the remark copies it.
class AssetInfoBodyV2 : public QWidget {
public:
    explicit AssetInfoBodyV2(Asset asset, QWidget *parent = nullptr);
};

// The facts of one account in a sheet with a Delete action. The sheet
// closes before the deletion flow starts, which then shows over the page;
// `onDeleted` runs once the account is gone.
QCoro::Task<> showAssetInfoSheetV2(QWidget *context, Asset asset, std::function<void()> onDeleted);

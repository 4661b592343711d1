#pragma once

#include "bean/asset.h"

#include <QWidget>

#include <functional>
#include <optional>

class AddBillActionChip;

// The account chip of the entry page's option row: the account chosen for
// the current bill type; absent while accounts are hidden and on the
// transfer tabs (transfers choose their accounts on their sub-page).
class SubmitBillAssetWidget : public QWidget {
    Q_OBJECT
public:
    SubmitBillAssetWidget(int margin, std::function<void()> onTap, QWidget *parent = nullptr);

    void setState(bool showAsset, int billType, const Asset *asset);
    AddBillActionChip *chip() const { return _chip; }
    static QString labelOf(const Asset *asset, bool multiCurrency, const QString &baseCurrency);

private:
    AddBillActionChip *_chip;
};

#pragma once

#include "bean/asset.h"
#include "bean/asset_group.h"
#include "bean/asset_type.h"
#include "bean/bank.h"
#include "core/asset/asset_form.h"
#include "ui/asset/submit/asset_form_kit.h"
#include "ui/asset/submit/set_credit_limit_widget.h"

#include <QPointer>

class ProcessButton;
class ServerUnreachableNotice;

// Creates an account of types 1 to 4 or edits one. The form edits a copy:
// the caller's record is never written, and a failed save leaves it as it
// was while the form stays open with what was entered.
class SubmitAssetCommonWidget : public AssetFormFrame {
    Q_OBJECT
public:
    SubmitAssetCommonWidget(std::optional<AssetType> assetType, std::optional<Bank> bank,
        std::optional<Asset> editAsset, QWidget *parent = nullptr);
    ~SubmitAssetCommonWidget() override;

    static void show(QWidget *context, std::optional<AssetType> assetType, std::optional<Bank> bank,
        std::optional<Asset> editAsset);

    bool isEdit() const { return _editAsset.has_value(); }
    bool isCredit() const { return _selectedType.type == Asset::typeCredit; }
    const AssetType &selectedType() const { return _selectedType; }
    const std::optional<Asset> &editAsset() const { return _editAsset; }
    bool isSaving() const { return _isSaving; }
    QString titleText() const;

    // Form values (tests set them as a tap would).
    void setSelectedType(const AssetType &type, std::optional<Bank> bank);
    void setStateDate(int day);
    void setPayDate(std::optional<QString> value);
    void setCreditLimit(std::optional<double> limit, std::optional<Asset> shared);
    void setIncount(bool on);
    void setStateIn(bool on);
    void setCurrency(const QString &code);
    int stateDate() const { return _stateDate; }
    std::optional<QString> payDate() const { return _payDate; }
    std::optional<double> creditLimit() const { return _creditLimit; }
    std::optional<double> installTotal() const { return _installTotal; }
    // The opening loads have ended.
    bool loaded() const { return _loaded; }

    void onSave();
    // The local account-type row with the same type and subtype, if any.
    static std::optional<AssetType> matchAssetType(
        const std::vector<AssetTypeWrapper> &rows, const AssetType &type);
    const std::optional<Bank> &bank() const { return _bank; }
    AssetFormIcon *typeIcon() const { return _typeIcon; }
    SetCreditLimitWidget *limitWidget() const { return _limitWidget; }

private:
    void rebuild();
    void refreshValues();
    QCoro::Task<> load();
    QCoro::Task<> initAssetType(AssetType type, QString icon);
    QCoro::Task<> chooseType();
    QCoro::Task<> chooseStateDate();
    QCoro::Task<> choosePayDate();
    QCoro::Task<> chooseLimit();
    QCoro::Task<> chooseShareLimit();
    QCoro::Task<> chooseGroup();
    QCoro::Task<> chooseCurrency();
    QCoro::Task<> save();
    QCoro::Task<> submit(Asset record, std::optional<AssetDiffParams> diff, UserLog log);
    AssetFormInput input() const;

    std::optional<Asset> _editAsset;
    AssetType _selectedType;
    std::optional<Bank> _bank;
    QString _currency;
    double _initMoney = 0;
    std::optional<double> _installTotal;
    bool _incount = true;
    bool _isSaving = false;
    int _stateDate = -1;
    bool _stateIn = false;
    std::optional<QString> _payDate;
    std::optional<double> _creditLimit;
    std::optional<Asset> _shareLimitAsset;
    bool _sharedByOthers = false;
    std::vector<AssetGroup> _groups;
    QString _groupId;
    bool _loaded = false;

    QPointer<TextEditingController> _name;
    QPointer<TextEditingController> _remark;
    QPointer<TextEditingController> _money;
    AssetValueRow _typeRow;
    AssetValueRow _groupRow;
    AssetValueRow _limitRow;
    AssetValueRow _stateRow;
    AssetValueRow _payRow;
    AssetValueRow _currencyRow;
    AssetValueRow _installRow;
    AssetSwitchRow _stateInRow;
    AssetSwitchRow _incountRow;
    QPointer<OptionEditItem> _nameRow;
    QPointer<OptionEditItem> _moneyRow;
    QPointer<ProcessButton> _save;
    // The address that did not answer the last save; its notice is made
    // again with the rows.
    std::optional<QString> _unreachableHost;
    QPointer<ServerUnreachableNotice> _unreachable;
    QPointer<AssetFormIcon> _typeIcon;
    QPointer<SetCreditLimitWidget> _limitWidget;
    AssetSubmitPresenter *_presenter;
};

#pragma once

#include "bean/asset.h"
#include "core/debt/debt_act_presenters.h"
#include "ui/asset/debtloan/debt_form_rows.h"

class AssetFormImageRow;
class ProcessButton;

// Opens a debt (51) or a loan (52), or edits one's name, dates and
// counted-in flag. The server stores the account and the act's bill; the
// page edits a copy, so a failed save leaves the caller's record as it was.
class SubmitLoanPage : public AssetFormFrame {
    Q_OBJECT
public:
    SubmitLoanPage(int assetSType, std::optional<Asset> editAsset, QWidget *parent = nullptr);

    static void show(QWidget *context, int assetSType, std::optional<Asset> editAsset);

    bool isDebt() const;
    bool isEdit() const { return _edit.has_value(); }
    QString titleText() const;
    DebtFormRows *rows() const { return _rows; }
    AssetFormImageRow *images() const { return _images; }
    bool isSaving() const { return _saving; }
    void setIncount(bool on) { _incount = on; }
    void onSave();

private:
    QCoro::Task<> save(Asset record, Json params);

    int _stype;
    std::optional<Asset> _edit;
    bool _incount = true;
    bool _saving = false;
    QPointer<TextEditingController> _name;
    QPointer<TextEditingController> _money;
    QPointer<TextEditingController> _remark;
    QPointer<OptionEditItem> _nameRow;
    QPointer<OptionEditItem> _moneyRow;
    QPointer<ProcessButton> _save;
    DebtFormRows *_rows;
    AssetFormImageRow *_images = nullptr;
    SubmitLoanPresenterImpl *_presenter;
};

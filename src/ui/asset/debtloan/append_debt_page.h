#pragma once

#include "common/records/bill.h"
#include "core/debt/debt_act_presenters.h"
#include "ui/asset/debtloan/debt_form_rows.h"

class AssetFormImageRow;
class ProcessButton;

// A further borrowing or lending on a debt or loan, or the edit of such a
// bill. Local first: the bill and the balances are stored together, then
// pushed; the page closes once the push went through. An edited bill stays
// in its own book unless the user picks another.
class AppendDebtPage : public AssetFormFrame {
    Q_OBJECT
public:
    AppendDebtPage(std::optional<Asset> account, std::optional<Bill> bill, QWidget *parent = nullptr);

    bool isEdit() const { return _bill.has_value(); }
    bool isDebt() const;
    QString titleText() const;
    DebtFormRows *rows() const { return _rows; }
    AssetFormImageRow *images() const { return _images; }
    const std::optional<Asset> &current() const { return _current; }
    bool isSaving() const { return _saving; }
    TextEditingController *amount() const { return _money; }
    void onSave();

private:
    QCoro::Task<> loadAccounts();
    QCoro::Task<> save();

    std::optional<Asset> _current;
    std::optional<Bill> _bill;
    bool _saving = false;
    QPointer<TextEditingController> _name;
    QPointer<TextEditingController> _money;
    QPointer<TextEditingController> _remark;
    QPointer<OptionEditItem> _moneyRow;
    QPointer<ProcessButton> _save;
    DebtFormRows *_rows;
    AssetFormImageRow *_images = nullptr;
    AppendDebtPresenterImpl *_presenter;
};

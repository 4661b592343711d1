#pragma once

#include "bean/asset.h"
#include "bean/currency_values.h"
#include "common/records/tag.h"
#include "core/baoxiao/select_bill_notifier.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class DVTappable;
class DVButtonV2;
class ImagePanelWidget;
class SelectTagsListTile;

// The form that completes a reimbursement of the selected bills: account,
// amount, time and remark, the currency check, then the server operation.
// Inline in the page's bottom panel, or in a full-height sheet.
class BoxiaoFinishSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kLastAssetKey = "bx_last_in_asset";

    explicit BoxiaoFinishSheet(bool fullHeight, QWidget *parent = nullptr);

    // The source currency codes of the selection; bills without currency
    // values together give the empty code.
    static QSet<QString> allCurrencies(const QHash<qint64, Bill> &bills);

    const std::optional<Asset> &targetAccount() const { return _account; }
    void setTargetAccount(std::optional<Asset> account);
    const std::optional<double> &customAmount() const { return _custom; }
    // A typed amount; false (and a toast) when it is too large.
    bool setCustomAmount(double amount);
    const std::optional<CurrencyValues> &currencyValues() const { return _values; }
    void setCurrencyValues(CurrencyValues values);
    double finalMoney() const;
    qint64 time() const { return _time; }
    void setTime(qint64 seconds);
    QLineEdit *remarkInput() const { return _remark; }
    QLabel *amountLabel() const { return _amount; }
    DVButtonV2 *doneButton() const { return _done; }
    // Only while the tag switch is on.
    SelectTagsListTile *tagsRow() const { return _tagsRow; }
    const std::optional<QList<Tag>> &tags() const { return _tags; }
    // The images row only while the bill-image switch is on; the panel always.
    DVTappable *imagesRow() const { return _imagesRow; }
    ImagePanelWidget *imagePanel() const { return _panel; }
    bool imagePanelOpen() const { return _panelOpen; }
    void toggleImagePanel();
    // The amount rules in a sheet.
    void showMoneyTipsSheet();
    bool running() const { return _running; }

    // False when the completion must wait: several currencies, or values to set first.
    QCoro::Task<bool> checkCurrency();
    QCoro::Task<> onNext();
    // Runs after the user confirmed.
    QCoro::Task<bool> doBaoXiao();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<> _loadLastInAsset();
    QCoro::Task<> _showChooseAssetSheet();
    QCoro::Task<> _showInputMoney();
    QCoro::Task<> _showDatePicker();
    void refresh();

    bool _fullHeight;
    bool _accountsOn;
    bool _billTimeOn;
    bool _running = false;
    std::shared_ptr<SelectBillNotifier> _selection;
    std::optional<double> _custom;
    qint64 _time = 0;
    std::optional<Asset> _account;
    std::optional<CurrencyValues> _values;
    QLabel *_accountValue = nullptr;
    QLabel *_amount = nullptr;
    QLabel *_timeValue = nullptr;
    QLineEdit *_remark = nullptr;
    DVButtonV2 *_done = nullptr;
    SelectTagsListTile *_tagsRow = nullptr;
    std::optional<QList<Tag>> _tags;
    DVTappable *_imagesRow = nullptr;
    QLabel *_imageIndicator = nullptr;
    ImagePanelWidget *_panel = nullptr;
    bool _panelOpen = false;
};

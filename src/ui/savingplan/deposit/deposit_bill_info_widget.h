#pragma once

#include "bean/asset.h"
#include "bean/book.h"
#include "bean/currency_values.h"
#include "bean/saving_plan.h"
#include "common/records/tag.h"
#include "ui/widget/image/image_panel_widget.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class DVButtonV2;
class FlowLayout;
class OptionItem;
class QLabel;
class QVBoxLayout;
struct AssetValueRow;

// The transfer bill a deposit can carry.
struct SavingPlanDepositBillInfo {
    std::optional<Book> book;
    std::optional<Asset> outAsset; // the money leaves it
    std::optional<Asset> inAsset; // the money enters it
    QList<Tag> tags;
    std::optional<QStringList> images;
    std::optional<CurrencyValues> currencyValues;

    // The bill information the server reads ("billInfo"), keys in order.
    Json toExtra() const;
};

// The lower part of the deposit page: switched off it is one button; on, it
// collects the book, both accounts, tags and images of the transfer bill the
// server makes with the deposit. The collected values survive switching it
// off and on for the life of the page.
class DepositBillInfoWidget : public QWidget {
    Q_OBJECT
public:
    using OnCurrencyValues = std::function<void(const CurrencyValues &)>;
    static inline const QString kGuideKey = QStringLiteral("SavingPlanAddBillGuide");

    DepositBillInfoWidget(SavingPlan plan, OnCurrencyValues onCurrencyValues, QWidget *parent = nullptr);

    // True when the page may save; otherwise a message was shown or the
    // conversion dialog opened.
    QCoro::Task<bool> checkBillInfo(double amount);
    std::optional<SavingPlanDepositBillInfo> getBillInfo() const;
    void onAmountChanged();

    bool addBill() const { return _addBill; }
    const SavingPlanDepositBillInfo &info() const { return _info; }
    // Chooser outcomes, as the sheets report them.
    void chooseOut(std::optional<Asset> asset);
    // False when the account's currency is not the plan's (the dialog explains).
    QCoro::Task<bool> chooseIn(std::optional<Asset> asset);
    void setBook(Book book);
    void setTags(QList<Tag> tags);
    void switchAddBill();
    void closePanel();
    ImagePanelWidget *imagePanel() const { return _images; }
    // "Name(¥)" with multi-currency on, the name alone otherwise.
    static QString assetName(const std::optional<Asset> &asset);

private:
    void refresh();
    QCoro::Task<> showGuide();
    QCoro::Task<> pickBook();
    QCoro::Task<> pickTags();
    QCoro::Task<> pickAsset(bool out);
    QCoro::Task<std::optional<CurrencyValues>> showSetCurrencyDialog(double amount);
    QCoro::Task<bool> checkInAssetCurrency(const Asset &asset);
    QString planCurrency() const;

    SavingPlan _plan;
    OnCurrencyValues _onCurrencyValues;
    SavingPlanDepositBillInfo _info;
    bool _addBill = false;
    DVButtonV2 *_addButton = nullptr;
    QWidget *_card = nullptr;
    QLabel *_bookValue = nullptr;
    QLabel *_outValue = nullptr;
    QLabel *_inValue = nullptr;
    QWidget *_tagChips = nullptr;
    QLabel *_imageCount = nullptr;
    OptionItem *_imageRow = nullptr;
    QPointer<ImagePanelWidget> _images;
};

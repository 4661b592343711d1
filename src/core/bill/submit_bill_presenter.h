#pragma once

#include "bean/asset.h"
#include "bean/book.h"
#include "bean/currency_values.h"
#include "common/records/bill.h"
#include "common/records/category.h"
#include "common/records/tag.h"
#include "core/home_page/home_switch_providers.h"
#include "core/presenter/presenter.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What the entry page shows and does for its presenter.
class SubmitBillView {
public:
    virtual ~SubmitBillView() = default;
    virtual void toast(const QString &text) = 0;
    virtual void toastError(const QString &text) = 0;
    // The keypad's expression text, replaced without a rebuild.
    virtual void setKeypadText(const QString &text) = 0;
    // The amounts need a conversion: the currency chip's input opens.
    virtual void openCurrencyConversion(const std::optional<QString> &sourceCurrency) = 0;
    virtual void announce(const QString &text) = 0;
    // Something the page shows changed.
    virtual void refresh() = 0;
    virtual void closePage() = 0;
    // Record more: the page's own image list starts empty again.
    virtual void clearImages() { }
};

// One image of the bill being entered: uploaded (it has its key) or not yet.
struct EntryImage {
    enum Status { Done = 0, Pending = 1, Uploading = 2, Failed = 3 };
    std::optional<QString> fileKey;
    std::optional<QString> localPath;
    int status = Done;
    QString uploadType;
    QString uploadSource;
    bool isUrl() const { return fileKey.has_value() && !fileKey->isEmpty(); }
};

// The arguments the entry page is opened with.
struct SubmitBillArgs {
    std::optional<qint64> billTime; // Unix seconds
    std::optional<Bill> editBill;
    bool fromAuto = false;
    std::optional<qint64> initAssetId;
    std::optional<QStringList> initImagePaths;
    int initType = Bill::Spend;
    bool isCopy = false;
    std::function<void(const Bill &)> onSuccess {};
    std::optional<qint64> transferInAssetId;
};

// The logic of the bill entry page: its modes and initial state, the shared
// state its pieces edit (type, amount, accounts, fee, coupon, currency,
// category, tags), the checks of a save, and the save itself: the bill, its
// balance changes and its change-log entry are one transaction; only after
// it committed are the push requested, the events sent and the page closed
// or reset. A save never runs twice at once.
class SubmitBillPresenter : public Presenter {
    Q_OBJECT
public:
    // Slots of the chosen accounts: expense, income, transfer-out.
    enum Slot { SlotSpend = 0, SlotIncome = 1, SlotTransferOut = 2 };
    static int slotOf(int type);

    // Server look-up of an account missing locally (tests give their own).
    using AssetFetch = std::function<QCoro::Task<std::optional<Asset>>(QString userId, qint64 id)>;

    SubmitBillPresenter(SubmitBillArgs args, SubmitBillView *view, QObject *parent = nullptr);
    ~SubmitBillPresenter() override;

    // The initial state (without waiting for the server): book, type, time,
    // amounts, accounts. Run once after creation.
    QCoro::Task<> init();
    void setAssetFetch(AssetFetch fetch) { _fetch = std::move(fetch); }

    // ---- modes ---------------------------------------------------------
    bool isEdit() const { return _editBill && !_args.isCopy && !_args.fromAuto; }
    bool isCopy() const { return _editBill && _args.isCopy; }
    bool isFromAuto() const { return _editBill && _args.fromAuto; }
    const std::optional<Bill> &editBill() const { return _editBill; }
    const SubmitBillArgs &args() const { return _args; }
    bool showAsset() const;
    bool canChangeAsset() const;
    // The user's entry switches, read when the page opened.
    bool imageSwitch() const { return _imageSwitch; }
    bool timeSwitch() const { return _timeSwitch; }
    bool flagSwitch() const { return _flagSwitch; }
    bool hasInitImages() const { return _hasInitImages; }

    // ---- tabs ----------------------------------------------------------
    struct Tabs {
        QStringList titles;
        int index = 0;
    };
    const Tabs &tabs() const { return _tabs; }
    void onPageChange(int index);
    void onBillTypeChanged(int type);
    void onRepaymentSwitched(bool on, int tabIndex);

    // ---- shared state --------------------------------------------------
    int billType() const { return _type; }
    const Book &book() const { return _book; }
    void setBook(Book book);
    QString moneyText() const { return _moneyText; }
    double getTotalMoney() const;
    const Asset *chosenAsset(int type) const;
    const Asset *chooseAsset() const { return chosenAsset(_type); }
    const std::optional<Asset> &inAsset() const { return _inAsset; }
    void setInAsset(std::optional<Asset> asset);
    void onSetAsset(int type, std::optional<Asset> asset, bool isInit = false);
    const std::optional<Asset> &initialAsset() const { return _initialAsset; }
    // The chosen category of its book and category type.
    void setCategory(Category category);
    // The choice of that book and type is gone (its category was deleted): a save refuses.
    void clearCategory(qint64 bookId, int cateType);
    std::optional<Category> chosenCategory() const;
    // A choice from the account sheet: also stops the category's proposal.
    void onChooseAsset(int type, std::optional<Asset> asset);
    QCoro::Task<> loadAssetByChooseCategory(std::optional<Category> category);
    void setTags(QList<Tag> tags);
    const QList<Tag> &tags() const { return _tags; }
    qint64 time() const { return _time; }
    void setTime(qint64 seconds) { _time = seconds; }
    qint64 flag() const { return _flag; }
    void setFlag(qint64 flag) { _flag = flag; }
    QString remark() const { return _remark; }
    void setRemark(QString remark) { _remark = std::move(remark); }
    const std::optional<QList<EntryImage>> &images() const { return _images; }
    void setImages(std::optional<QList<EntryImage>> images) { _images = std::move(images); }

    // Fee, coupon and currency (the option chips).
    QString feeText() const { return _feeText; }
    QString couponText() const { return _couponText; }
    bool feeOpen() const { return _feeOpen; }
    bool couponOpen() const { return _couponOpen; }
    bool feeChipShown() const { return BillTypeIsTransfer(_type); }
    bool couponChipShown() const { return _couponSwitch && _type != Bill::Income; }
    void switchFee();
    void switchCoupon();
    const std::optional<CurrencyValues> &currencyValues() const { return _currency; }
    void onSetCurrency(std::optional<CurrencyValues> values);
    double getFeeOrCoupon() const;

    // The keypad reports every accepted change.
    void onKeypadValueChanged(double amount, const QString &text);
    // The transfer sub-page's "use full balance": the amount takes it even
    // while the fee or coupon input is open.
    void onFillTransferOutAll(double amount);

    // ---- saving --------------------------------------------------------
    // True when a save was started; false when a check stopped it or a save
    // is still running.
    bool onSave(bool isRecordMore);
    bool saving() const { return _saving; }

    static bool BillTypeIsTransfer(int type) { return type == Bill::Transfer || type == Bill::CreditRepay; }

signals:
    // A save ended: committed (true) or failed and changed nothing (false).
    void saveFinished(bool ok);

private:
    void setupTabs();
    QCoro::Task<> onConfigOpenAsset();
    QCoro::Task<> loadInitAsset(qint64 id);
    QCoro::Task<> loadAssetIfNoCache(qint64 id);
    QCoro::Task<> loadAutoTransferTargetAsset(qint64 id);
    QCoro::Task<> loadInitBook();
    void afterFirstBuild();
    bool prepareImagesForSave();
    bool amountsInRange() const;
    bool checkCurrency();
    bool onSaveSpendOrIncome(bool isRecordMore);
    bool onSaveTransfer(bool isRecordMore);
    void handleBillData(
        Bill &bill, const std::optional<CurrencyExtra> &currencyExtra, double feeOrCoupon, double total);
    std::optional<CurrencyExtra> getCurrencyExtra() const;
    Json buildModifiedFields(const Bill &before, const Bill &after, bool isTransfer) const;
    QCoro::Task<> saveBill(Bill bill, std::optional<Bill> before, bool isRecordMore);
    // What follows a stored bill whether or not the page is still open:
    // account events, the push, the bill event and the caller's callback.
    static void announceStoredBill(const Bill &bill, const std::vector<Asset> &accounts, bool edit,
        const std::function<void(const Bill &)> &onSuccess);
    // The page's part: the spoken summary, then reset or close.
    void afterSaveBill(bool isRecordMore, const Bill &bill);
    void resetAllState();
    QString currentUserId() const;

    SubmitBillArgs _args;
    SubmitBillView *_view;
    AssetFetch _fetch;

    std::optional<Bill> _editBill;
    int _initType = 0;
    qint64 _pageBookId = -1;
    std::optional<qint64> _initTime;
    double _initTotal = 0;
    double _initFeeOrCoupon = 0;
    std::optional<Asset> _initialAsset;
    Tabs _tabs;
    bool _assetSwitch = false;
    bool _imageSwitch = false;
    bool _timeSwitch = false;
    bool _flagSwitch = false;
    bool _couponSwitch = false;
    bool _assetSet = false;
    bool _currencySet = false;
    bool _hasInitImages = false;

    // Page providers.
    Book _book;
    int _type = Bill::Spend;
    QString _moneyText = QStringLiteral("0");
    QHash<int, std::optional<Asset>> _outAssets;
    std::optional<Asset> _inAsset;
    QList<Tag> _tags;
    QHash<QPair<qint64, int>, Category> _categories;
    qint64 _time = 0;
    qint64 _flag = 0;
    QString _remark;
    std::optional<QList<EntryImage>> _images;
    QString _feeText = QStringLiteral("0");
    QString _couponText = QStringLiteral("0");
    bool _feeOpen = false;
    bool _couponOpen = false;
    std::optional<CurrencyValues> _currency;

    bool _saving = false;
    std::unique_ptr<SwitchProvider::Watch> _tagWatch;
};

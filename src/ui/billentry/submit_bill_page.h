#pragma once

#include "core/bill/submit_bill_presenter.h"
#include "core/upload/file_item.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BillTagsChipWidget;
class CalculatePanel;
class ChooseCategoryNotifier;
class CouponChipWidget;
class CurrencyChipWidget;
class ImagePanelWidget;
class RemarkInput;
class FeeChipWidget;
class SubmitBaoXaioWidget;
class SubmitTransFeeLayout;
class TransferPage;
class DVTappable;
class AddBillActionChip;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QStackedWidget;
class SubmitBillAddCateAction;
class SubmitBillAssetWidget;
class SubmitBillBookWidget;
class SubmitBillTabWidget;
class SubmitRemarkAndMoneyWidget;

// The bill entry page: app bar with the type tabs, one category grid or
// transfer sub-page per tab, the option-chip row, the amount area and the
// keypad. Its rules are the presenter's; the page shows its state and
// forwards every action. Keyboard first: digits and operators go to the
// keypad, Enter saves, Esc closes, Ctrl+Tab (or Alt+1..3) moves the tab.
class SubmitBillPage : public QWidget, public SubmitBillView {
    Q_OBJECT
public:
    explicit SubmitBillPage(SubmitBillArgs args, QWidget *parent = nullptr);
    ~SubmitBillPage() override;

    // Loads the initial state and builds the page; run once.
    QCoro::Task<> start();
    bool ready() const { return _ready; }

    // Account choice: the chosen account, none for "no account", or nothing
    // when dismissed (tests give their own).
    using AssetPicker = std::function<QCoro::Task<std::optional<std::optional<Asset>>>(
        QWidget *context, int billType, qint64 currentId)>;
    void setAssetPicker(AssetPicker picker) { _pickAsset = std::move(picker); }
    // The widget a tab shows: the category grid or the transfer sub-page
    // (tests and previews may replace it).
    using TabPageFactory = std::function<QWidget *(SubmitBillPage *page, int tabIndex, int billTypeOfTab)>;
    static void setTabPageFactory(TabPageFactory factory);
    // Where the category grids read their lists (tests and previews).
    using CategoryLoader = std::function<QCoro::Task<QList<Category>>(qint64 bookId, int type)>;
    static void setCategoryLoaderForTest(CategoryLoader loader);

    SubmitBillPresenter *presenter() const { return _presenter.get(); }
    CalculatePanel *keypad() const { return _keypad; }
    SubmitBillTabWidget *tabs() const { return _tabs; }
    SubmitRemarkAndMoneyWidget *remarkAndMoney() const { return _remarkRow; }
    SubmitBillAssetWidget *assetWidget() const { return _asset; }
    SubmitBillBookWidget *bookWidget() const { return _book; }
    AddBillActionChip *timeChip() const { return _timeChip; }
    AddBillActionChip *flagChip() const { return _flagChip; }
    QWidget *tabPage(int index) const;
    TransferPage *transferPage() const { return _transfer; }
    FeeChipWidget *feeChip() const { return _fee; }
    CouponChipWidget *couponChip() const { return _coupon; }
    SubmitBaoXaioWidget *reimbursementChip() const { return _baoxiao; }
    SubmitTransFeeLayout *feeLayout() const { return _feeLayout; }
    AddBillActionChip *imageChip() const { return _imageChip; }
    ImagePanelWidget *imagePanel() const { return _imagePanel; }
    CurrencyChipWidget *currencyChip() const { return _currencyChip; }
    RemarkInput *remarkInput() const { return _remark; }
    QScrollArea *chipRow() const { return _chipScroll; }
    // The selected tags above the remark (shown while tags are chosen).
    QWidget *tagLine() const { return _tagLine; }
    // The images the page holds (the panel's while it is open).
    QList<FileItemPtr> imageItems() const;
    // An amount typed, a category chosen or an image added since it opened:
    // Esc asks before it throws that away.
    bool holdsUnsavedInput() const;

    // Opens or closes the image panel as the image chip does; closing is
    // refused (false) while an image still uploads.
    bool switchImage();
    // Scrolls the chip row until `chip` shows (with `extra` room past its
    // end); false while the chip is not laid out yet.
    bool scrollChipsLayout(QWidget *chip, bool extra);
    QString titleText() const;

    // Moves to tab `index` as a tap on its segment does.
    void selectTab(int index);
    // The category chosen on a grid.
    void onCategoryChosen(const std::optional<Category> &category);
    void onClick();

    // SubmitBillView
    void toast(const QString &text) override;
    void toastError(const QString &text) override;
    void setKeypadText(const QString &text) override;
    void openCurrencyConversion(const std::optional<QString> &sourceCurrency) override;
    void announce(const QString &text) override;
    void refresh() override;
    void closePage() override;
    void clearImages() override;

signals:
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void closeOrAskFirst();
    QWidget *buildAppBar();
    QWidget *buildChipRow();
    QWidget *buildTabPage(int index, int billType);
    void onPageChange(int index);
    void onFillTransferOutAll(double amount);
    QCoro::Task<> showTagsSheet();
    void onKeypadValue(double value, const QString &text);
    QCoro::Task<> showChooseAssetSheet();
    QCoro::Task<> showChooseBookSheet();
    QCoro::Task<> showDatePicker();
    QCoro::Task<> openBillFlagDialog();
    QString shownAmountText() const;
    bool hideImagePanel();
    void openImagePanel();
    void onImagePanelSave();
    bool onSaveFromKeypad(bool isRecordMore);
    void startInitialImageUploadIfNeeded();
    void rebuildTagLine();
    void scrollToInitialImages(int triesLeft);
    void hideTransfeeLayout();
    bool handleKey(QKeyEvent *event);

    std::unique_ptr<SubmitBillPresenter> _presenter;
    bool _ready = false;
    bool _forwardingArrow = false;
    bool _closed = false;
    QString _openedAmount;
    qsizetype _openedImages = 0;
    QString _openedRemark;
    bool _categoryChosen = false;
    bool _categoryTapped = false;
    AssetPicker _pickAsset;

    QLabel *_title = nullptr;
    SubmitBillTabWidget *_tabs = nullptr;
    SubmitBillAddCateAction *_cateAction = nullptr;
    QStackedWidget *_pages = nullptr;
    SubmitBillAssetWidget *_asset = nullptr;
    SubmitBillBookWidget *_book = nullptr;
    AddBillActionChip *_timeChip = nullptr;
    AddBillActionChip *_flagChip = nullptr;
    bool _flagSwitch = false;
    QScrollArea *_chipScroll = nullptr;
    RemarkInput *_remark = nullptr;
    QWidget *_amountArea = nullptr;
    QWidget *_tagLine = nullptr;
    BillTagsChipWidget *_tagLineChip = nullptr;
    QStringList _tagLineIds;
    AddBillActionChip *_imageChip = nullptr;
    ImagePanelWidget *_imagePanel = nullptr;
    QList<FileItemPtr> _imageItems;
    bool _chipsScrolled = false;
    CurrencyChipWidget *_currencyChip = nullptr;
    QVBoxLayout *_column = nullptr;
    SubmitRemarkAndMoneyWidget *_remarkRow = nullptr;
    CalculatePanel *_keypad = nullptr;
    ChooseCategoryNotifier *_categories = nullptr;
    TransferPage *_transfer = nullptr;
    SubmitBaoXaioWidget *_baoxiao = nullptr;
    FeeChipWidget *_fee = nullptr;
    CouponChipWidget *_coupon = nullptr;
    BillTagsChipWidget *_tagsChip = nullptr;
    SubmitTransFeeLayout *_feeLayout = nullptr;
};

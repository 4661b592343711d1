#include "ui/billentry/submit_bill_page.h"
#include "ui/v2/components/dialog_v2.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/async/fire_and_forget.h"
#include "core/bill/choose_category_state.h"
#include "core/bill/entry_images.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "core/home_page/home_switch_providers.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/base/animations.h"
#include "ui/base/dv_tappable.h"
#include "ui/billentry/bill_date_text.h"
#include "ui/billentry/calculate_panel.h"
#include "ui/billentry/category/choose_category_page.h"
#include "ui/billentry/chips/add_bill_action_chip.h"
#include "ui/billentry/chips/currency_chip_widget.h"
#include "ui/billentry/chips/entry_option_chip_widgets.h"
#include "ui/billentry/remark_input.h"
#include "ui/billentry/submit_bill_add_cate_action.h"
#include "ui/billentry/submit_bill_asset_widget.h"
#include "ui/billentry/submit_bill_book_widget.h"
#include "ui/billentry/submit_bill_tab_widget.h"
#include "ui/billentry/submit_remark_and_money_widget.h"
#include "ui/billentry/transfer/submit_trans_fee_layout.h"
#include "ui/billentry/transfer/transfer_page.h"
#include "ui/billpreview/bill_flag_dialog.h"
#include "ui/chooser/choose_asset_sheet_v2.h"
#include "ui/chooser/choose_book_sheet_v2.h"
#include "ui/navigator/overlay.h"
#include "ui/tags/select/bill_tags_select_widget.h"
#include "ui/tags/tag_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/datepicker/date_picker_sheet_v2.h"
#include "ui/widget/image/image_panel_widget.h"
#include "ui/widget/image/image_upload_queue.h"
#include "utils/money/dv_money_formatter.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

SubmitBillPage::TabPageFactory &tabPageFactory()
{
    static SubmitBillPage::TabPageFactory f;
    return f;
}

SubmitBillPage::CategoryLoader &categoryLoader()
{
    static SubmitBillPage::CategoryLoader f;
    return f;
}

// The close button of the app bar: a cross in the primary text colour.
class CloseButton : public DVTappable {
public:
    explicit CloseButton(QWidget *parent)
        : DVTappable(parent)
    {
        setSemantics(QStringLiteral("submit_bill_close_button"), S::common_close());
        setToolTip(S::common_close());
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(currentTheme().color(ColorRole::MainText), 1.8, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = QRectF(rect()).center();
        p.drawLine(c + QPointF(-7, -7), c + QPointF(7, 7));
        p.drawLine(c + QPointF(-7, 7), c + QPointF(7, -7));
        if (hasFocus()) {
            p.setPen(QPen(currentTheme().color(ColorRole::Secondary), 1));
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
        }
    }
};

// A thin line in the divider colour.
class Divider : public QWidget {
public:
    Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), currentTheme().color(ColorRole::Divider));
    }
};

// The slot of a tab until its grid or sub-page is given.
QWidget *placeholderPage(int billType)
{
    auto *w = new QLabel;
    w->setAlignment(Qt::AlignCenter);
    w->setText(
        billType == Bill::Transfer || billType == Bill::CreditRepay ? S::transfer() : S::category_manage());
    w->setObjectName(QStringLiteral("submit_bill_tab_slot"));
    return w;
}

} // namespace

void SubmitBillPage::setCategoryLoaderForTest(CategoryLoader loader)
{
    categoryLoader() = std::move(loader);
}

void SubmitBillPage::setTabPageFactory(TabPageFactory factory)
{
    tabPageFactory() = std::move(factory);
}

SubmitBillPage::SubmitBillPage(SubmitBillArgs args, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SubmitBillPage"));
    // The page takes the typed digits when nothing else holds the focus, but
    // it draws no ring, so Tab passes it by.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_StyledBackground);
    _presenter = std::make_unique<SubmitBillPresenter>(std::move(args), this);
    _pickAsset = [](QWidget *context, int billType,
                     qint64 currentId) -> QCoro::Task<std::optional<std::optional<Asset>>> {
        auto chosen = std::make_shared<std::optional<std::optional<Asset>>>();
        ChooseAssetSheetOptions o;
        o.title = billType == Bill::Income ? S::choose_asset_for_income() : S::choose_asset_for_outcome();
        o.canChooseNull = true;
        o.choosedAssetId = currentId;
        auto held = std::make_shared<QPointer<ChooseAssetSheetV2>>();
        // The sheet closes itself with the tapped row.
        o.onSelect = [chosen, held](const std::optional<Asset> &a) {
            *chosen = a;
            if (*held)
                closeRouteOf(*held);
        };
        auto *sheet = new ChooseAssetSheetV2(o);
        *held = sheet;
        OverlayOptions overlay;
        overlay.routeName = QStringLiteral("ChooseAssetSheetV2");
        overlay.contentPaintsPanel = true;
        co_await showOverlay(context, OverlayKind::Sheet, sheet, overlay);
        co_return *chosen;
    };
}

SubmitBillPage::~SubmitBillPage() = default;

QCoro::Task<> SubmitBillPage::start()
{
    QPointer self = this;
    co_await _presenter->init();
    if (!self)
        co_return;
    build();
    _ready = true;
    refresh();
    _openedAmount = _keypad ? _keypad->text() : QString();
    _openedImages = imageItems().size();
    _openedRemark = _remark ? _remark->toPlainText() : QString();
    if (_transfer)
        _transfer->start();
    startInitialImageUploadIfNeeded();
    // Images handed to the page: once laid out, the row shows their chip.
    scrollToInitialImages(20);
}

void SubmitBillPage::build()
{
    auto *col = new QVBoxLayout(this);
    _column = col;
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(buildAppBar());
    col->addWidget(new Divider(this));

    _pages = new QStackedWidget(this);
    const auto &tabs = _presenter->tabs();
    const auto &edited = _presenter->editBill();
    const bool single = _presenter->isEdit() || _presenter->isCopy();
    for (int i = 0; i < tabs.titles.size(); ++i) {
        int type = i == 0 ? Bill::Spend : i == 1 ? Bill::Income : Bill::Transfer;
        if (single && edited)
            type = edited->type;
        QWidget *w = tabPageFactory() ? tabPageFactory()(this, i, type) : buildTabPage(i, type);
        _pages->addWidget(w ? w : placeholderPage(type));
    }
    _pages->setCurrentIndex(qBound(0, tabs.index, qMax(0, int(tabs.titles.size()) - 1)));
    col->addWidget(_pages, 1);
    col->addWidget(new Divider(this));
    col->addWidget(buildChipRow());

    // The amount area: remark and amount on the card background.
    auto *area = new QWidget(this);
    _amountArea = area;
    area->setObjectName(QStringLiteral("submit_bill_amount_area"));
    auto *areaLayout = new QVBoxLayout(area);
    const int m = CalculatePanel::getButtonMargin();
    areaLayout->setContentsMargins(m, 0, m, m);
    areaLayout->setSpacing(0);
    // The chosen tags, above the remark while there are any.
    _tagLine = new QWidget(area);
    _tagLine->setObjectName(QStringLiteral("submit_bill_tag_line"));
    auto *tagRow = new QHBoxLayout(_tagLine);
    tagRow->setContentsMargins(0, 8, 0, 0);
    tagRow->setSpacing(0);
    _tagLineChip = new BillTagsChipWidget(0, 4, [this] { fireAndForget(showTagsSheet(), "entry.tags"); });
    tagRow->addWidget(_tagLineChip);
    tagRow->addStretch(1);
    _tagLine->hide();
    areaLayout->addWidget(_tagLine);
    _remark = new RemarkInput;
    _remark->setText(_presenter->remark());
    connect(
        _remark, &RemarkInput::remarkChanged, this, [this](const QString &t) { _presenter->setRemark(t); });
    connect(_remark, &RemarkInput::submitted, this, [this] {
        if (_keypad)
            _keypad->handleKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    });
    connect(_remark, &RemarkInput::escaped, this, [this] { closeOrAskFirst(); });
    _remarkRow = new SubmitRemarkAndMoneyWidget(
        _remark, [this] { onClick(); }, false, area);
    _remarkRow->setMinimumHeight(56);
    _tagsChip = new BillTagsChipWidget(4, 4, [this] { fireAndForget(showTagsSheet(), "entry.tags"); });
    _remarkRow->setLeading(_tagsChip);
    _currencyChip = new CurrencyChipWidget(
        _presenter.get(), [this](const CurrencyValues &) { refresh(); }, [this] { onClick(); });
    _remarkRow->setTrailing(_currencyChip);
    areaLayout->addWidget(_remarkRow);
    _feeLayout = new SubmitTransFeeLayout(area);
    connect(_feeLayout, &SubmitTransFeeLayout::tapped, this, [this] { onClick(); });
    _feeLayout->hide();
    areaLayout->addWidget(_feeLayout);
    col->addWidget(area);

    CalculatePanelState::Callbacks cb;
    cb.onSave = [this](bool more, double) { return onSaveFromKeypad(more); };
    cb.onValueChanged = [this](double v, const QString &t) { onKeypadValue(v, t); };
    cb.toast = [](const QString &t) { ::toast(t); };
    // Again only in new mode: a copy or an automatic bill is saved once.
    _keypad = new CalculatePanel(std::move(cb), !_presenter->editBill().has_value(),
        CalculatePanelState::calculateValue(_presenter->moneyText()), this);
    _keypad->setMinimumHeight(230);
    col->addWidget(_keypad);
    if (const auto items = EntryImages::toItems(_presenter->images()))
        _imageItems = *items;
    // Focus moving through the chips keeps the focused one in view.
    for (QWidget *chip : _chipScroll->widget()->findChildren<QWidget *>())
        if (chip->focusPolicy() & Qt::TabFocus)
            chip->installEventFilter(this);
    setFocus();
}

QWidget *SubmitBillPage::buildTabPage(int index, int billType)
{
    if (SubmitBillPresenter::BillTypeIsTransfer(billType)) {
        const bool single = _presenter->isEdit() || _presenter->isCopy();
        const auto &args = _presenter->args();
        _transfer = new TransferPage(
            _presenter.get(), single ? std::nullopt : args.initAssetId,
            single ? std::nullopt : args.transferInAssetId, single ? _presenter->editBill() : std::nullopt,
            [this, index](bool on) {
                _presenter->onRepaymentSwitched(on, index);
                refresh();
            },
            [this](double amount) { onFillTransferOutAll(amount); });
        return _transfer;
    }
    if (!_categories) {
        _categories = new ChooseCategoryNotifier(this);
        bindChooseCategory(_categories, _presenter.get());
    }
    const int cateType = billType == Bill::Income ? 1 : 0;
    const auto &edited = _presenter->editBill();
    const qint64 initId = edited && edited->cateid ? *edited->cateid : -1;
    auto *grid = new ChooseCategoryPage(
        cateType, initId, [this](const std::optional<Category> &c) { onCategoryChosen(c); }, _categories,
        _presenter->book().bookId);
    if (categoryLoader())
        grid->setLoaderForTest(categoryLoader(),
            [](qint64, int) -> QCoro::Task<std::optional<QList<Category>>> { co_return std::nullopt; });
    // Digits typed while the grid has focus still build the amount.
    grid->gridView()->installEventFilter(this);
    // A tap on a cell is the user's own choice (the grid also picks one itself).
    grid->gridView()->viewport()->installEventFilter(this);
    grid->setObjectName(cateType == 1 ? QStringLiteral("submit_bill_income_categories")
                                      : QStringLiteral("submit_bill_expense_categories"));
    return grid;
}

void SubmitBillPage::onFillTransferOutAll(double amount)
{
    onClick();
    _presenter->onFillTransferOutAll(amount);
    refresh();
}

QCoro::Task<> SubmitBillPage::showTagsSheet()
{
    onClick();
    QPointer self = this;
    BillTagsSelectOptions o;
    o.onChanged = [self](QList<Tag> tags) {
        if (!self)
            return;
        self->_presenter->setTags(std::move(tags));
        self->refresh();
    };
    const QList<Tag> initial = _presenter->tags();
    co_await showBillTagsSelectSheetV2(this, initial, o);
}

QWidget *SubmitBillPage::buildAppBar()
{
    auto *bar = new QWidget(this);
    bar->setFixedHeight(52);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    auto *close = new CloseButton(bar);
    close->setOnTap([this] { closeOrAskFirst(); });
    row->addWidget(close);
    row->addStretch(1);
    if (_presenter->isEdit() || _presenter->isCopy()) {
        _title = new QLabel(_presenter->isEdit() ? S::title_edit_bill() : S::copy_bill_title(), bar);
        QFont f = _title->font();
        f.setBold(true);
        _title->setFont(f);
        row->addWidget(_title);
    } else {
        _tabs = new SubmitBillTabWidget(
            _presenter->tabs().titles, [this](int i) { selectTab(i); }, bar);
        row->addWidget(_tabs);
    }
    row->addStretch(1);
    _cateAction = new SubmitBillAddCateAction(bar);
    row->addWidget(_cateAction);
    // Keeps the title centred whether or not the action shows.
    auto *balance = new QWidget(bar);
    balance->setFixedWidth(0);
    row->addWidget(balance);
    return bar;
}

QWidget *SubmitBillPage::buildChipRow()
{
    _chipScroll = new QScrollArea(this);
    _chipScroll->setFrameShape(QFrame::NoFrame);
    // The chips are the stops; the strip that scrolls them is none.
    _chipScroll->setFocusPolicy(Qt::NoFocus);
    _chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chipScroll->setWidgetResizable(true);
    _chipScroll->setFixedHeight(40);
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    const int m = CalculatePanel::getButtonMargin();
    row->setContentsMargins(m, 4, 2 * m, 4);
    row->setSpacing(m);
    _asset = new SubmitBillAssetWidget(
        0, [this] { fireAndForget(showChooseAssetSheet(), "entry.asset"); }, inner);
    row->addWidget(_asset);
    _book = new SubmitBillBookWidget(
        0, [this] { fireAndForget(showChooseBookSheet(), "entry.book"); }, inner);
    row->addWidget(_book);
    _timeChip = new AddBillActionChip(
        QStringLiteral("bill_time_picker"), S::bill_time(),
        [this] { fireAndForget(showDatePicker(), "entry.date"); }, inner);
    row->addWidget(_timeChip);
    _baoxiao = new SubmitBaoXaioWidget(
        0,
        [this](int type) {
            onClick();
            _presenter->onBillTypeChanged(type);
            refresh();
        },
        SubmitBaoXaioWidget::readEnabled(), inner);
    row->addWidget(_baoxiao);
    if (_presenter->imageSwitch()) {
        _imageChip = new AddBillActionChip(
            QStringLiteral("bill_image_chip"), S::bill_image_add(), [this] { switchImage(); }, inner);
        row->addWidget(_imageChip);
    }
    _fee = new FeeChipWidget(
        m,
        [this] {
            _presenter->switchFee();
            onClick();
            refresh();
            scrollChipsLayout(_fee, _presenter->feeOpen());
        },
        inner);
    row->addWidget(_fee);
    _coupon = new CouponChipWidget(
        m,
        [this] {
            _presenter->switchCoupon();
            onClick();
            refresh();
            scrollChipsLayout(_coupon, _presenter->couponOpen());
        },
        inner);
    row->addWidget(_coupon);
    _flagSwitch = _presenter->flagSwitch();
    _flagChip = new AddBillActionChip(
        QStringLiteral("bill_flag_picker"), S::bill_flag_title(),
        [this] { fireAndForget(openBillFlagDialog(), "entry.flag"); }, inner);
    _flagChip->setLabel(S::bill_flag_title());
    row->addWidget(_flagChip);
    row->addStretch(1);
    _chipScroll->setWidget(inner);
    return _chipScroll;
}

QWidget *SubmitBillPage::tabPage(int index) const
{
    return _pages ? _pages->widget(index) : nullptr;
}

QString SubmitBillPage::titleText() const
{
    return _title ? _title->text() : QString();
}

void SubmitBillPage::selectTab(int index)
{
    onClick();
    if (!_pages || index < 0 || index >= _pages->count())
        return;
    if (_pages->currentIndex() != index) {
        _pages->setCurrentIndex(index);
        onPageChange(index);
    }
}

void SubmitBillPage::onPageChange(int index)
{
    _presenter->onPageChange(index);
    refresh();
}

void SubmitBillPage::onCategoryChosen(const std::optional<Category> &category)
{
    onClick();
    // After the grid's Enter, keys build the amount again.
    setFocus();
    // The category saved is the grid's notifier's, which the presenter
    // follows: a tap on the root of the chosen child keeps the child there
    // while this callback is told of the root.
    if (category)
        _categoryChosen = _categoryChosen || _categoryTapped;
    QPointer self = this;
    fireAndForget(
        [](QPointer<SubmitBillPage> page, std::optional<Category> c) -> QCoro::Task<> {
            if (!page)
                co_return;
            co_await page->_presenter->loadAssetByChooseCategory(c);
            if (page)
                page->refresh();
        }(self, category),
        "entry.category");
}

void SubmitBillPage::onClick()
{
    // Physical keys go to the keypad again.
    if (_remark && _remark->hasFocus())
        setFocus();
    if (_imagePanel)
        hideImagePanel();
}

QList<FileItemPtr> SubmitBillPage::imageItems() const
{
    return _imagePanel ? _imagePanel->images() : _imageItems;
}

bool SubmitBillPage::switchImage()
{
    if (_remark && _remark->hasFocus())
        setFocus();
    if (_imagePanel)
        return hideImagePanel();
    openImagePanel();
    return true;
}

void SubmitBillPage::hideTransfeeLayout()
{
    if (_presenter->couponOpen())
        _presenter->switchCoupon();
    if (_presenter->feeOpen())
        _presenter->switchFee();
}

void SubmitBillPage::openImagePanel()
{
    if (_imagePanel || !_column)
        return;
    const int keypadHeight = _keypad ? _keypad->height() : 0;
    const int areaHeight = _amountArea ? _amountArea->height() : 0;
    const int height = keypadHeight > 0 && areaHeight > 0 ? keypadHeight + areaHeight : 290;
    hideTransfeeLayout();
    ImagePanelWidget::Options o;
    o.images = _imageItems;
    o.showSaveButton = true;
    o.onSave = [this] { onImagePanelSave(); };
    _imagePanel = new ImagePanelWidget(std::move(o), this);
    _imagePanel->setFixedHeight(height);
    connect(_imagePanel, &ImagePanelWidget::changed, this, [this] { refresh(); });
    // The panel takes the place of the amount area and the keypad; both keep their state.
    _amountArea->hide();
    _keypad->hide();
    _column->addWidget(_imagePanel);
    _imagePanel->show();
    refresh();
    scrollChipsLayout(_imageChip, true);
}

bool SubmitBillPage::hideImagePanel()
{
    if (!_imagePanel)
        return true;
    if (_imagePanel->isImageUploading()) {
        ::toast(S::bill_image_is_uploading());
        return false;
    }
    if (_imagePanel->removeFailedImages() > 0)
        ::toast(S::bill_image_upload_failed_removed());
    _imageItems = _imagePanel->images();
    _presenter->setImages(EntryImages::fromItems(_imageItems));
    ImagePanelWidget *panel = _imagePanel;
    _imagePanel = nullptr;
    _column->removeWidget(panel);
    panel->hide();
    panel->deleteLater();
    _amountArea->show();
    _keypad->show();
    refresh();
    scrollChipsLayout(_imageChip, false);
    return true;
}

void SubmitBillPage::onImagePanelSave()
{
    // The panel has already checked its uploads.
    if (!hideImagePanel())
        return;
    setFocus();
    _presenter->onSave(false);
}

bool SubmitBillPage::onSaveFromKeypad(bool isRecordMore)
{
    // A save while the panel is open takes its images, or waits for them.
    if (_imagePanel && !hideImagePanel())
        return false;
    // The items upload in place: the save sees where each one is now.
    if (!_imageItems.isEmpty() || _presenter->images())
        _presenter->setImages(EntryImages::fromItems(_imageItems));
    return _presenter->onSave(isRecordMore);
}

void SubmitBillPage::startInitialImageUploadIfNeeded()
{
    if (!_presenter->hasInitImages() || !_presenter->imageSwitch() || !SessionContext::instance().signedIn())
        return;
    QList<FileItemPtr> pending;
    for (const FileItemPtr &item : std::as_const(_imageItems))
        if (item && item->status == FileItem::STATUS_NONE && item->path && !item->path->isEmpty())
            pending << item;
    if (!pending.isEmpty())
        ImageUploadQueue::instance().addUploadFiles(pending);
}

void SubmitBillPage::clearImages()
{
    _imageItems.clear();
    if (_imagePanel) {
        _imagePanel->clearImages();
        hideImagePanel();
    }
}

bool SubmitBillPage::scrollChipsLayout(QWidget *chip, bool extra)
{
    if (!chip || !_chipScroll || !chip->isVisible() || chip->width() <= 0)
        return false;
    QScrollBar *bar = _chipScroll->horizontalScrollBar();
    const int width = _chipScroll->viewport()->width();
    if (!bar || width <= 0)
        return false;
    const QPoint at = chip->mapTo(_chipScroll->widget(), QPoint(0, 0));
    const int right = at.x() + chip->width() + (extra ? 28 : 0);
    int target = -1;
    if (right - bar->value() >= width)
        target = right - width;
    else if (at.x() < bar->value())
        target = at.x(); // a chip left of the view, reached by focus
    if (target < 0)
        return true;
    target = qBound(bar->minimum(), target, bar->maximum());
    QPointer<QScrollBar> held = bar;
    Animations::run(_chipScroll, bar->value(), target, 200, QEasingCurve::InOutQuad, [held](double v) {
        if (held)
            held->setValue(int(v));
    });
    return true;
}

void SubmitBillPage::scrollToInitialImages(int triesLeft)
{
    if (_chipsScrolled || !_presenter->hasInitImages())
        return;
    if (!_presenter->imageSwitch() || !_imageChip) {
        _chipsScrolled = true;
        return;
    }
    _chipsScrolled = scrollChipsLayout(_imageChip, false);
    if (!_chipsScrolled && triesLeft > 0) {
        // Not laid out yet: again after the next layout pass.
        QPointer self = this;
        QTimer::singleShot(0, this, [self, triesLeft] {
            if (self)
                self->scrollToInitialImages(triesLeft - 1);
        });
    }
}

void SubmitBillPage::rebuildTagLine()
{
    const QList<Tag> &tags = _presenter->tags();
    QStringList ids;
    QStringList names;
    for (const Tag &t : tags) {
        ids << t.id;
        names << t.name;
    }
    _tagLineChip->setTags(tags);
    _tagLine->setAccessibleName(A11ySemantics::billPreviewTagsLabel(names));
    if (ids == _tagLineIds)
        return;
    _tagLineIds = ids;
    auto *row = static_cast<QHBoxLayout *>(_tagLine->layout());
    for (TagWidget *w : _tagLine->findChildren<TagWidget *>(Qt::FindDirectChildrenOnly)) {
        row->removeWidget(w);
        w->deleteLater();
    }
    TagChipOptions o;
    o.style = 2;
    o.size = 2;
    o.margin = QMargins(0, 0, 6, 0);
    int at = 1;
    for (const Tag &t : tags) {
        auto *chip = new TagWidget(
            t, [this](const Tag &) { fireAndForget(showTagsSheet(), "entry.tags"); }, o, _tagLine);
        row->insertWidget(at++, chip);
        chip->show();
    }
}

void SubmitBillPage::onKeypadValue(double value, const QString &text)
{
    _presenter->onKeypadValueChanged(value, text);
    refresh();
}

QString SubmitBillPage::shownAmountText() const
{
    if (_presenter->feeOpen())
        return _presenter->feeText();
    if (_presenter->couponOpen())
        return _presenter->couponText();
    return _presenter->moneyText();
}

QCoro::Task<> SubmitBillPage::showChooseAssetSheet()
{
    onClick();
    if (_presenter->isEdit() && !_presenter->canChangeAsset()) {
        ::toast(S::error_can_not_edit_baoxiaoed_bill_asset());
        co_return;
    }
    const int type = _presenter->billType();
    const Asset *current = _presenter->chooseAsset();
    QPointer self = this;
    const auto chosen = co_await _pickAsset(this, type, current ? current->assetId : -1);
    if (!self || !chosen)
        co_return;
    _presenter->onChooseAsset(type, *chosen);
    refresh();
    // Keys build the amount again.
    setFocus();
}

QCoro::Task<> SubmitBillPage::showChooseBookSheet()
{
    onClick();
    QPointer self = this;
    const auto book = co_await ChooseBookSheetV2::pickOne(this, _presenter->book().bookId);
    if (!self || !book || book->bookId == _presenter->book().bookId)
        co_return;
    _presenter->setBook(*book);
    refresh();
    setFocus();
}

QCoro::Task<> SubmitBillPage::showDatePicker()
{
    onClick();
    QPointer self = this;
    // Callbacks are built before the co_await: GCC 12 destroys a lambda
    // temporary of a co_await expression twice, and its QPointer with it.
    DatePickerSheetV2::Options o;
    o.initialDate = fromSeconds(_presenter->time());
    // With the time of day on, a chosen day moves on to the hour and minute;
    // without it a chosen day is the answer.
    o.showTime = _presenter->timeSwitch();
    o.showQuickItems = true;
    o.confirmOnChoose = !o.showTime;
    o.onConfirm = [self](const QDateTime &dt) {
        if (!self)
            return;
        self->_presenter->setTime(toSeconds(dt));
        self->refresh();
        self->setFocus();
    };
    auto picker = showDatePickerSheetV2(this, std::move(o));
    co_await std::move(picker);
}

QCoro::Task<> SubmitBillPage::openBillFlagDialog()
{
    onClick();
    scrollChipsLayout(_flagChip, false);
    QPointer self = this;
    BillFlagDialog::OnConfirm onConfirm = [self](bool on, int flag) {
        if (!self)
            return;
        self->_presenter->setFlag(flag);
        // Switching the feature off here removes the chip at once.
        self->_flagSwitch = on;
        self->refresh();
    };
    auto shown
        = BillFlagDialog::show(this, int(_presenter->flag()), _presenter->billType(), std::move(onConfirm));
    co_await std::move(shown);
}

void SubmitBillPage::toast(const QString &text)
{
    ::toast(text);
}

void SubmitBillPage::toastError(const QString &text)
{
    ::toastError(text);
}

void SubmitBillPage::setKeypadText(const QString &text)
{
    if (_keypad)
        _keypad->setText(text);
    refresh();
}

void SubmitBillPage::openCurrencyConversion(const std::optional<QString> &sourceCurrency)
{
    // The save found the amounts unconverted.
    if (_currencyChip)
        fireAndForget(_currencyChip->onChooseCurrency(sourceCurrency), "entry.currency.save");
}

void SubmitBillPage::announce(const QString &text)
{
    setAccessibleDescription(text);
}

void SubmitBillPage::refresh()
{
    if (!_ready)
        return;
    const int type = _presenter->billType();
    if (_tabs)
        _tabs->setCurrent(_pages->currentIndex(), type);
    _cateAction->setState(type, _presenter->book().bookId);
    _asset->setState(_presenter->showAsset(), type, _presenter->chooseAsset());
    const bool bookChangeable = !_presenter->isEdit() || _presenter->canChangeAsset();
    _book->setState(SessionContext::instance().signedIn(), _presenter->book(), bookChangeable);
    const qint64 now = Clock::instance().nowMs() / 1000;
    _timeChip->setLabel(BillDateText::printDate(_presenter->time(), now, _presenter->timeSwitch()),
        S::bill_time() + QLatin1Char(' ') + BillDateText::longDate(_presenter->time(), now));
    _remarkRow->setAmount(shownAmountText(), type);
    _baoxiao->setBillType(type);
    _flagChip->setVisible(_flagSwitch);
    if (_imageChip) {
        const int count = int(imageItems().size());
        const bool open = _imagePanel != nullptr;
        _imageChip->setLabel(count == 0 ? S::image() : S::image() + QStringLiteral("(%1)").arg(count),
            open ? S::bill_image_panel_close() : S::bill_image_add());
        _imageChip->setActive(open);
    }
    _currencyChip->setVisible(UserApiConfigs::isMultiCurrencyOpen());
    _currencyChip->refresh();
    _flagChip->setActive(_presenter->flag() != 0);
    _fee->setVisible(_presenter->feeChipShown());
    _fee->setState(_presenter->feeOpen(), _presenter->feeText());
    _coupon->setVisible(_presenter->couponChipShown());
    _coupon->setState(_presenter->couponOpen(), _presenter->couponText());
    const bool tagsOn = SessionContext::instance().tagEnabled();
    _tagsChip->setTags(_presenter->tags());
    const bool hasTags = !_presenter->tags().isEmpty();
    // Without tags the chip leads the remark; with tags it leads their line.
    _tagsChip->setVisible(tagsOn && !hasTags);
    _tagLine->setVisible(hasTags);
    _tagLineChip->setVisible(tagsOn);
    rebuildTagLine();
    const bool feeOrCoupon = _presenter->feeOpen() || _presenter->couponOpen();
    _remarkRow->setVisible(!feeOrCoupon);
    _feeLayout->setState(type, _presenter->feeOpen(), _presenter->couponOpen(), _presenter->feeText(),
        _presenter->couponText(), _presenter->moneyText());
    _feeLayout->setVisible(feeOrCoupon);
    if (_categories && !_pages->findChildren<ChooseCategoryPage *>().isEmpty()) {
        for (ChooseCategoryPage *grid : _pages->findChildren<ChooseCategoryPage *>())
            if (grid->state().bookId() != _presenter->book().bookId)
                grid->setBookId(_presenter->book().bookId);
    }
    if (_remark->text() != _presenter->remark())
        _remark->setText(_presenter->remark());
}

void SubmitBillPage::closePage()
{
    if (_closed)
        return;
    _closed = true;
    emit closed();
    closeRouteOf(this);
}

bool SubmitBillPage::holdsUnsavedInput() const
{
    if (!_ready || _closed)
        return false;
    return _categoryChosen || (_keypad && _keypad->text() != _openedAmount)
        || imageItems().size() != _openedImages || (_remark && _remark->toPlainText() != _openedRemark);
}

void SubmitBillPage::closeOrAskFirst()
{
    if (!holdsUnsavedInput()) {
        closePage();
        return;
    }
    // While the question is open it has the keys: no second one comes.
    QPointer self = this;
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    o.cancelText = S::common_cancel();
    o.confirmText = S::bill_entry_discard();
    o.isDanger = true;
    o.focusCancel = true;
    o.onConfirm = [self] {
        if (self)
            self->closePage();
    };
    auto *dialog = DVDialogV2::text(S::bill_entry_discard_message(), S::common_tips(), o);
    fireAndForget(
        [](QPointer<SubmitBillPage> page, DVDialogV2 *d) -> QCoro::Task<> {
            if (!page) {
                delete d;
                co_return;
            }
            co_await DVDialogV2::show(page, d, QStringLiteral("bill_entry_discard_confirm"));
        }(self, dialog),
        "entry discard confirm");
}

bool SubmitBillPage::handleKey(QKeyEvent *e)
{
    const int key = e->key();
    if (key == Qt::Key_Escape) {
        closeOrAskFirst();
        return true;
    }
    // Tabs by keys: Ctrl+Tab / Ctrl+Shift+Tab, or Alt with the tab's number.
    if (_tabs && _pages) {
        const int n = _pages->count();
        if ((e->modifiers() & Qt::ControlModifier) && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
            const int step = key == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier) ? -1 : 1;
            selectTab((_pages->currentIndex() + step + n) % n);
            return true;
        }
        if ((e->modifiers() & Qt::AltModifier) && key >= Qt::Key_1 && key < Qt::Key_1 + n) {
            selectTab(key - Qt::Key_1);
            return true;
        }
    }
    // Arrows move through the category grid of the current tab.
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
        auto *grid = qobject_cast<ChooseCategoryPage *>(_pages ? _pages->currentWidget() : nullptr);
        // An arrow the grid left (past its edge) comes back up to the page:
        // it is not sent to the grid again.
        if (grid && !_forwardingArrow) {
            grid->gridView()->setFocus();
            QKeyEvent copy(QEvent::KeyPress, key, e->modifiers(), e->text());
            _forwardingArrow = true;
            QCoreApplication::sendEvent(grid->gridView(), &copy);
            _forwardingArrow = false;
            return true;
        }
        if (grid)
            return true;
    }
    if (_keypad && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && CalculatePanelState::keyIndexOf(key, e->modifiers(), e->text())) {
        if (!e->isAutoRepeat() || key != Qt::Key_Return)
            _keypad->handleKey(key, e->modifiers(), e->text());
        return true;
    }
    return false;
}

void SubmitBillPage::keyPressEvent(QKeyEvent *e)
{
    if (_ready && handleKey(e))
        return;
    QWidget::keyPressEvent(e);
}

bool SubmitBillPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && _chipScroll && _chipScroll->widget()
        && _chipScroll->widget()->isAncestorOf(qobject_cast<QWidget *>(watched)))
        scrollChipsLayout(static_cast<QWidget *>(watched), false);
    if (event->type() == QEvent::MouseButtonRelease && watched->parent()
        && qobject_cast<ChooseCategoryGridView *>(watched->parent()))
        _categoryTapped = true;
    if (event->type() == QEvent::KeyPress && qobject_cast<ChooseCategoryGridView *>(watched)) {
        auto *e = static_cast<QKeyEvent *>(event);
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
            _categoryTapped = true;
        const auto index = CalculatePanelState::keyIndexOf(e->key(), e->modifiers(), e->text());
        if (e->key() == Qt::Key_Escape
            || (index && *index != CalculatePanelState::KeySave && e->key() != Qt::Key_Space)) {
            handleKey(e);
            return true;
        }
        // Enter picks in the grid, or closes the open subcategories of the
        // chosen root without a new choice: either way keys build the amount
        // again, and arrows still reach the grid.
        if (index && *index == CalculatePanelState::KeySave) {
            QPointer self = this;
            QTimer::singleShot(0, this, [self] {
                if (self)
                    self->setFocus();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

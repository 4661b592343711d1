#include "ui/billentry/submit_bill_page.h"

#include "core/async/fire_and_forget.h"
#include "core/bill/choose_category_state.h"
#include "core/clock/clock.h"
#include "core/functions.h"
#include "core/home_page/home_switch_providers.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/billentry/bill_date_text.h"
#include "ui/billentry/calculate_panel.h"
#include "ui/billentry/category/choose_category_page.h"
#include "ui/billentry/chips/entry_option_chip_widgets.h"
#include "ui/billentry/entry_chip_button.h"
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
#include "ui/theme/theme_state.h"
#include "ui/utils/date_picker_sheet_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "utils/local_date.h"
#include "utils/money/dv_money_formatter.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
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
    setFocusPolicy(Qt::StrongFocus);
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
    if (_transfer)
        _transfer->start();
}

void SubmitBillPage::build()
{
    auto *col = new QVBoxLayout(this);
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
    area->setObjectName(QStringLiteral("submit_bill_amount_area"));
    auto *areaLayout = new QVBoxLayout(area);
    const int m = CalculatePanel::getButtonMargin();
    areaLayout->setContentsMargins(m, 0, m, m);
    _remark = new QLineEdit;
    _remark->setText(_presenter->remark());
    _remark->installEventFilter(this);
    connect(_remark, &QLineEdit::textChanged, this, [this](const QString &t) { _presenter->setRemark(t); });
    _remarkRow = new SubmitRemarkAndMoneyWidget(
        _remark, [this] { onClick(); }, false, area);
    _remarkRow->setMinimumHeight(56);
    _tagsChip = new BillTagsChipWidget(4, 4, [this] { fireAndForget(showTagsSheet(), "entry.tags"); });
    _remarkRow->setLeading(_tagsChip);
    areaLayout->addWidget(_remarkRow);
    _feeLayout = new SubmitTransFeeLayout(area);
    connect(_feeLayout, &SubmitTransFeeLayout::tapped, this, [this] { onClick(); });
    _feeLayout->hide();
    areaLayout->addWidget(_feeLayout);
    col->addWidget(area);

    CalculatePanelState::Callbacks cb;
    cb.onSave = [this](bool more, double) { return _presenter->onSave(more); };
    cb.onValueChanged = [this](double v, const QString &t) { onKeypadValue(v, t); };
    cb.toast = [](const QString &t) { ::toast(t); };
    _keypad = new CalculatePanel(std::move(cb),
        !_presenter->editBill().has_value() || _presenter->isCopy() || _presenter->isFromAuto(),
        CalculatePanelState::calculateValue(_presenter->moneyText()), this);
    _keypad->setMinimumHeight(230);
    col->addWidget(_keypad);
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
    grid->setObjectName(cateType == 1 ? QStringLiteral("submit_bill_income_categories")
                                      : QStringLiteral("submit_bill_expense_categories"));
    return grid;
}

void SubmitBillPage::onFillTransferOutAll(double amount)
{
    onClick();
    const QString text = DVMoneyFormatter::format(amount, true, false);
    _presenter->onKeypadValueChanged(CalculatePanelState::calculateValue(text), text);
    if (_keypad)
        _keypad->setText(text);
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
    close->setOnTap([this] { closePage(); });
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
    _timeChip = new EntryChipButton(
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
    _fee = new FeeChipWidget(
        m,
        [this] {
            _presenter->switchFee();
            onClick();
            refresh();
        },
        inner);
    row->addWidget(_fee);
    _coupon = new CouponChipWidget(
        m,
        [this] {
            _presenter->switchCoupon();
            onClick();
            refresh();
        },
        inner);
    row->addWidget(_coupon);
    _flagSwitch = _presenter->flagSwitch();
    _flagChip = new EntryChipButton(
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
    if (category)
        _presenter->setCategory(*category);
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
    co_await showCupertinoDatePickerV2(this, fromSeconds(_presenter->time()), [self](const QDateTime &dt) {
        if (!self)
            return;
        self->_presenter->setTime(toSeconds(dt));
        self->refresh();
    });
}

QCoro::Task<> SubmitBillPage::openBillFlagDialog()
{
    onClick();
    QPointer self = this;
    co_await BillFlagDialog::show(
        this, int(_presenter->flag()), _presenter->billType(), [self](bool on, int flag) {
            if (!self)
                return;
            self->_presenter->setFlag(flag);
            // Switching the feature off here removes the chip at once.
            self->_flagSwitch = on;
            self->refresh();
        });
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

void SubmitBillPage::openCurrencyConversion(const std::optional<QString> &)
{
    // The currency chip's input opens here once the page carries it.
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
    _flagChip->setActive(_presenter->flag() != 0);
    _fee->setVisible(_presenter->feeChipShown());
    _fee->setState(_presenter->feeOpen(), _presenter->feeText());
    _coupon->setVisible(_presenter->couponChipShown());
    _coupon->setState(_presenter->couponOpen(), _presenter->couponText());
    const bool tagsOn = SessionContext::instance().tagEnabled();
    _tagsChip->setTags(_presenter->tags());
    _tagsChip->setVisible(tagsOn);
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

bool SubmitBillPage::handleKey(QKeyEvent *e)
{
    const int key = e->key();
    if (key == Qt::Key_Escape) {
        closePage();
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
        if (auto *grid = qobject_cast<ChooseCategoryPage *>(_pages ? _pages->currentWidget() : nullptr)) {
            grid->gridView()->setFocus();
            QKeyEvent copy(QEvent::KeyPress, key, e->modifiers(), e->text());
            QCoreApplication::sendEvent(grid->gridView(), &copy);
            return true;
        }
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
    // In the remark, typing stays in the text; Enter saves and Esc closes.
    if (watched == _remark && event->type() == QEvent::KeyPress) {
        auto *e = static_cast<QKeyEvent *>(event);
        if (e->key() == Qt::Key_Escape) {
            closePage();
            return true;
        }
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (!e->isAutoRepeat())
                _keypad->handleKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && qobject_cast<ChooseCategoryGridView *>(watched)) {
        auto *e = static_cast<QKeyEvent *>(event);
        const auto index = CalculatePanelState::keyIndexOf(e->key(), e->modifiers(), e->text());
        if (e->key() == Qt::Key_Escape
            || (index && *index != CalculatePanelState::KeySave && e->key() != Qt::Key_Space)) {
            handleKey(e);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

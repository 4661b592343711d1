/*
 * Drives the bill entry page, from filling it with a given bill or a blank start to storing the
 * result. init() settles the type, accounts and book, then the amount texts. While the page is
 * open those texts are the source for the total and for the fee or coupon, which travel as one
 * signed number, positive for a fee. onSave() makes its checks synchronously and then starts
 * saveBill(), whose outcome arrives through saveFinished. Coroutines hold a QPointer to the
 * presenter, because the page can close while they wait.
 */
#include "core/bill/submit_bill_presenter.h"

#include "book/book_manager.h"
#include "common/money/decimal.h"
#include "common/records/record_services.h"
#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/bill/bill_balance_plan.h"
#include "core/bill/calculate_panel_state.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/network/api/asset_api.h"
#include "core/session/session_context.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/bill_entry_dao.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/money/dv_money_formatter.h"

#include <cmath>

namespace {
const QString kImageUploadType = QStringLiteral("bill image");
const QString kImageUploadSource = QStringLiteral("external_auto");

bool isSpendType(int type)
{
    return type == Bill::Spend || type == Bill::Baoxiao;
}

QString money(double value)
{
    return formatMoney(value, -1, QString(), 2, false, false);
}

// The user id is taken by value because the coroutine outlives the call expression; a reference to
// the caller's temporary string would dangle after the first suspension.
QCoro::Task<std::optional<Asset>> fetchFromServer(QString userId, qint64 id)
{
    const APIResult<Asset> r = co_await AssetAPI().info(userId, id);
    if (r.isSuccess() && r.data)
        co_return *r.data;
    co_return std::nullopt;
}
} // namespace

// Maps a bill type to the slot that remembers its account, so Spend and Baoxiao share one choice.
// Types not named here are used as slot numbers directly, so the slot constants have to stay in
// step with the Bill type values.
int SubmitBillPresenter::slotOf(int type)
{
    if (type == Bill::Baoxiao)
        return SlotSpend;
    if (type == Bill::CreditRepay)
        return SlotTransferOut;
    return type;
}

// `args` is moved from in the first step, so the later initialisers read _args instead. That needs
// _args to be declared before the members that copy from it.
SubmitBillPresenter::SubmitBillPresenter(SubmitBillArgs args, SubmitBillView *view, QObject *parent)
    : Presenter(parent)
    , _args(std::move(args))
    , _view(view)
    , _fetch(fetchFromServer)
    , _editBill(_args.editBill)
    , _initType(_args.initType)
    , _initTime(_args.billTime)
{
    // The tag selection starts again whenever the tag switch changes.
    SwitchProvider &tagSwitch = HomeSwitchProviders::instance().billTagSwitchProvider;
    _tagWatch = tagSwitch.watch();
    connect(&tagSwitch, &SwitchProvider::changed, this, [this] { _tags.clear(); });
}

SubmitBillPresenter::~SubmitBillPresenter() = default;

QString SubmitBillPresenter::currentUserId() const
{
    return SessionContext::instance().loginUserId();
}

bool SubmitBillPresenter::showAsset() const
{
    return SessionContext::instance().signedIn() && _assetSwitch;
}

// Only a Baoxiao bill whose extra marks it as baoxiaoed, in either of two forms, is locked.
// onSaveSpendOrIncome() uses the answer to refuse a changed account and also a changed book.
bool SubmitBillPresenter::canChangeAsset() const
{
    if (!_editBill || _editBill->type != Bill::Baoxiao || !_editBill->extra)
        return true;
    return !(_editBill->extra->baoxiaoed == 1 || _editBill->extra->hasBaoXiaoEdV2());
}

// ---- opening -----------------------------------------------------------------

QCoro::Task<> SubmitBillPresenter::init()
{
    // The order below matters: _type has to be set before setupTabs(), which may alter it, and
    // _assetSwitch too, since showAsset() decides whether there is a transfer tab. After each
    // await `self` is tested before a member is touched.
    QPointer<SubmitBillPresenter> self = this;
    const SessionContext &session = SessionContext::instance();
    if (!_editBill) {
        _pageBookId = BookManager::instance().getCurrentBookId();
    } else {
        const Bill &b = *_editBill;
        _initType = b.type;
        _remark = b.remark.value_or(QString());
        _initTotal = b.getBillTotalMoney();
        _initFeeOrCoupon = b.extra ? b.extra->transfee : 0;
        // A copy does not take over the time of its source; it uses the time from the arguments
        // or, without one, the present time.
        if (!isCopy())
            _initTime = b.time;
        _pageBookId = b.bookId;
        if (b.hasImages()) {
            QList<EntryImage> images;
            for (const QString &key : *b.images)
                images << EntryImage { key, std::nullopt, EntryImage::Done, QString(), QString() };
            _images = images;
        }
    }
    _type = _initType;
    // Images of the bill itself win over the paths handed in. Those paths start as Pending without
    // a key, so prepareImagesForSave() holds back the save until their state changes.
    if (!_images && _args.initImagePaths) {
        _hasInitImages = true;
        QList<EntryImage> images;
        for (const QString &path : *_args.initImagePaths)
            images << EntryImage { std::nullopt, path, EntryImage::Pending, kImageUploadType,
                kImageUploadSource };
        _images = images;
    }
    if (!_initTime)
        _initTime = nowSeconds();
    _time = *_initTime;
    _flag = _editBill && _editBill->extra ? _editBill->extra->flag : 0;
    _couponSwitch = UserApiConfigs::isCouponOpen();
    _flagSwitch = UserApiConfigs::isBillFlagOpen();
    _timeSwitch = UserApiConfigs::isBillTimeOpen();
    // The current book serves as the fallback; loadInitBook() replaces it only when the page's own
    // book is found.
    _book = BookManager::instance().currentBook();
    if (!session.signedIn()) {
        setupTabs();
    } else {
        _assetSwitch = UserApiConfigs::isAssetOpen();
        _imageSwitch = UserApiConfigs::isBillImageOpen();
        // Images handed over while images are switched off are dropped.
        if (_hasInitImages && !_imageSwitch) {
            _images.reset();
            _hasInitImages = false;
        }
        co_await onConfigOpenAsset();
        if (!self)
            co_return;
    }
    co_await loadInitBook();
    if (!self)
        co_return;
    afterFirstBuild();
}

// Chooses the tabs from the type and corrects a type that has no tab. The index is computed first
// and compared afterwards: a transfer gives index 2, and with only two titles it is out of range,
// so type, bill and index all move to spending. A plain edit or copy gets just the tab of its own
// type.
void SubmitBillPresenter::setupTabs()
{
    _tabs = {};
    const int type = _type;
    if (!_editBill || isFromAuto()) {
        _tabs.titles = { S::spend(), S::income() };
        if (showAsset())
            _tabs.titles << S::transfer();
        _tabs.index = type == Bill::Income ? 1 : (BillTypeIsTransfer(type) ? 2 : 0);
        if (_tabs.index >= _tabs.titles.size()) {
            // A transfer asked for while accounts are not shown.
            _type = Bill::Spend;
            if (_editBill)
                _editBill->type = Bill::Spend;
            _tabs.index = 0;
        }
        return;
    }
    if (isSpendType(type))
        _tabs.titles = { S::spend() };
    else if (type == Bill::Income)
        _tabs.titles = { S::income() };
    else if (BillTypeIsTransfer(type))
        _tabs.titles = { S::tranfser_or_credit_huankuan() };
}

QCoro::Task<> SubmitBillPresenter::onConfigOpenAsset()
{
    // Has to run before _type is read, since it may turn a transfer into Spend and the branches
    // depend on the type. The first source that applies wins: the bill's own account, then the
    // target of an isFromAuto() transfer, then the account from the arguments.
    setupTabs();
    const int type = _type;
    if (_editBill && _editBill->assetid > 0)
        co_await loadInitAsset(_editBill->assetid);
    else if (isFromAuto() && BillTypeIsTransfer(type) && _editBill->targetid > 0)
        co_await loadAutoTransferTargetAsset(_editBill->targetid);
    else if (_args.initAssetId && *_args.initAssetId > 0 && (isSpendType(type) || type == Bill::Income))
        co_await loadInitAsset(*_args.initAssetId);
}

QCoro::Task<> SubmitBillPresenter::loadInitAsset(qint64 id)
{
    QPointer<SubmitBillPresenter> self = this;
    // Set before the first await, so that a category chosen meanwhile does not start
    // loadAssetByChooseCategory() and bring in another account.
    _assetSet = true;
    auto found = co_await tableResult(AssetDao().findById(id));
    if (!self)
        co_return;
    std::optional<Asset> asset;
    if (found)
        asset = found.value();
    if (!asset) {
        // Shown by its id until the server answers; never stored (the
        // balance step only changes accounts that have a row).
        asset = Asset::fromId(id, currentUserId());
        fireAndForget(loadAssetIfNoCache(id), "entry account look-up");
    }
    // Kept apart from the slots because the save compares it with the final choice when the bill's
    // account is locked.
    _initialAsset = asset;
    onSetAsset(_type, asset, true);
}

QCoro::Task<> SubmitBillPresenter::loadAssetIfNoCache(qint64 id)
{
    QPointer<SubmitBillPresenter> self = this;
    if (!_fetch)
        co_return;
    const std::optional<Asset> remote = co_await _fetch(currentUserId(), id);
    if (!self || !remote)
        co_return;
    if (chooseAsset() && remote->assetId == id)
        onSetAsset(_type, remote);
}

QCoro::Task<> SubmitBillPresenter::loadAutoTransferTargetAsset(qint64 id)
{
    QPointer<SubmitBillPresenter> self = this;
    _assetSet = true;
    auto found = co_await tableResult(AssetDao().findById(id));
    if (!self || !found || !found.value())
        co_return;
    // Only empty slots are filled, so an account already held there stays. The transfer-out slot
    // is left alone, because this account is the receiving side.
    for (int slot : { SlotSpend, SlotIncome }) {
        if (!_outAssets.value(slot))
            _outAssets[slot] = found.value();
    }
}

// Switches to the page's own book when it differs from the current one. A count of one book or
// fewer, a failed query or a missing row leaves the fallback from init() in place.
QCoro::Task<> SubmitBillPresenter::loadInitBook()
{
    QPointer<SubmitBillPresenter> self = this;
    const Book &current = BookManager::instance().currentBook();
    const QString uid = currentUserId();
    if (uid.isEmpty() || _pageBookId == current.bookId) {
        _book = current;
        co_return;
    }
    auto count = co_await tableResult(BookDao().totalCount(uid, 1));
    if (!self || !count || count.value() <= 1)
        co_return;
    auto book = co_await tableResult(BookDao().findByUserAndId(_pageBookId, uid));
    if (!self || !book || !book.value())
        co_return;
    _book = *book.value();
}

void SubmitBillPresenter::afterFirstBuild()
{
    if (_editBill) {
        _currency = CurrencyValues::fromBill(*_editBill);
        if (_editBill->tagList && !_editBill->tagList->isEmpty())
            _tags = *_editBill->tagList;
    }
    // Splits the signed value between the two inputs: 2 becomes a fee of 2 with a coupon of 0, and
    // -3 becomes a fee of 0 with a coupon of 3.
    _feeText = money(_initFeeOrCoupon > 0 ? _initFeeOrCoupon : 0);
    _couponText = money(_initFeeOrCoupon < 0 ? std::fabs(_initFeeOrCoupon) : 0);
    _moneyText = money(_initTotal);
    if (_view)
        _view->setKeypadText(_moneyText);
}

// ---- state while the page is open -------------------------------------------

void SubmitBillPresenter::onBillTypeChanged(int type)
{
    // Changing to income closes an open fee or coupon input. The keypad must then get the main
    // amount back, because onKeypadValueChanged() writes to _moneyText again while the keypad
    // would still hold the other text.
    _type = type;
    if (type == Bill::Income && (_feeOpen || _couponOpen)) {
        _feeOpen = _couponOpen = false;
        if (_view)
            _view->setKeypadText(_moneyText);
    }
}

void SubmitBillPresenter::onPageChange(int index)
{
    _tabs.index = index;
    // Index 0 gives Spend, so a Baoxiao type is not restored by leaving that tab and coming back.
    onBillTypeChanged(index == 1 ? Bill::Income : (index == 2 ? Bill::Transfer : Bill::Spend));
}

void SubmitBillPresenter::onRepaymentSwitched(bool on, int tabIndex)
{
    // On a page with several tabs the switch counts only on the transfer tab; elsewhere it would
    // turn a spending or income entry into a transfer. A plain edit or copy has a single tab, so
    // its index is not checked.
    if ((!_editBill || isFromAuto()) && !isCopy() && tabIndex != 2)
        return;
    onBillTypeChanged(on ? Bill::CreditRepay : Bill::Transfer);
}

void SubmitBillPresenter::setBook(Book book)
{
    _book = std::move(book);
}

double SubmitBillPresenter::getTotalMoney() const
{
    return CalculatePanelState::calculateValue(_moneyText);
}

// The pointer aims into _outAssets and holds only until the slots change. Null stands both for a
// slot never filled and for one that was emptied.
const Asset *SubmitBillPresenter::chosenAsset(int type) const
{
    const auto it = _outAssets.constFind(slotOf(type));
    return it != _outAssets.cend() && it->has_value() ? &**it : nullptr;
}

void SubmitBillPresenter::setInAsset(std::optional<Asset> asset)
{
    _inAsset = std::move(asset);
}

// The entry for a deliberate choice, including the choice of no account. It marks the account as
// set, which stops later suggestions by category; onSetAsset() leaves the mark alone so that a
// suggestion can still be replaced by the next one.
void SubmitBillPresenter::onChooseAsset(int type, std::optional<Asset> asset)
{
    _assetSet = true;
    onSetAsset(type, std::move(asset));
}

// Stores an account in its slot and brings the currency values in line with it. An account of
// another user is refused with a toast and changes nothing, while an empty one clears the slot.
void SubmitBillPresenter::onSetAsset(int type, std::optional<Asset> asset, bool isInit)
{
    if (asset && asset->userid != currentUserId()) {
        if (_view)
            _view->toast(S::bill_submit_asset_error());
        return;
    }
    // Read before the slots are written, because it points into them. If the old account is in
    // USD, an amount in EUR counts as chosen by the person, while an amount in USD counts as
    // brought by the account and follows the new one.
    const Asset *previous = isInit ? nullptr : chosenAsset(type);
    // A currency the person chose for the amount, not the one the last
    // account brought: it stays, and the save asks for the conversion.
    const bool currencyChosen = _currency && _currency->srcSymbol
        && *_currency->srcSymbol
            != (previous ? CurrencyValues::accountCurrency(AccountRef::of(*previous)) : recordBaseCurrency());
    if (isInit) {
        for (int slot : { SlotSpend, SlotIncome, SlotTransferOut })
            _outAssets[slot] = asset;
    } else {
        _outAssets[slotOf(type)] = asset;
    }
    // The same account cannot be on both sides of a transfer, so the newly chosen outgoing side
    // wins and the receiving side is emptied.
    if (BillTypeIsTransfer(type) && asset && _inAsset && _inAsset->assetId == asset->assetId)
        _inAsset.reset();
    // While the page opens, the account must not disturb currency values; afterFirstBuild() reads
    // those from the bill later.
    if (isInit)
        return;
    // The old target belonged to the previous account, so its symbol and value are dropped, while
    // the source symbol and amount stay as entered.
    if (_currency && currencyChosen && asset) {
        _currency->targetSymbol.reset();
        _currency->targetValue = 0;
        _currency->baseSymbol = recordBaseCurrency();
    } else if (_currency) {
        const std::optional<AccountRef> ref
            = asset ? std::optional<AccountRef>(AccountRef::of(*asset)) : std::nullopt;
        CurrencyValues::onSrcAssetChange(ref ? &*ref : nullptr, &*_currency);
    }
}

void SubmitBillPresenter::setCategory(Category category)
{
    _categories.insert({ category.bookId, category.type }, std::move(category));
}

void SubmitBillPresenter::clearCategory(qint64 bookId, int cateType)
{
    _categories.remove({ bookId, cateType });
}

// Choices are remembered per book and category type, so changing the tab or book brings back the
// earlier choice for that pair. Every type other than income looks under category type 0.
std::optional<Category> SubmitBillPresenter::chosenCategory() const
{
    const int cateType = _type == Bill::Income ? 1 : 0;
    const auto it = _categories.constFind({ _book.bookId, cateType });
    return it == _categories.cend() ? std::nullopt : std::optional<Category>(*it);
}

// Suggests the account last used with a category. It stays out of the way once an account or
// currency was set, and for edits and copies, where the bill itself decides.
QCoro::Task<> SubmitBillPresenter::loadAssetByChooseCategory(std::optional<Category> category)
{
    QPointer<SubmitBillPresenter> self = this;
    if (!category || _assetSet || _currencySet || isEdit() || isCopy() || !showAsset())
        co_return;
    auto last = co_await tableResult(BillDao().findLastBillByCategory(currentUserId(), *category));
    if (!self || !last)
        co_return;
    // The value found by the category query is used as an account id here, not as a bill.
    auto asset = co_await tableResult(AssetDao().findById(last.value()));
    if (!self || !asset)
        co_return;
    // A hidden account is treated like a missing one: the slot is then emptied, not left with the
    // previous suggestion.
    std::optional<Asset> chosen = asset.value();
    if (chosen && chosen->status == Asset::statusHidden)
        chosen.reset();
    onSetAsset(category->type, chosen);
}

void SubmitBillPresenter::setTags(QList<Tag> tags)
{
    _tags = std::move(tags);
}

// Fee and coupon are never open together, since opening one closes the other. The keypad is loaded
// with the text of the input it now edits, and closing the fee returns it to the main amount.
void SubmitBillPresenter::switchFee()
{
    _feeOpen = !_feeOpen;
    if (_feeOpen)
        _couponOpen = false;
    if (_view)
        _view->setKeypadText(_feeOpen ? _feeText : _moneyText);
}

void SubmitBillPresenter::switchCoupon()
{
    _couponOpen = !_couponOpen;
    if (_couponOpen)
        _feeOpen = false;
    if (_view)
        _view->setKeypadText(_couponOpen ? _couponText : _moneyText);
}

void SubmitBillPresenter::onSetCurrency(std::optional<CurrencyValues> values)
{
    // Set even when the values are cleared, so a category chosen later no longer suggests an
    // account. Clearing leaves the typed amounts as they are.
    _currencySet = true;
    _currency = std::move(values);
    if (!_currency)
        return;
    _moneyText = DVMoneyFormatter::format(_currency->srcValue, true, false);
    if (_currency->srcFeeOrCoupon > 0)
        _feeText = DVMoneyFormatter::format(_currency->srcFeeOrCoupon, true, false);
    else if (_currency->srcFeeOrCoupon < 0)
        _couponText = DVMoneyFormatter::format(std::fabs(_currency->srcFeeOrCoupon), true, false);
    if (_view)
        _view->setKeypadText(DVMoneyFormatter::format(_currency->srcValue, false, false));
}

// Sends the typed text to whichever input is open. Fee and coupon end up as one signed number on
// the bill, so typing one sets the other to 0; a coupon of 3 is passed to the currency values as
// -3.
void SubmitBillPresenter::onKeypadValueChanged(double amount, const QString &text)
{
    CurrencyValues *values = _currency ? &*_currency : nullptr;
    if (_feeOpen) {
        _feeText = text;
        _couponText = QStringLiteral("0");
        CurrencyValues::onFeeOrCouponChange(values, _type, amount);
    } else if (_couponOpen) {
        _couponText = text;
        _feeText = QStringLiteral("0");
        CurrencyValues::onFeeOrCouponChange(values, _type, Decimal::sub(0, amount));
    } else {
        _moneyText = text;
        CurrencyValues::onSrcValueChange(values, _type, amount);
    }
}

void SubmitBillPresenter::onFillTransferOutAll(double amount)
{
    // The balance is an amount, whichever input the keypad edits now.
    const QString text = DVMoneyFormatter::format(amount, true, false);
    _moneyText = text;
    // The formatted text is evaluated again instead of passing `amount`, so the currency values
    // get the same number that getTotalMoney() will read from _moneyText.
    CurrencyValues::onSrcValueChange(
        _currency ? &*_currency : nullptr, _type, CalculatePanelState::calculateValue(text));
    if (_view && !_feeOpen && !_couponOpen)
        _view->setKeypadText(text);
}

// Gives the one signed number that the checks and the bill use: a fee of 2 returns 2, a coupon of
// 3 returns -3, and neither returns 0. A fee above 0 wins if both texts hold a value.
double SubmitBillPresenter::getFeeOrCoupon() const
{
    // A value left in a chip that the type no longer shows counts as nothing.
    const double fee = feeChipShown() ? CalculatePanelState::calculateValue(_feeText) : 0;
    if (fee > 0)
        return fee;
    const double coupon = couponChipShown() ? CalculatePanelState::calculateValue(_couponText) : 0;
    if (coupon > 0)
        return Decimal::sub(0, coupon);
    return 0;
}

std::optional<CurrencyExtra> SubmitBillPresenter::getCurrencyExtra() const
{
    const Asset *a = chooseAsset();
    const std::optional<AccountRef> ref = a ? std::optional<AccountRef>(AccountRef::of(*a)) : std::nullopt;
    return CurrencyValues::getCurrencyExtra(_type, ref ? &*ref : nullptr, _currency ? &*_currency : nullptr,
        SessionContext::instance().baseCurrency());
}

// ---- saving ------------------------------------------------------------------

bool SubmitBillPresenter::onSave(bool isRecordMore)
{
    // A second Save (or Enter held down) while one is being written would
    // store the bill and its balance change twice.
    if (_saving)
        return false;
    // The images come first and may already lose failed entries here, even if a later check
    // refuses the save. A true result from onSave() means only that writing has started, not that
    // the bill is stored.
    if (!prepareImagesForSave())
        return false;
    const int type = _type;
    if (getTotalMoney() <= 0) {
        if (_view)
            _view->toastError(BillTypeIsTransfer(type) ? S::transfer_out_value_empty() : S::alert_no_money());
        return false;
    }
    if (!amountsInRange()) {
        if (_view)
            _view->toastError(S::bill_money_too_large());
        return false;
    }
    if (isSpendType(type) || type == Bill::Income)
        return onSaveSpendOrIncome(isRecordMore);
    if (BillTypeIsTransfer(type))
        return onSaveTransfer(isRecordMore);
    if (_view)
        _view->toastError(S::bill_submit_type_unsupported());
    return false;
}

bool SubmitBillPresenter::amountsInRange() const
{
    // Whatever text reached the page, a stored amount stays finite and
    // within the largest one a field takes: a balance sums every bill.
    if (!DVMoneyFormatter::isAmountInRange(getTotalMoney())
        || !DVMoneyFormatter::isAmountInRange(getFeeOrCoupon()))
        return false;
    // A conversion is checked in all three of its amounts, since an acceptable source value can
    // still give a target or base value that is too large.
    if (const std::optional<CurrencyExtra> extra = getCurrencyExtra())
        for (double v : { extra->srcValue, extra->targetValue, extra->baseValue })
            if (!DVMoneyFormatter::isAmountInRange(v))
                return false;
    return true;
}

bool SubmitBillPresenter::prepareImagesForSave()
{
    if (!_images || _images->isEmpty())
        return true;
    // All images are looked at before any is removed, so a save refused for a running upload
    // leaves the list untouched.
    for (const EntryImage &i : *_images) {
        if (!i.isUrl() && (i.status == EntryImage::Pending || i.status == EntryImage::Uploading)) {
            if (_view)
                _view->toast(S::bill_image_is_uploading());
            return false;
        }
    }
    const qsizetype before = _images->size();
    // With no upload outstanding, whatever still lacks a key cannot be stored with the bill and is
    // dropped; the person is told, and the save goes on.
    _images->removeIf([](const EntryImage &i) { return !i.isUrl(); });
    if (_images->size() != before && _view)
        _view->toast(S::bill_image_upload_failed_removed());
    return true;
}

// Returns true when the save may go on. Otherwise it asks the view to open the conversion and ends
// this attempt, so the person has to save again afterwards.
bool SubmitBillPresenter::checkCurrency()
{
    const Asset *a = chooseAsset();
    const std::optional<AccountRef> ref = a ? std::optional<AccountRef>(AccountRef::of(*a)) : std::nullopt;
    const std::optional<AccountRef> in = BillTypeIsTransfer(_type) && _inAsset
        ? std::optional<AccountRef>(AccountRef::of(*_inAsset))
        : std::nullopt;
    if (!CurrencyValues::needConvert(
            _type, ref ? &*ref : nullptr, in ? &*in : nullptr, _currency ? &*_currency : nullptr))
        return true;
    // The currency entered for the amount comes before the account's own; with neither, the
    // conversion opens without a source.
    std::optional<QString> source;
    if (_currency && _currency->srcSymbol)
        source = _currency->srcSymbol;
    else if (ref)
        source = CurrencyValues::accountCurrency(*ref);
    if (_view)
        _view->openCurrencyConversion(source);
    return false;
}

bool SubmitBillPresenter::onSaveSpendOrIncome(bool isRecordMore)
{
    const std::optional<Category> category = chosenCategory();
    if (!category) {
        if (_view)
            _view->toastError(S::bill_submit_choose_category());
        return false;
    }
    if (!checkCurrency())
        return false;
    const double total = getTotalMoney();
    Bill bill = _editBill ? *_editBill : Bill();
    const double feeOrCoupon = getFeeOrCoupon();
    // Equality is allowed: a total of 10 with a fee of 10 passes and, without a conversion, is
    // stored as 0, while a fee of 10.5 would make the bill negative and is refused.
    if (feeOrCoupon > 0 && feeOrCoupon > total) {
        if (_view)
            _view->toast(S::bill_fee_can_not_than_total_money());
        return false;
    }
    if (feeOrCoupon < 0 && std::fabs(feeOrCoupon) > total) {
        if (_view)
            _view->toast(S::bill_coupon_can_not_than_total_money());
        return false;
    }
    const std::optional<CurrencyExtra> currencyExtra = getCurrencyExtra();
    // Present only for an edit, so that the balance step knows what the old bill had contributed;
    // a copy counts as new although it starts from an existing bill.
    const std::optional<Bill> before = isEdit() ? _editBill : std::nullopt;
    const Asset *chosen = chooseAsset();
    if (isEdit() && !canChangeAsset()) {
        // No account counts as -1, so removing account 7 from a locked bill compares 7 with -1 and
        // is refused like any other change.
        const qint64 oldId = _initialAsset ? _initialAsset->assetId : _editBill->assetid;
        const qint64 newId = chosen ? chosen->assetId : -1;
        if (oldId != newId) {
            if (_view)
                _view->toast(S::error_can_not_edit_baoxiaoed_bill_asset());
            return false;
        }
        if (_editBill->bookId != _book.bookId) {
            if (_view)
                _view->toast(S::error_can_not_edit_baoxiaoed_bill_book());
            return false;
        }
    }
    // Runs first because the lines after it settle what only spending and income have. The
    // transfer fields are cleared, since `bill` may start as a copy of an existing one.
    handleBillData(bill, currencyExtra, feeOrCoupon, total);
    bill.cateid = category->id;
    bill.category = *category;
    bill.bookId = category->bookId;
    bill.setAsset(chosen ? std::optional<AccountRef>(AccountRef::of(*chosen)) : std::nullopt);
    bill.fromid = -1;
    bill.targetid = -1;
    bill.targetact.reset();
    bill.setTagList(_tags);
    // Set before the coroutine starts, because saveBill() clears it when the write returns; set
    // afterwards, it could stay on and block every later save.
    _saving = true;
    fireAndForget(saveBill(std::move(bill), before, isRecordMore), "bill save");
    return true;
}

bool SubmitBillPresenter::onSaveTransfer(bool isRecordMore)
{
    const Asset *out = chooseAsset();
    auto refuse = [this](const QString &text) {
        if (_view)
            _view->toast(text);
        return false;
    };
    if (!out)
        return refuse(S::error_no_transfer_out_asset());
    if (!_inAsset)
        return refuse(S::error_no_transfer_in_asset());
    if (out->assetId == _inAsset->assetId)
        return refuse(S::transfer_asset_can_not_same());
    // Comes after both accounts are known to be present and different, so the conversion is not
    // opened for a transfer that would be refused anyway.
    if (!checkCurrency())
        return false;
    const double feeOrCoupon = getFeeOrCoupon();
    const double total = getTotalMoney();
    if (feeOrCoupon > 0 && feeOrCoupon > total)
        return refuse(S::bill_fee_can_not_than_total_money());
    if (feeOrCoupon < 0 && std::fabs(feeOrCoupon) > total)
        return refuse(S::bill_coupon_can_not_than_total_money());
    Bill bill = _editBill ? *_editBill : Bill();
    const std::optional<Bill> before = isEdit() ? _editBill : std::nullopt;
    handleBillData(bill, getCurrencyExtra(), feeOrCoupon, total);
    // Both sides are recorded through setTransfer(), so the single account and the category fields
    // are emptied; a bill that started from an existing one could otherwise keep them.
    bill.setTransfer(AccountRef::of(*out), AccountRef::of(*_inAsset));
    bill.assetid = -1;
    bill.cateid.reset();
    bill.category.reset();
    bill.parentCategory.reset();
    bill.catename.reset();
    bill.setTagList(_tags);
    _saving = true;
    fireAndForget(saveBill(std::move(bill), before, isRecordMore), "transfer save");
    return true;
}

// Fills the fields that all types share; the two callers then add accounts and category. Reads the
// presenter's state, so the images must already have been through prepareImagesForSave().
void SubmitBillPresenter::handleBillData(
    Bill &bill, const std::optional<CurrencyExtra> &currencyExtra, double feeOrCoupon, double total)
{
    const qint64 now = nowSeconds();
    if (!isEdit()) {
        if (isCopy()) {
            // A copy is a bill of its own: deleting it later must not take
            // its source's refunds, reimbursements or import pack with it.
            bill.packId = -1;
            if (bill.extra) {
                bill.extra->bxs.reset();
                bill.extra->bxsid = -1;
                bill.extra->rfds.reset();
                bill.extra->refundsid = -1;
                bill.extra->refundid = -1;
                bill.extra->refundv = 0;
            }
        }
        bill.id = generateId();
        bill.userid = currentUserId();
        bill.type = _type;
        bill.createtime = now;
    } else if ((isSpendType(bill.type) && isSpendType(_type)) || BillTypeIsTransfer(_type)) {
        // An edit may move between Spend and Baoxiao, or to Transfer or CreditRepay. In other
        // cases the bill keeps its stored type, whatever _type says.
        bill.type = _type;
    }
    bill.updatetime = Bill::editTimeAfter(bill.updatetime);
    bill.bookId = _book.bookId;
    const QString remark = _remark.trimmed();
    bill.remark = remark.isEmpty() ? std::nullopt : std::optional<QString>(remark);
    // Both a fee and a coupon are taken off the total: 100 with a fee of 2 or a coupon of 2 gives
    // 98. The sign survives only in setFeeOrCoupon() below.
    bill.money = feeOrCoupon != 0 ? Decimal::sub(total, std::fabs(feeOrCoupon)) : total;
    const Asset *a = chooseAsset();
    // When the conversion ends in the account's own currency, the bill stores that amount instead:
    // 10 in the source currency converted to 72 is stored as 72. Transfers keep the amount
    // computed above. The test uses bill.type, so the type has to be settled earlier.
    if (currencyExtra && a && !BillTypeIsTransfer(bill.type)
        && CurrencyValues::accountCurrency(AccountRef::of(*a)) == currencyExtra->targetSymbol)
        bill.money = currencyExtra->targetValue;
    bill.setCurrencyExtra(currencyExtra);
    bill.status = Bill::StatusChanged;
    bill.time = _time;
    QStringList keys;
    if (_images)
        for (const EntryImage &i : *_images)
            keys << i.fileKey.value_or(QString());
    // An empty list is stored as no images at all.
    bill.images = keys.isEmpty() ? std::nullopt : std::optional<QStringList>(keys);
    bill.setFlag(_flag);
    bill.setFeeOrCoupon(feeOrCoupon);
}

// Collects the new values of changed fields for the modification log. If money goes from 10 to 12
// and the rest is equal, the result holds only money with 12; a removed remark appears as null.
Json SubmitBillPresenter::buildModifiedFields(const Bill &before, const Bill &after, bool isTransfer) const
{
    auto fields = [isTransfer](const Bill &b) {
        Json j = Json::object();
        j["type"] = b.type;
        j["money"] = b.money;
        j["time"] = b.time;
        j["remark"] = b.remark ? Json(toStd(*b.remark)) : Json();
        if (isTransfer) {
            j["fromid"] = b.fromid;
            j["targetid"] = b.targetid;
        } else {
            j["assetid"] = b.assetid;
            j["cateid"] = b.cateid ? Json(*b.cateid) : Json();
        }
        return j;
    };
    const Json old = fields(before);
    const Json now = fields(after);
    Json changed = Json::object();
    for (auto it = now.begin(); it != now.end(); ++it) {
        // Both objects come from the same lambda with the same flag, so each key of `now` is
        // present in `old`; a const object could not add a missing one.
        if (old[it.key()] != it.value())
            changed[it.key()] = it.value();
    }
    return changed;
}

// Writes the bill, tells the rest of the app and then updates the page, if it is still there. The
// bill is held by value, so it outlives both the caller and the presenter.
QCoro::Task<> SubmitBillPresenter::saveBill(Bill bill, std::optional<Bill> before, bool isRecordMore)
{
    QPointer<SubmitBillPresenter> self = this;
    // Read before the await, because the presenter may be gone afterwards.
    const bool edit = isEdit();
    const bool transfer = BillTypeIsTransfer(bill.type);
    // Done before the bill is copied into the request, so that the stored bill, the log and the
    // announcement agree.
    bill.clearCategoryIfNotNeeded();
    BillSaveRequest request;
    request.bill = bill;
    request.baseCurrency = SessionContext::instance().baseCurrency();
    BillBalancePlan::fill(request, before, !edit);
    if (edit && before) {
        const Json changed = buildModifiedFields(*before, bill, transfer);
        // Only the fields in buildModifiedFields() count: an edit of nothing but tags or images is
        // stored without a log entry.
        if (!changed.empty())
            request.log = UserLog::newModifyBillLog(bill, changed);
    }
    // Held here: the page may be closed before the write returns.
    const std::function<void(const Bill &)> onSuccess = _args.onSuccess;
    auto written = co_await tableResult(BillEntryDao().saveWithBalances(std::move(request)));
    // Stands before the test of `self`, so other pages hear of the stored bill even when this one
    // has closed. For that reason announceStoredBill() must not use members of the presenter.
    if (written)
        announceStoredBill(bill, written.value(), edit, onSuccess);
    if (!self)
        co_return;
    _saving = false;
    if (!written) {
        // Nothing was stored: the page stays with its amount for another try.
        if (_view) {
            _view->toastError(S::common_operation_failed());
            _view->setKeypadText(_moneyText);
        }
        emit saveFinished(false);
        co_return;
    }
    // The stored version becomes the base for comparison should the page save again.
    if (edit)
        _editBill = bill;
    afterSaveBill(isRecordMore, bill);
    // Tested again because afterSaveBill() may close the page, and with it this presenter may go.
    if (self)
        emit saveFinished(true);
}

void SubmitBillPresenter::announceStoredBill(const Bill &bill, const std::vector<Asset> &accounts, bool edit,
    const std::function<void(const Bill &)> &onSuccess)
{
    const bool transfer = BillTypeIsTransfer(bill.type);
    // Accounts touched by a transfer are announced at once, those of other bills with a delay that
    // merges repeated events for the same account.
    for (const Asset &a : accounts) {
        if (transfer)
            eventBus().sendEvent(QStringLiteral("asset.detail_change_single"), QVariant::fromValue(a));
        else
            // One debounce per account: a bill moved between two accounts
            // announces both.
            eventBus().sendEventDebounced(QStringLiteral("asset.detail_change_single"),
                QVariant::fromValue(a), QString::number(a.assetId));
    }
    eventBus().sendEventDebounced(QStringLiteral("asset.refresh_local"));
    dataSyncerV2().startPushDebounced();
    eventBus().sendEvent(
        edit ? QStringLiteral("bill.edit") : QStringLiteral("bill.add"), QVariant::fromValue(bill));
    if (onSuccess)
        onSuccess(bill);
}

// Builds a spoken summary of the saved bill, then either prepares the page for another entry or
// closes it.
void SubmitBillPresenter::afterSaveBill(bool isRecordMore, const Bill &bill)
{
    QStringList summary;
    if (const auto desc = bill.getDescInfo())
        summary << *desc;
    if (bill.category && bill.category->name)
        summary << *bill.category->name;
    if (bill.remark)
        summary << *bill.remark;
    summary << (BillTypeIsTransfer(bill.type) ? S::transfer()
                                              : (bill.type == Bill::Income ? S::income() : S::spend()))
            << money(bill.money);
    // A null QString compares equal to an empty one, so this removes blank parts of both kinds,
    // which would otherwise leave double spaces in the joined text.
    summary.removeAll(QString());
    if (_view)
        _view->announce(S::a11y_save_success(summary.join(QLatin1Char(' '))));
    if (isRecordMore) {
        resetAllState();
        if (_view)
            _view->toast(S::bill_submit_recorded());
    } else if (_view) {
        _view->closePage();
    }
}

// Clears what belonged to the saved bill but keeps the type, book, accounts and categories for the
// next entry. Dropping _editBill makes that entry a new bill instead of a second edit.
void SubmitBillPresenter::resetAllState()
{
    _editBill.reset();
    _moneyText = _feeText = _couponText = QStringLiteral("0");
    // Moves the next bill one second on, so bills entered in a row do not share a time.
    _time += 1;
    _remark.clear();
    _images.reset();
    _currency.reset();
    _tags.clear();
    if (_view) {
        _view->clearImages();
        _view->refresh();
    }
}

/*
 * Lets a deposit into a saving plan also produce a transfer bill. Taps on the rows open sheets
 * whose results go into _info, and refresh() redraws the card from it. The setters and choosers
 * also drop currency values that no longer fit. On submit the owner awaits checkBillInfo() and,
 * once that gives true, reads getBillInfo(), whose toExtra() turns the choices into JSON. With the
 * panel closed the check passes and there is no bill info.
 */
#include "ui/savingplan/deposit/deposit_bill_info_widget.h"

#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/records/local_records.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/asset_form_kit.h"
#include "ui/base/dv_tappable.h"
#include "ui/currency/convertdialog/currency_convert_dialog.h"
#include "ui/tags/flow_layout.h"
#include "ui/tags/select/bill_tags_select_widget.h"
#include "ui/tags/tag_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/widget/dv_option_group.h"
#include "ui/widget/image/image_panel_widget.h"
#include "ui/widget/option_row_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kPanelHeight = 200;
constexpr int kTagGap = 4;

// A glyph button of the panel's header: the guide's "?" or the close "×".
class HeaderGlyphButton : public DVTappable {
public:
    HeaderGlyphButton(
        QString glyph, const QString &identifier, const QString &label, std::function<void()> onTap)
        : _glyph(std::move(glyph))
    {
        setSemantics(identifier, label);
        setOnTap(std::move(onTap));
        // Reachable with the Tab key, while a click leaves the focus where it was.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return { 28, 28 }; }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The theme is read at each paint, so a repaint after a theme change uses the new colour.
        const AppTheme &t = currentTheme();
        TextStyle style = textStyleOf(TextRole::BodyLarge);
        p.setFont(style.font());
        p.setPen(t.color(ColorRole::Hint));
        p.drawText(rect(), Qt::AlignCenter, _glyph);
        // The base class paints last, so whatever it draws lies over the glyph.
        DVTappable::paintEvent(e);
    }

private:
    QString _glyph;
};

// No asset, no currency and an empty currency all count as the base currency. With base CNY, an
// asset without a currency gives CNY and one in USD gives USD.
QString currencyOf(const std::optional<Asset> &asset)
{
    if (asset && asset->currency && !asset->currency->isEmpty())
        return *asset->currency;
    return UserApiConfigs::getBaseCurrency();
}

// A missing asset is written as an explicit null instead of leaving the key out.
Json idOrNull(const std::optional<Asset> &a)
{
    return a ? Json(a->assetId) : Json(nullptr);
}

void colourValue(QLabel *label, bool chosen)
{
    // Works on a copy of the label's palette, so only the text colour changes. The colour is fixed
    // at the time of the call.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, currentTheme().color(chosen ? ColorRole::Secondary : ColorRole::Hint));
    label->setPalette(pal);
}
} // namespace

Json SavingPlanDepositBillInfo::toExtra() const
{
    Json extra = Json::object();
    // The images key is always written: null when there is no list, an empty array when the list
    // is there but empty. The currency and tags keys are left out when they have nothing to say.
    if (images) {
        Json keys = Json::array();
        for (const QString &k : *images)
            keys.push_back(k.toStdString());
        extra["images"] = keys;
    } else {
        extra["images"] = nullptr;
    }
    if (currencyValues)
        extra["currency"] = static_cast<const CurrencyExtra &>(*currencyValues).toJson();
    if (!tags.isEmpty()) {
        Json ids = Json::array();
        for (const Tag &t : tags)
            ids.push_back(t.id.toStdString());
        extra["tags"] = ids;
    }
    extra["outAssetId"] = idOrNull(outAsset);
    extra["inAssetId"] = idOrNull(inAsset);
    extra["bookId"] = book ? Json(book->bookId) : Json(nullptr);
    return extra;
}

DepositBillInfoWidget::DepositBillInfoWidget(
    SavingPlan plan, OnCurrencyValues onCurrencyValues, QWidget *parent)
    : QWidget(parent)
    , _plan(std::move(plan))
    , _onCurrencyValues(std::move(onCurrencyValues))
{
    setObjectName(QStringLiteral("deposit_bill_info"));
    // The current book is the default until the user picks another.
    _info.book = BookManager::instance().currentBook();
    // The tap handlers capture this guarded pointer and test it, so one that runs after the widget
    // is destroyed does nothing.
    QPointer self = this;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    DVBtnV2::WhiteOptions add;
    add.semanticsIdentifier = QStringLiteral("saving_plan_add_bill_button");
    _addButton = DVBtnV2::secondaryWhite(
        QStringLiteral("+ ") + S::saving_plan_add_bill_button(),
        [self] {
            if (self)
                self->switchAddBill();
        },
        add);
    column->addWidget(_addButton, 0, Qt::AlignHCenter);

    _card = new QWidget(this);
    auto *rows = new QVBoxLayout(_card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto *tools = new QWidget;
    auto *toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(0);
    auto *help = new HeaderGlyphButton(QStringLiteral("?"), QStringLiteral("deposit_bill_guide_button"),
        S::saving_plan_deposit_bill_group(), [self] {
            if (self)
                fireAndForget(self->showGuide(), "deposit bill guide");
        });
    auto *close = new HeaderGlyphButton(
        QStringLiteral("×"), QStringLiteral("deposit_bill_close_button"), S::common_close(), [self] {
            if (self)
                self->closePanel();
        });
    toolRow->addWidget(help);
    toolRow->addStretch(1);
    toolRow->addWidget(close);
    rows->addWidget(new OptionGroup(S::saving_plan_deposit_bill_group(), nullptr, tools));

    auto bookRow = makeAssetValueRow(S::book(), QString(), QStringLiteral("deposit_bill_book_row"), [self] {
        if (self)
            fireAndForget(self->pickBook(), "deposit bill book");
    });
    _bookValue = bookRow.value;
    rows->addWidget(bookRow.row);
    auto outRow = makeAssetValueRow(
        S::repeattask_from_account(), QString(), QStringLiteral("deposit_bill_out_row"), [self] {
            if (self)
                fireAndForget(self->pickAsset(true), "deposit bill out");
        });
    _outValue = outRow.value;
    rows->addWidget(outRow.row);
    auto inRow = makeAssetValueRow(
        S::repeattask_target_account(), QString(), QStringLiteral("deposit_bill_in_row"), [self] {
            if (self)
                fireAndForget(self->pickAsset(false), "deposit bill in");
        });
    _inValue = inRow.value;
    rows->addWidget(inRow.row);
    // With the switch off _tagChips stays null and refresh() skips the chips.
    if (UserApiConfigs::isTagEnabled()) {
        _tagChips = new QWidget;
        // The layout installs itself on _tagChips; refresh() fetches it again through layout().
        new FlowLayout(_tagChips, kTagGap, kTagGap, true);
        OptionItemOptions o;
        o.semanticsIdentifier = QStringLiteral("deposit_bill_tags_row");
        o.onTap = [self] {
            if (self)
                fireAndForget(self->pickTags(), "deposit bill tags");
        };
        rows->addWidget(new OptionItem(S::tag(), _tagChips, o));
    }
    // _imageCount, _imageRow and _images are created together or not at all, and later code tests
    // for null.
    if (UserApiConfigs::isBillImageOpen()) {
        auto imageRow = makeAssetValueRow(
            S::bill_image_title(), QString(), QStringLiteral("deposit_bill_image_row"), [self] {
                if (!self || !self->_images)
                    return;
                if (QWidget *f = self->focusWidget())
                    f->clearFocus();
                // isHidden() tells whether the panel itself was hidden, regardless of its parents,
                // so the toggle does not depend on the card being on screen.
                self->_images->setVisible(self->_images->isHidden());
            });
        _imageCount = imageRow.value;
        _imageRow = imageRow.row;
        rows->addWidget(imageRow.row);
        _images = new ImagePanelWidget(ImagePanelWidget::Options {});
        _images->setObjectName(QStringLiteral("deposit_bill_image_panel"));
        _images->setFixedHeight(kPanelHeight);
        _images->hide();
        rows->addWidget(_images);
        // Keeps the count in the row in step with the panel.
        connect(_images, &ImagePanelWidget::changed, this, [this] { refresh(); });
    }
    column->addWidget(_card);
    // Must come last, since refresh() uses the button, the card and the value labels without
    // testing them.
    refresh();
}

QString DepositBillInfoWidget::planCurrency() const
{
    // A plan without a currency is taken to be in the base currency, as its sign shows.
    return _plan.currency && !_plan.currency->isEmpty() ? *_plan.currency : UserApiConfigs::getBaseCurrency();
}

QString DepositBillInfoWidget::assetName(const std::optional<Asset> &asset)
{
    if (!asset)
        return S::common_to_select();
    // With several currencies in use the sign tells accounts apart: an asset named Cash with the
    // sign $ reads Cash($).
    if (UserApiConfigs::isMultiCurrencyOpen())
        return asset->name + QStringLiteral("(") + CurrencyHelper::getCurrencySign(currencyOf(asset))
            + QStringLiteral(")");
    return asset->name;
}

void DepositBillInfoWidget::refresh()
{
    // Exactly one of the button and the card is shown, depending on _addBill.
    _addButton->setVisible(!_addBill);
    _card->setVisible(_addBill);
    const QString bookName = _info.book && _info.book->name ? *_info.book->name : QString();
    _bookValue->setText(bookName.isEmpty() ? S::common_to_select() : bookName);
    _outValue->setText(assetName(_info.outAsset));
    colourValue(_outValue, _info.outAsset.has_value());
    _inValue->setText(assetName(_info.inAsset));
    colourValue(_inValue, _info.inAsset.has_value());
    if (_tagChips) {
        QLayout *flow = _tagChips->layout();
        // The chips are rebuilt from scratch. takeAt() hands over the layout item but not its
        // widget, so both are disposed of, the widget later because a tap on it may still be in
        // progress. The loop ends when takeAt() returns null.
        while (QLayoutItem *item = flow->takeAt(0)) {
            if (QWidget *w = item->widget())
                w->deleteLater();
            delete item;
        }
        TagChipOptions chip;
        chip.style = 2;
        for (const Tag &t : _info.tags)
            flow->addWidget(new TagWidget(t, {}, chip));
    }
    if (_imageCount && _images) {
        const int count = int(_images->images().size());
        // With no images the value stays blank instead of showing 0.
        _imageCount->setText(count > 0 ? QString::number(count) + S::bill_image_count_suffix() : QString());
        colourValue(_imageCount, true);
    }
}

void DepositBillInfoWidget::switchAddBill()
{
    // Looks through the whole window, because the focus may be in a field outside this widget.
    if (QWidget *f = window()->focusWidget())
        f->clearFocus();
    // The guide opens by itself once per user. It is not awaited, so the card opens behind it, and
    // the flag is stored at once, however the guide is closed.
    if (!KV::getUserBool(kGuideKey, false)) {
        fireAndForget(showGuide(), "deposit bill guide");
        KV::saveUserBool(kGuideKey, true);
    }
    _addBill = !_addBill;
    refresh();
}

void DepositBillInfoWidget::closePanel()
{
    // Only hides the card. The choices stay in _info and show again when the panel is reopened.
    _addBill = false;
    refresh();
}

QCoro::Task<> DepositBillInfoWidget::showGuide()
{
    DVDialogV2::TextOptions o;
    o.confirmText = S::common_i_see();
    co_await DVDialogV2::show(this,
        DVDialogV2::text(
            S::saving_plan_deposit_bill_generate_guide(), S::saving_plan_deposit_bill_group(), o),
        QStringLiteral("deposit_bill_guide"));
}

void DepositBillInfoWidget::setBook(Book book)
{
    _info.book = std::move(book);
    refresh();
}

void DepositBillInfoWidget::setTags(QList<Tag> tags)
{
    _info.tags = std::move(tags);
    refresh();
}

QCoro::Task<> DepositBillInfoWidget::pickBook()
{
    QPointer self = this;
    const std::optional<qint64> id = co_await chooseBookInSheet(this, _info.book ? _info.book->bookId : -1);
    // A cancelled sheet gives no id and keeps the book.
    if (!self || !id)
        co_return;
    const Result<std::optional<Book>> picked = co_await LocalRecords::book(*id);
    // The sheet returns only an id, so the record is read first. A failed read or a missing book
    // changes nothing, and the widget is tested again because this was a second wait.
    if (self && picked && picked.value())
        self->setBook(*picked.value());
}

QCoro::Task<> DepositBillInfoWidget::pickTags()
{
    QPointer self = this;
    BillTagsSelectOptions o;
    // Tags arrive through this callback and not as the sheet's result, so each change is shown
    // while the sheet may still be open.
    o.onChanged = [self](QList<Tag> tags) {
        if (self)
            self->setTags(std::move(tags));
    };
    co_await showBillTagsSelectSheetV2(this, _info.tags, o);
}

QCoro::Task<> DepositBillInfoWidget::pickAsset(bool out)
{
    QPointer self = this;
    // The reference is read only to build the sheet's arguments, before the wait starts. -1 means
    // that nothing is selected.
    const std::optional<Asset> &side = out ? _info.outAsset : _info.inAsset;
    const auto chosen = co_await chooseAssetInSheet(this, S::choose_asset(), true, side ? side->assetId : -1);
    if (!self || !chosen)
        co_return;
    if (out)
        self->chooseOut(*chosen);
    else
        co_await self->chooseIn(*chosen);
}

void DepositBillInfoWidget::chooseOut(std::optional<Asset> asset)
{
    // A transfer needs two different accounts, and the latest choice wins. If account 7 is the
    // target and is now picked as the source, the target is cleared and the user is told.
    if (asset && _info.inAsset && asset->assetId == _info.inAsset->assetId) {
        _info.inAsset.reset();
        toast(S::repeattask_account_error_same());
    }
    _info.outAsset = asset;
    // Converted values hold for one source currency only. Values made from USD survive a switch to
    // another USD account but are dropped for one in EUR.
    if (asset && _info.currencyValues
        && currencyOf(asset) != _info.currencyValues->srcSymbol.value_or(QString()))
        _info.currencyValues.reset();
    refresh();
}

QCoro::Task<bool> DepositBillInfoWidget::chooseIn(std::optional<Asset> asset)
{
    QPointer self = this;
    if (asset) {
        // The currency is checked before anything is stored, so a refused account leaves both
        // sides untouched.
        const bool fits = co_await checkInAssetCurrency(*asset);
        if (!self || !fits)
            co_return false;
    }
    // The same rule as in chooseOut(), with the source giving way.
    if (asset && _info.outAsset && asset->assetId == _info.outAsset->assetId) {
        _info.outAsset.reset();
        toast(S::repeattask_account_error_same());
    }
    _info.inAsset = asset;
    // Here the target currency has to match, as the source currency does in chooseOut().
    if (asset && _info.currencyValues
        && currencyOf(asset) != _info.currencyValues->targetSymbol.value_or(QString()))
        _info.currencyValues.reset();
    refresh();
    co_return true;
}

QCoro::Task<bool> DepositBillInfoWidget::checkInAssetCurrency(const Asset &asset)
{
    // The receiving account must be in the plan's currency, because showSetCurrencyDialog() uses
    // the deposit amount unchanged as the target value. The asset is a reference, so the caller
    // has to keep it alive until this coroutine ends; chooseIn() does so by awaiting it.
    if (currencyOf(asset) == planCurrency())
        co_return true;
    DVDialogV2::TextOptions o;
    o.confirmText = S::common_i_see();
    co_await DVDialogV2::show(this,
        DVDialogV2::text(S::saving_plan_in_asset_currency_wrong(), S::common_tips(), o),
        QStringLiteral("deposit_in_asset_currency"));
    co_return false;
}

void DepositBillInfoWidget::onAmountChanged()
{
    // Confirmed values belong to the old amount. Once they are cleared, the next checkBillInfo()
    // asks again if a conversion is needed.
    _info.currencyValues.reset();
}

std::optional<SavingPlanDepositBillInfo> DepositBillInfoWidget::getBillInfo() const
{
    if (!_addBill)
        return std::nullopt;
    SavingPlanDepositBillInfo info = _info;
    // The keys live in the panel and are copied in only now. Without a panel the list stays empty,
    // which toExtra() writes as null.
    info.images = _images ? _images->getImageKeys() : std::nullopt;
    return info;
}

QCoro::Task<bool> DepositBillInfoWidget::checkBillInfo(double amount)
{
    if (!_addBill)
        co_return true;
    // An upload still running stops the submit, since its image could not be included yet.
    if (_images && _images->isImageUploading()) {
        toast(S::bill_image_is_uploading());
        co_return false;
    }
    // Failed images are removed with a message, but they do not stop the check.
    if (_images && _images->removeFailedImages() > 0)
        toast(S::bill_image_upload_failed_removed());
    if (!_info.outAsset || !_info.inAsset) {
        toast(S::saving_plan_deposit_asset_empty());
        co_return false;
    }
    const AccountRef out = AccountRef::of(*_info.outAsset);
    const AccountRef in = AccountRef::of(*_info.inAsset);
    const CurrencyValues *values = _info.currencyValues ? &*_info.currencyValues : nullptr;
    // Goes on when no conversion is needed or when the user has already confirmed values.
    if (!CurrencyValues::needConvert(Bill::Transfer, &out, &in, values) || values)
        co_return true;
    QPointer self = this;
    if (QWidget *f = window()->focusWidget())
        f->clearFocus();
    const std::optional<CurrencyValues> confirmed = co_await showSetCurrencyDialog(amount);
    // A cancelled dialog stores nothing, so the next submit opens it again.
    if (self && confirmed) {
        _info.currencyValues = confirmed;
        if (_onCurrencyValues)
            _onCurrencyValues(*confirmed);
    }
    // False even after a confirmation: the owner first receives the values through the callback,
    // and the next submit passes because they are set.
    co_return false;
}

QCoro::Task<std::optional<CurrencyValues>> DepositBillInfoWidget::showSetCurrencyDialog(double amount)
{
    CurrencyValues values;
    if (_info.currencyValues) {
        // Earlier values are shown again for editing; otherwise the dialog starts from the two
        // accounts' currencies with the deposit as the target value.
        values = *_info.currencyValues;
    } else {
        values.srcSymbol = currencyOf(_info.outAsset);
        values.targetSymbol = currencyOf(_info.inAsset);
        values.baseSymbol = UserApiConfigs::getBaseCurrency();
        values.targetValue = amount;
    }
    // Both assets must be chosen before this is called: the source is dereferenced here without a
    // test. checkBillInfo() makes sure of it.
    co_return co_await CurrencyConvertDialog::show(
        this, Bill::Transfer, AccountRef::of(*_info.outAsset), std::move(values));
}

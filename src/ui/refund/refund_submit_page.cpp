/*
 * Builds and runs the form that adds a refund or edits one. The constructor lays out the rows,
 * fills them from the source bill or from the refund being edited, and starts delayed loads for
 * records known only by id. Input goes into _state, and refresh() carries _state back to the
 * account, time and amount rows. onSave() takes the remark, settles the currency values and the
 * image uploads, and then hands over to _state.save(). The coroutines keep a QPointer to the page
 * and test it before they use the page again after a wait, because the page can be closed
 * meanwhile.
 */
#include "ui/refund/refund_submit_page.h"

#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "core/records/local_records.h"
#include "core/session/session_context.h"
#include "core/upload/file_item.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/asset_form_kit.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/textformatter/text_input_formatter.h"
#include "ui/billlist/bill_item_widget.h"
#include "ui/currency/convertdialog/currency_convert_dialog.h"
#include "ui/tags/select/select_tags_list_tile.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/input_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/datepicker/date_picker_sheet_v2.h"
#include "ui/widget/dv_option_item.h"
#include "ui/widget/image/image_panel_widget.h"
#include "ui/widget/option_row_styles.h"
#include "utils/date_utils.h"
#include "utils/money/dv_money_formatter.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace refund_page {
// The money field rule of every amount field: at most ten integer digits and
// two decimals; an edit that breaks it is cut or refused as the user types or pastes.
void applyMoneyRule(QLineEdit *field)
{
    // Each formatter is wrapped in a function that holds its own copy of the formatter handle, so
    // the rules stay usable after this function returns.
    std::vector<InputFormatter> rules;
    for (const auto &f : DVMoneyFormatter::getInputFormatterForMoney())
        rules.push_back(
            [f](const TextEditValue &o, const TextEditValue &n) { return f->formatEditUpdate(o, n); });
    // Both handlers below share this value, the text as it stood before the next edit. The shared
    // pointer keeps it alive as long as either connection exists.
    auto last = std::make_shared<TextEditValue>(TextEditValue::withCaretAtEnd(field->text()));
    // The field's own text, not the signal's: a refused edit's signal can
    // arrive after the text was put back.
    QObject::connect(field, &QLineEdit::textChanged, field, [field, last] {
        // QLineEdit clears its modified flag on setText() and sets it on user input. Text set by
        // code therefore becomes the new starting value here, while typed text has to pass the
        // rules in the next handler first.
        if (!field->isModified())
            *last = TextEditValue::withCaretAtEnd(field->text());
    });
    // The page follows the field's text: a put-back text is announced, and
    // the handler above takes it as the value before the next edit.
    QObject::connect(field, &QLineEdit::textEdited, field, [field, rules, last](const QString &proposed) {
        // The rules need both the old and the proposed text to judge an edit. Only a proposal that
        // comes through unchanged is stored here.
        const TextEditValue result = applyFormattersToEdit(field, rules, *last, proposed, false);
        if (result.text == proposed)
            *last = result;
    });
}

// A form row of the kit: its title (and subtitle) on the left in the theme's
// type, the value on the right, the card colour with its bottom border.
DVTappable *formRow(const char *id, const QString &title, QWidget *value, QWidget *parent,
    std::function<void()> tap, const QString &subTitle = {})
{
    // An empty tap function is allowed: the amount and remark rows pass {} because their field
    // takes the input itself.
    OptionItemOptions o;
    o.subTitle = subTitle;
    o.onTap = std::move(tap);
    o.semanticsIdentifier = QString::fromLatin1(id);
    auto *row = new OptionItem(title, value, o, parent);
    row->setMinimumHeight(48);
    // A field takes the room its title leaves, as the kit's text rows do.
    if (qobject_cast<QLineEdit *>(value))
        static_cast<QBoxLayout *>(row->layout())->setStretchFactor(value, 2);
    return row;
}

// A value on the right of a row, in the rows' own type.
QLabel *valueLabel(ColorRole color = ColorRole::Secondary)
{
    auto *l = themedLabel(QString(), textStyleOf(TextRole::BodyMedium), roleColor(color));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// A tappable row's value with the arrow after it, as the kit's value rows.
QWidget *withArrow(QLabel *value)
{
    auto *box = new QWidget;
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(OptionRowStyles::kIconGap);
    h->addWidget(value, 1);
    h->addWidget(
        themedLabel(QStringLiteral("›"), textStyleOf(TextRole::BodyLarge), roleColor(ColorRole::Hint)));
    return box;
}

// A text field as the form rows of the kit draw theirs: no box of its own,
// the row's type, right-aligned, the theme's text and hint colours.
void styleField(QLineEdit *field)
{
    // Without the frame and the macOS focus ring the field looks like plain row text.
    field->setFrame(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The 12 pixels above and below belong to the field, so a click there still lands in it and
    // places the caret.
    field->setTextMargins(0, 12, 0, 12);
    field->setFont(textStyleOf(TextRole::BodyMedium).font());
    // Bound rather than set once, so the colours follow a change of theme.
    bindThemePalette(field,
        { { QPalette::Base, fixedColor(Qt::transparent) },
            { QPalette::Text, roleColor(ColorRole::Secondary) },
            { QPalette::PlaceholderText, roleColor(ColorRole::Hint) } });
}

QLabel *header(const QString &text, QWidget *parent)
{
    auto *l = themedLabel(text, textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint), parent);
    l->setContentsMargins(4, 12, 4, 6);
    return l;
}
} // namespace refund_page

RefundSubmitPage::RefundSubmitPage(
    std::optional<Bill> sourceBill, std::optional<Bill> refundBill, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("refund_submit_page"));
    _state.sourceBill = sourceBill;
    _state.refundBill = refundBill;
    // The current time is only the starting value: the branches at the end of the constructor
    // replace it with the refund's own time, or raise it to the source bill's time.
    _state.time = nowSeconds();
    // Signed out, _billTimeOn stays false, and both the time row and the date picker then work
    // with the date alone.
    if (SessionContext::instance().signedIn())
        _billTimeOn = UserApiConfigs::isBillTimeOpen();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    DVAppBarOptions bar;
    bar.title = _state.isEdit() ? S::refund_title_edit() : S::refund_title_add();
    column->addWidget(DVAppBar::build(bar, this));
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *body = new QWidget();
    auto *b = new QVBoxLayout(body);
    b->setContentsMargins(12, 0, 12, 24);
    b->setSpacing(0);
    b->addWidget(refund_page::header(S::source_bill(), body));
    // The source bill as a closed single bill row; a mark until it is read.
    _sourceBox = new QWidget(body);
    auto *sourceColumn = new QVBoxLayout(_sourceBox);
    sourceColumn->setContentsMargins(0, 0, 0, 0);
    _source = themedLabel(
        QStringLiteral("…"), textStyleOf(TextRole::BodyMedium), roleColor(ColorRole::Hint), _sourceBox);
    _source->setObjectName(QStringLiteral("refund_source_bill"));
    _source->setContentsMargins(16, 8, 16, 8);
    sourceColumn->addWidget(_source);
    b->addWidget(_sourceBox);
    b->addWidget(refund_page::header(S::refund_info(), body));
    _accountValue = refund_page::valueLabel();
    b->addWidget(refund_page::formRow(
        "refund_account", S::refund_account(), refund_page::withArrow(_accountValue), body,
        [this] { fireAndForget(_chooseAsset(), "RefundSubmitPage.asset"); }, S::refund_account_hint()));
    _timeValue = refund_page::valueLabel();
    b->addWidget(refund_page::formRow("refund_time", S::refund_time(), refund_page::withArrow(_timeValue),
        body, [this] { fireAndForget(_showDatePicker(), "RefundSubmitPage.time"); }));
    _amount = new QLineEdit();
    _amount->setObjectName(QStringLiteral("refund_money_input"));
    refund_page::styleField(_amount);
    _amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The rule and the connection to _state must be in place before any text is set: filling the
    // field for an edit relies on both to record the starting amount.
    refund_page::applyMoneyRule(_amount);
    // Read the field itself: a refused edit puts the previous text back.
    connect(_amount, &QLineEdit::textChanged, this, [this] { _state.setAmountText(_amount->text()); });
    b->addWidget(refund_page::formRow("refund_money", S::refund_money(), _amount, body, {}));
    _remark = new QLineEdit();
    _remark->setObjectName(QStringLiteral("refund_remark_input"));
    _remark->setPlaceholderText(S::input_bill_remark_hint());
    _remark->setMaxLength(500);
    refund_page::styleField(_remark);
    // Return in the amount field moves on to the remark and does not save.
    connect(_amount, &QLineEdit::returnPressed, _remark, [this] { _remark->setFocus(); });
    b->addSpacing(12);
    b->addWidget(refund_page::formRow("refund_remark", S::bill_remark_title(), _remark, body, {}));
    // With the switch off _tagsRow stays null, so its users test it first.
    if (UserApiConfigs::isTagEnabled()) {
        SelectTagsListTile::Options tags;
        tags.showArrow = true;
        // Moves the focus from a text field to the page.
        tags.onTap = [this] { setFocus(); };
        tags.onChanged = [this](QList<Tag> chosen) {
            // An empty choice is stored as no value, not as an empty list.
            _state.tags = chosen.isEmpty() ? std::nullopt : std::optional<QList<Tag>>(std::move(chosen));
        };
        _tagsRow = new SelectTagsListTile({}, std::move(tags), body);
        _tagsRow->setObjectName(QStringLiteral("refund_tags"));
        b->addWidget(_tagsRow);
    }
    // _imageIndicator and _imagesRow are set together or stay null together; refresh() tests the
    // indicator before it writes to it.
    if (UserApiConfigs::isBillImageOpen()) {
        _imageIndicator = refund_page::valueLabel(ColorRole::Hint);
        _imagesRow = refund_page::formRow(
            "refund_images", S::bill_image_title(), _imageIndicator, body, [this] { toggleImagePanel(); });
        b->addWidget(_imagesRow);
    }
    // The panel always exists so its image keys can be read; shown only while open.
    _panel = new ImagePanelWidget({}, body);
    _panel->setObjectName(QStringLiteral("refund_image_panel"));
    _panel->setFixedHeight(220);
    _panel->hide();
    connect(_panel, &ImagePanelWidget::changed, this, [this] { refresh(); });
    b->addWidget(_panel);
    b->addSpacing(16);
    _save = DVBtnV2::primary(S::common_save(), [this] { fireAndForget(onSave(), "RefundSubmitPage.save"); });
    _save->setObjectName(QStringLiteral("refund_save"));
    b->addWidget(_save);
    b->addStretch(1);
    // The scroll area takes ownership of body here, and with it of the rows inside.
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    // A new refund starts from the source bill's account, tags and time. An edit starts from the
    // stored refund and looks up its source bill by id.
    if (!_state.isEdit() && _state.sourceBill) {
        // A refund may not lie before its source bill, the same limit the date picker gets as
        // minDate. With the bill at 2000 and now at 1500, the refund starts at 2000; with the bill
        // at 1000 it stays at 1500.
        if (_state.sourceBill->time > _state.time)
            _state.time = _state.sourceBill->time;
        fireAndForget(_loadInitAsset(_state.sourceBill->assetid), "RefundSubmitPage.asset");
        if (_state.sourceBill->tagList)
            _state.tags = *_state.sourceBill->tagList;
        // The bill is passed by value, so the method can assign _state.sourceBill while it works
        // on its own copy.
        _updateSourceBill(_state.sourceBill);
    } else if (_state.refundBill) {
        const Bill &r = *_state.refundBill;
        // Setting the text fires textChanged, which passes the amount to _state. The refresh() at
        // the end then finds both equal and leaves the field alone.
        _amount->setText(DVMoneyFormatter::format(r.money, false, false));
        _remark->setText(r.remark.value_or(QString()));
        _state.time = r.time;
        if (r.images && !r.images->isEmpty()) {
            // Already uploaded: each key is a finished item, and the panel starts open.
            QList<FileItemPtr> items;
            for (const QString &key : *r.images) {
                FileItem::Params p;
                p.fileKey = key;
                p.finalUrl = Bill::parseLargeImage(key);
                // Marked as uploaded by hand, since these items start from a key and have no
                // upload to run.
                auto item = makeFileItem(std::move(p));
                item->status = FileItem::STATUS_UPLOADED;
                items << item;
            }
            ImagePanelWidget::Options panel;
            panel.images = items;
            // The images go in through the panel's options, so a filled panel takes the place of
            // the empty one. It needs the same name, height and changed connection, and _panel
            // must point to it before refresh() runs.
            auto *filled = new ImagePanelWidget(panel, body);
            filled->setObjectName(_panel->objectName());
            filled->setFixedHeight(_panel->height());
            connect(filled, &ImagePanelWidget::changed, this, [this] { refresh(); });
            delete b->replaceWidget(_panel, filled); // the old item is ours to free
            delete _panel;
            _panel = filled;
            _panelOpen = true;
        }
        if (r.tagList)
            _state.tags = *r.tagList;
        fireAndForget(_loadInitAsset(r.assetid), "RefundSubmitPage.asset");
        // Without extra data the id is -1.
        fireAndForget(_loadInitSourceBill(r.extra ? r.extra->refundsid : -1), "RefundSubmitPage.source");
    }
    // The tags remain in _state even when the switch is off and there is no row to show them.
    if (_tagsRow && _state.tags)
        _tagsRow->setTags(*_state.tags);
    refresh();
}

void RefundSubmitPage::_updateSourceBill(std::optional<Bill> bill)
{
    // Stored even when empty; in that case the box keeps showing what it showed before.
    _state.sourceBill = bill;
    if (!bill)
        return;
    // Drawn as a closed single row.
    bill->isLastInGroup = true;
    // Both copies get the flag: the local one is drawn, the one in _state is kept for later use.
    _state.sourceBill->isLastInGroup = true;
    BillItemOptions o;
    o.showDate = true;
    o.actions = false;
    auto *row = buildBillItemRow(0, *bill, o, _sourceBox);
    row->setObjectName(QStringLiteral("refund_source_bill_row"));
    // deleteLater() leaves the old row alive until control is back in the event loop, so a call
    // from one of that row's own handlers does not destroy it while it runs.
    if (_sourceRow)
        _sourceRow->deleteLater();
    _sourceRow = row;
    _sourceBox->layout()->addWidget(row);
    // Only hidden, not deleted: _source still belongs to the box, while sourceRow() now returns
    // the new row.
    _source->hide();
}

void RefundSubmitPage::toggleImagePanel()
{
    // Takes the focus out of the amount or remark field before the panel opens or closes.
    setFocus();
    _panelOpen = !_panelOpen;
    refresh();
}

void RefundSubmitPage::refresh()
{
    // While closed, the row shows the panel's own summary with an arrow; while open, just the mark
    // for closing it.
    if (_imageIndicator)
        _imageIndicator->setText(_panelOpen
                ? QStringLiteral("⌃")
                : ImagePanelWidget::imageIndicatorText(_panel) + QStringLiteral(" ›"));
    _panel->setVisible(_panelOpen);
    _accountValue->setText(_state.account ? _state.account->name : S::common_to_select());
    _timeValue->setText(_billTimeOn ? time2DateTimeNoSecond(_state.time) : time2Date(_state.time));
    _amount->setPlaceholderText(_state.amountHint());
    // Writes only on a difference, because setText() moves the caret to the end and drops the undo
    // history. In normal typing both are equal; they differ when _state changed the amount itself,
    // for example after the currency dialog. The resulting textChanged only updates _state and
    // does not call refresh() again.
    if (_amount->text() != _state.amountText())
        _amount->setText(_state.amountText());
}

void RefundSubmitPage::setAccount(std::optional<Asset> account)
{
    // Goes through the state's setter, unlike the start-up load, which assigns the field directly
    // to keep existing values.
    _state.setAccount(std::move(account));
    refresh();
}

QCoro::Task<> RefundSubmitPage::_loadInitAsset(qint64 id)
{
    // Zero and negative ids mean that the bill names no account; the row keeps its prompt to
    // choose one.
    if (id <= 0)
        co_return;
    QPointer<RefundSubmitPage> self = this;
    // Nothing on the page changes before this wait ends, so the constructor finishes first.
    co_await QCoro::sleepFor(std::chrono::milliseconds(250));
    if (!self)
        co_return;
    const Result<std::optional<Asset>> a = co_await LocalRecords::account(id);
    // Three things must hold: the page still exists, the read succeeded, and an account was found.
    // Otherwise the row stays as it is.
    if (self && a && a.value()) {
        // The start-up account is no change of the user's: keep any values.
        _state.account = a.value();
        refresh();
    }
}

QCoro::Task<> RefundSubmitPage::_loadInitSourceBill(qint64 id)
{
    QPointer<RefundSubmitPage> self = this;
    co_await QCoro::sleepFor(std::chrono::milliseconds(250));
    if (!self)
        co_return;
    const Result<std::optional<Bill>> b = co_await LocalRecords::bill(id, false, false);
    // A failed read or a missing bill leaves the loading mark in place and _state.sourceBill
    // empty, and _showDatePicker() then answers with a message.
    if (self && b && b.value()) {
        _updateSourceBill(b.value());
        refresh();
    }
}

QCoro::Task<> RefundSubmitPage::_chooseAsset()
{
    QPointer<RefundSubmitPage> self = this;
    // -1 stands for no account chosen yet.
    const qint64 chosen = _state.account ? _state.account->assetId : -1;
    const auto picked = co_await chooseAssetInSheet(this, S::refund_account(), true, chosen, -1, {});
    // An empty result changes nothing.
    if (self && picked)
        setAccount(*picked);
}

QCoro::Task<> RefundSubmitPage::_showDatePicker()
{
    // The earliest allowed date comes from the source bill, so without the bill there is no limit
    // to give the picker. During an edit this also holds until the bill has been loaded.
    if (!_state.sourceBill) {
        toast(S::refund_source_bill_not_found());
        co_return;
    }
    QPointer<RefundSubmitPage> self = this;
    DatePickerSheetV2::Options o;
    o.initialDate = QDateTime::fromSecsSinceEpoch(_state.time);
    o.showTime = _billTimeOn;
    o.minDate = QDateTime::fromSecsSinceEpoch(_state.sourceBill->time);
    // The handler captures the guarded pointer instead of this, because the picker may call it
    // when the page is gone.
    o.onConfirm = [self](const QDateTime &d) {
        if (!self)
            return;
        self->_state.time = d.toSecsSinceEpoch();
        self->refresh();
    };
    co_await showDatePickerSheetV2(this, std::move(o));
}

QCoro::Task<> RefundSubmitPage::_showSetCurrencyDialog()
{
    QPointer<RefundSubmitPage> self = this;
    const QString base = SessionContext::instance().baseCurrency();
    std::optional<AccountRef> ref;
    // Without an account ref stays empty and the dialog opens without one.
    if (_state.account)
        ref = AccountRef::of(*_state.account);
    const CurrencyValues start = _state.currencyValuesForDialog(base);
    const std::optional<CurrencyValues> done
        = co_await CurrencyConvertDialog::show(this, Bill::Refund, ref, start);
    // A cancelled dialog leaves the earlier values. After a confirmed one refresh() is needed,
    // since the new values can change the amount and its hint.
    if (self && done) {
        _state.setCurrencyValues(*done);
        refresh();
    }
}

QCoro::Task<> RefundSubmitPage::onSave()
{
    // A second tap during a save ends here; _saving is set below before the first wait of the save
    // itself.
    if (_saving)
        co_return;
    QPointer<RefundSubmitPage> self = this;
    // A remark of spaces alone becomes no remark.
    const QString remark = _remark->text().trimmed();
    _state.remark = remark.isEmpty() ? std::nullopt : std::optional<QString>(remark);
    // The amount is tested first so that an empty one does not open the dialog; it goes on to
    // save(), which reports NoAmount.
    if (_state.sourceBill && _state.getRefundMoney() > 0
        && _state.needsCurrencyValues(SessionContext::instance().baseCurrency())) {
        co_await _showSetCurrencyDialog();
        // Ends here even when the values were confirmed. The user sees the converted amount and
        // taps save again, and that pass can go on once no values are needed.
        co_return;
    }
    // The image keys are read just below, so the panel has to be ready first.
    if (!_panel->isImagePrepared()) {
        toast(S::bill_image_is_uploading());
        co_return;
    }
    const std::optional<QStringList> keys = _panel->getImageKeys();
    // The list is replaced on each attempt, so images removed after a failed save do not linger.
    _state.imageKeys = keys.value_or(QStringList());
    _saving = true;
    _save->setLoading(true);
    const auto outcome = co_await _state.save();
    if (!self)
        co_return;
    // After a local failure the server still has the refund: a second save
    // would make another.
    if (outcome == RefundSubmitState::SaveOutcome::Saved
        || outcome == RefundSubmitState::SaveOutcome::LocalFailed) {
        // The route's result is true only for a complete save. _saving stays true on this path, so
        // no further tap can start a save while the page closes.
        closeRouteOf(this, outcome == RefundSubmitState::SaveOutcome::Saved);
        co_return;
    }
    if (outcome == RefundSubmitState::SaveOutcome::NoAmount)
        _amount->setFocus();
    // Every other outcome unlocks the form with its input intact for another try.
    _saving = false;
    _save->setLoading(false);
}

void RefundSubmitPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), themeColor(ColorRole::PageBgV2));
}

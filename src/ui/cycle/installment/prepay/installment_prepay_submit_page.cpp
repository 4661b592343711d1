/*
 * Collects an early repayment of an instalment plan and has the user confirm the resulting bills
 * before anything is sent. The first page keeps its input in _form, and refresh() writes that
 * state back to the value labels. Its Next step lets InstallmentPrepayRules check the form, then
 * builds the request and the preview bills from it and opens the second page. That page sends the
 * finished request and closes with true on success, upon which the first page closes as well.
 */
#include "ui/cycle/installment/prepay/installment_prepay_submit_page.h"

#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/cycle/installment/installment_writes.h"
#include "core/functions.h"
#include "core/records/local_records.h"
#include "core/session/session_context.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/asset_form_kit.h"
#include "ui/billlist/bill_item_row.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/currency/convertdialog/currency_convert_dialog.h"
#include "ui/cycle/common/cycle_surfaces.h"
#include "ui/cycle/installment/bill_rows_model.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/datepicker/date_picker_sheet_v2.h"
#include "ui/widget/image/image_panel_widget.h"
#include "ui/widget/option_row_styles.h"
#include "utils/date_utils.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace installment_prepay_page_detail {
// Changes only the WindowText colour, which QLabel uses for its text, and keeps the rest of the
// palette. The colour is fixed at the time of the call, so a theme change needs another refresh().
void setValue(QLabel *label, const QString &text, ColorRole role)
{
    label->setText(text);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, currentTheme().color(role));
    label->setPalette(p);
}

// The card is made without a parent and belongs to the layout it is added to by the caller. Adding
// the labels to its column makes them the card's children.
QWidget *textCard(const QList<QLabel *> &labels)
{
    auto *card = new CycleCard();
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    for (QLabel *l : labels) {
        l->setWordWrap(true);
        column->addWidget(l);
    }
    return card;
}

// Returns the scroll area and hands the inner column back through cards, which the caller fills
// afterwards. The pointer stays owned by the body widget.
QScrollArea *scrollColumn(QWidget *owner, QVBoxLayout **cards)
{
    auto *scroll = new QScrollArea(owner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new CyclePageBody();
    *cards = new QVBoxLayout(body);
    (*cards)->setContentsMargins(12, 12, 12, 24);
    (*cards)->setSpacing(12);
    // The body must have its layout before setWidget(), otherwise QScrollArea would not show it
    // properly. The scroll area owns the body from here on.
    scroll->setWidget(body);
    return scroll;
}

// Rows in a group touch each other; the gap of 12 between groups comes from the column made by
// scrollColumn().
QWidget *group(const QList<QWidget *> &rows)
{
    auto *box = new QWidget();
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget *r : rows)
        column->addWidget(r);
    return box;
}
} // namespace installment_prepay_page_detail

InstallmentPrePaySubmitPage::InstallmentPrePaySubmitPage(Installment plan, QWidget *parent)
    : QWidget(parent)
{
    namespace d = installment_prepay_page_detail;
    setObjectName(QStringLiteral("installment_prepay_page"));
    setAccessibleName(S::installment_pre_pay());
    setFocusPolicy(Qt::StrongFocus);
    // The form is filled before any row exists, because the remark's editor takes its starting
    // text from it and refresh() reads the plan and the date.
    _form.plan = std::move(plan);
    _form.remark = S::installment_pre_pay_remark_default();
    _form.date = QDateTime::currentDateTime();
    // Decided once for the page's lifetime, so the date row and the picker agree on whether a time
    // is shown.
    _showTime = SessionContext::instance().signedIn() && UserApiConfigs::isBillTimeOpen();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    DVAppBarOptions bar;
    bar.title = S::installment_pre_pay();
    column->addWidget(DVAppBar::build(bar, this));
    QVBoxLayout *cards = nullptr;
    column->addWidget(d::scrollColumn(this, &cards), 1);

    cards->addWidget(d::textCard({ themedLabel(S::installment_pre_pay_hint(),
        textStyleOf(TextRole::BodySmall), roleColor(ColorRole::SecondaryTextV2)) }));
    QPointer self = this;
    const AssetValueRow target = makeAssetValueRow(
        S::installment_pre_pay_target_asset(), QString(), QStringLiteral("prepay_target_row"), {});
    // This row and the next are for display only: they get no tap callback, and the arrow that
    // would suggest one is hidden.
    target.arrow->hide();
    _targetValue = target.value;
    const AssetValueRow left = makeAssetValueRow(
        S::installment_left_money_and_fee(), QString(), QStringLiteral("prepay_left_row"), {});
    left.arrow->hide();
    _leftValue = left.value;
    cards->addWidget(d::group({ target.row, left.row }));

    const AssetValueRow from = makeAssetValueRow(
        S::installment_pre_pay_from_asset(), QString(), QStringLiteral("prepay_from_row"), [self] {
            if (self)
                fireAndForget(self->_chooseFromAccount(), "InstallmentPrePaySubmitPage.from");
        });
    _fromValue = from.value;
    OptionEditItemOptions money;
    money.isMoney = true;
    money.hint = QStringLiteral("0.00");
    _amount = makeAssetEditRow(S::title_pay_money(), new TextEditingController(QString(), this),
        QStringLiteral("prepay_amount"), money);
    _fee = makeAssetEditRow(S::installment_pre_pay_fee(), new TextEditingController(QString(), this),
        QStringLiteral("prepay_fee"), money);
    // The amounts stay in the form as typed text. Reading them as numbers is left to
    // InstallmentPrepayRules, so an unfinished entry is not changed while the user types.
    connect(_amount->controller(), &TextEditingController::changed, this,
        [this](const QString &t) { _form.amountText = t; });
    connect(_fee->controller(), &TextEditingController::changed, this,
        [this](const QString &t) { _form.feeText = t; });
    cards->addWidget(d::group({ from.row, _amount, _fee }));

    const AssetValueRow date
        = makeAssetValueRow(S::title_pay_debt_date(), QString(), QStringLiteral("prepay_date_row"), [self] {
              if (self)
                  fireAndForget(self->_showDatePicker(), "InstallmentPrePaySubmitPage.date");
          });
    _dateValue = date.value;
    OptionEditItemOptions remark;
    remark.hint = S::common_click_to_input();
    remark.maxLength = 500;
    remark.maxLines = 12;
    _remark = makeAssetEditRow(
        S::remark(), new TextEditingController(_form.remark, this), QStringLiteral("prepay_remark"), remark);
    // Connected after the controller got its starting text, so only later edits arrive here; the
    // default remark is already in _form.
    connect(_remark->controller(), &TextEditingController::changed, this,
        [this](const QString &t) { _form.remark = t; });
    QList<QWidget *> details { date.row, _remark };
    if (UserApiConfigs::isBillImageOpen()) {
        const AssetValueRow images = makeAssetValueRow(
            S::bill_image_title(), QString(), QStringLiteral("prepay_images_row"), [self] {
                if (self)
                    self->_toggleImagePanel();
            });
        // Stays null when bill images are switched off, which is why refresh() tests it before
        // writing.
        _imagesValue = images.value;
        _imagesRow = true;
        details << images.row;
    }
    cards->addWidget(d::group(details));
    // Always part of the form, so the image check has a panel to ask.
    _panel = new ImagePanelWidget(ImagePanelWidget::Options(), this);
    _panel->setObjectName(QStringLiteral("prepay_image_panel"));
    _panel->setFixedHeight(220);
    _panel->hide();
    // Images can change without any row being tapped, so the panel itself triggers the refresh
    // that updates the indicator text.
    connect(_panel, &ImagePanelWidget::changed, this, [this] { refresh(); });
    cards->addWidget(_panel);

    DVBtnV2::PrimaryOptions next;
    next.semanticsIdentifier = QStringLiteral("prepay_next");
    cards->addWidget(DVBtnV2::primary(
        S::common_next(),
        [self] {
            if (self)
                fireAndForget(self->_startPreview(), "InstallmentPrePaySubmitPage.next");
        },
        next));
    auto *rulesTitle = themedLabel(S::installment_pre_pay_rules(),
        textStyleOf(TextRole::BodySmall, std::nullopt, 700), roleColor(ColorRole::SecondaryTextV2));
    QList<QLabel *> rules { rulesTitle };
    for (const QString &r :
        { S::installment_pre_pay_rule1(), S::installment_pre_pay_rule2(), S::installment_pre_pay_rule3() })
        rules << themedLabel(r, textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint));
    cards->addWidget(d::textCard(rules));
    cards->addStretch(1);

    // The labels carry colours set by setValue(), so they have to be written again when the theme
    // changes.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, [this] { refresh(); });
    // Comes after all rows and the panel are built, as refresh() dereferences them.
    refresh();
    // Waits for the event loop, so the read starts after the constructor has returned; the first
    // refresh() shows the target as not selected until then.
    QTimer::singleShot(0, this, [self] {
        if (self)
            fireAndForget(self->_loadInstallmentAsset(), "InstallmentPrePaySubmitPage.asset");
    });
}

// Moves the focus to the page, which takes it away from whichever editor had it, before a sheet or
// another page opens.
void InstallmentPrePaySubmitPage::hideKeyboard()
{
    setFocus(Qt::OtherFocusReason);
}

void InstallmentPrePaySubmitPage::refresh()
{
    namespace d = installment_prepay_page_detail;
    if (_form.planAccount)
        d::setValue(_targetValue, _form.planAccount->name, ColorRole::SecondaryTextV2);
    else
        d::setValue(_targetValue, S::common_to_select(), ColorRole::Hint);
    const Asset *account = _form.planAccount ? &*_form.planAccount : nullptr;
    const QString sign = CurrencyHelper::getAssetSign(account);
    // Principal and interest are shown side by side, not added: 1000 and 60 appear as two
    // formatted amounts joined by a plus sign. With no interest left the second part is dropped.
    // The sign comes from the plan's account, so the text is built again once that account is
    // loaded.
    QString left = formatMoney(_form.plan.money, -1, sign);
    if (_form.plan.fee > 0)
        left += QStringLiteral("+") + formatMoney(_form.plan.fee, -1, sign);
    d::setValue(_leftValue, left, ColorRole::SecondaryTextV2);
    if (_form.fromAccount)
        d::setValue(_fromValue, _form.fromAccount->name, ColorRole::Secondary);
    else
        d::setValue(_fromValue, S::common_to_select(), ColorRole::Hint);
    d::setValue(_dateValue,
        _showTime ? time2DateTimeNoSecond(_form.date.toSecsSinceEpoch()) : format2Date(_form.date),
        ColorRole::SecondaryTextV2);
    // An open panel shows the images itself, so the row's indicator is blank until the panel is
    // closed.
    if (_imagesValue)
        d::setValue(_imagesValue, _panelOpen ? QString() : ImagePanelWidget::imageIndicatorText(_panel),
            ColorRole::SecondaryTextV2);
    // Without an images row there is nothing to open or close the panel with, so it stays hidden
    // although it exists.
    _panel->setVisible(_panelOpen && _imagesRow);
}

QCoro::Task<> InstallmentPrePaySubmitPage::_loadInstallmentAsset()
{
    QPointer self = this;
    // Skips the read if the account is already known or the plan names none.
    if (!_form.planAccount && _form.plan.assetid) {
        auto read = LocalRecords::account(*_form.plan.assetid);
        const auto account = co_await std::move(read);
        if (!self)
            co_return;
        // Two conditions: the read has to succeed, and it has to find an account. If either fails,
        // planAccount stays empty and the target row keeps its hint.
        if (account && account.value())
            _form.planAccount = account.value();
    }
    // Set whether or not an account was found: it marks the end of the attempt, not its success.
    _accountLoaded = true;
    refresh();
}

// The account goes through the rules instead of being assigned to the form here, so each choice
// made in the sheet gets the same treatment.
void InstallmentPrePaySubmitPage::setFromAccount(Asset account)
{
    InstallmentPrepayRules::chooseFromAccount(_form, std::move(account));
    refresh();
}

QCoro::Task<> InstallmentPrePaySubmitPage::_chooseFromAccount()
{
    hideKeyboard();
    QPointer self = this;
    // The plan's own account is the target of the payment, so it is not offered as the source.
    QSet<qint64> exclude;
    if (_form.plan.assetid)
        exclude.insert(*_form.plan.assetid);
    auto pick = chooseAssetInSheet(this, S::installment_pre_pay_from_asset(), false,
        _form.fromAccount ? _form.fromAccount->assetId : -1, -1, exclude);
    // The result has two layers, and an empty one at either level leaves the earlier choice in
    // place.
    const auto picked = co_await std::move(pick);
    if (!self || !picked || !*picked)
        co_return;
    setFromAccount(**picked);
}

// Returns true if the rules accepted the values; a refusal is shown to the user as a toast.
bool InstallmentPrePaySubmitPage::_convertCurrency(const CurrencyValues &values)
{
    const auto refusal
        = InstallmentPrepayRules::convertCurrency(_form, values, UserApiConfigs::getBaseCurrency());
    if (refusal)
        toast(*refusal);
    return !refusal;
}

QCoro::Task<> InstallmentPrePaySubmitPage::_showCurrencyDialog()
{
    QPointer self = this;
    // The rules supply the dialog's starting values from the form and the base currency. The
    // dialog is opened for a transfer, because a prepayment moves money from one account to
    // another.
    const CurrencyValues start
        = InstallmentPrepayRules::conversionToAsk(_form, UserApiConfigs::getBaseCurrency());
    std::optional<AccountRef> account;
    if (_form.fromAccount)
        account = AccountRef::of(*_form.fromAccount);
    auto shown = CurrencyConvertDialog::show(this, Bill::Transfer, account, start);
    const std::optional<CurrencyValues> values = co_await std::move(shown);
    if (!self || !values)
        co_return;
    _convertCurrency(*values);
}

QCoro::Task<> InstallmentPrePaySubmitPage::_showDatePicker()
{
    hideKeyboard();
    QPointer self = this;
    DatePickerSheetV2::Options o;
    o.initialDate = _form.date;
    o.showTime = _showTime;
    // The form changes only on confirm, so dismissing the sheet keeps the old date. The callback
    // is held by the sheet, hence the check that the page still exists.
    o.onConfirm = [self](const QDateTime &picked) {
        if (!self)
            return;
        self->_form.date = picked;
        self->refresh();
    };
    auto shown = showDatePickerSheetV2(this, std::move(o));
    co_await std::move(shown);
}

void InstallmentPrePaySubmitPage::_toggleImagePanel()
{
    hideKeyboard();
    _panelOpen = !_panelOpen;
    refresh();
}

QCoro::Task<> InstallmentPrePaySubmitPage::_startPreview()
{
    hideKeyboard();
    QPointer self = this;
    const QString base = UserApiConfigs::getBaseCurrency();
    // The check has three outcomes: refused with a message, a conversion still to be asked for, or
    // ready. Only the last goes on, so the code below can rely on a form the rules have accepted.
    const auto next = InstallmentPrepayRules::check(_form, _panel->isImagePrepared(), base);
    if (next.step == InstallmentPrepayRules::NextStep::Refused) {
        toast(next.message);
        co_return;
    }
    if (next.step == InstallmentPrepayRules::NextStep::AskConversion) {
        // The user runs Next step again after the dialog.
        co_await _showCurrencyDialog();
        co_return;
    }
    // No keys is treated as an empty list. The same keys go into the request and the preview
    // bills, so both describe the same images.
    const QStringList keys = _panel->getImageKeys().value_or(QStringList());
    const Json request
        = InstallmentPrepayRules::requestMap(_form, SessionContext::instance().currentBookId(), keys);
    // Built from the same unchanged form as the request, with no suspension between them, so an
    // edit cannot slip in and make the preview differ from what is sent.
    const QList<Bill> bills
        = InstallmentPrepayRules::previewBills(_form, SessionContext::instance().loginUserId(), keys);
    // The request travels as JSON text, since the route arguments are a QVariantMap.
    QVariantMap args { { QStringLiteral("bills"), QVariant::fromValue(bills) },
        { QStringLiteral("request"), QString::fromStdString(request.dump()) } };
    auto pushed = NamedRoutes::pushForResult(Routes::kInstallmentPrePayPreview, args, this);
    // Leaving the preview without saving yields a value that converts to false, and this page
    // stays open with its input intact.
    const QVariant saved = co_await std::move(pushed);
    // Saved: both pages close and the detail page shows the changed plan.
    if (self && saved.toBool())
        closeRouteOf(this);
}

// The colour is looked up at each paint, so a repaint after a theme change already uses the new
// one.
void InstallmentPrePaySubmitPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::PageBgV2));
}

// Works only with the bills and the request it is given and cannot edit either. Changing something
// means going back to the form, which builds both anew.
InstallmentPrePayPreviewPage::InstallmentPrePayPreviewPage(QList<Bill> bills, Json request, QWidget *parent)
    : QWidget(parent)
    , _request(std::move(request))
{
    namespace d = installment_prepay_page_detail;
    setObjectName(QStringLiteral("installment_prepay_preview_page"));
    setAccessibleName(S::installment_pre_pay_preview());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    DVAppBarOptions bar;
    bar.title = S::installment_pre_pay_preview();
    column->addWidget(DVAppBar::build(bar, this));
    auto *body = new QVBoxLayout();
    body->setContentsMargins(12, 12, 12, 16);
    body->setSpacing(12);
    auto *hint = themedLabel(S::installment_pre_pay_preview_hint(), textStyleOf(TextRole::BodyMedium),
        roleColor(ColorRole::SecondaryTextV2));
    hint->setWordWrap(true);
    body->addWidget(hint);
    _model = new BillRowsModel(this);
    QList<BillRowData> rows;
    BillItemOptions options;
    options.showDate = true;
    options.fullDate = true;
    options.actions = false;
    options.canClick = false;
    for (int i = 0; i < bills.size(); ++i) {
        BillItemOptions o = options;
        // Only row 0 opens a group, so the bills appear as one block whatever their dates.
        o.isFirstInGroup = i == 0;
        rows << makeBillItemRow(i, bills.at(i), o);
    }
    _model->setRows(std::move(rows));
    auto *list = new QListView(this);
    list->setObjectName(QStringLiteral("prepay_preview_bills"));
    list->setModel(_model);
    // A view does not own its delegate, so the list is made its parent to have it deleted along
    // with it.
    list->setItemDelegate(new BillListDelegate(list));
    list->setFrameShape(QFrame::NoFrame);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    body->addWidget(list, 1);
    QPointer self = this;
    DVBtnV2::PrimaryOptions save;
    save.semanticsIdentifier = QStringLiteral("prepay_save");
    _save = DVBtnV2::primary(
        S::installment_pre_pay_confirm(),
        [self] {
            if (self)
                fireAndForget(self->_startSave(), "InstallmentPrePayPreviewPage.save");
        },
        save);
    body->addWidget(_save);
    column->addLayout(body, 1);
}

QCoro::Task<> InstallmentPrePayPreviewPage::_startSave()
{
    // Ignores further taps while a save is waiting. The flag is set before the first suspension,
    // so a second tap cannot start another write.
    if (_saving)
        co_return;
    QPointer self = this;
    _saving = true;
    _save->setLoading(true);
    // The request is passed without being moved from, so it is still there for another attempt
    // after a failure.
    auto write = InstallmentWrites::prepay(_request);
    const auto saved = co_await std::move(write);
    if (!self)
        co_return;
    // Reset on failure too: the button becomes usable again and the page stays open for a retry.
    _saving = false;
    _save->setLoading(false);
    // The value true is what _startPreview() is waiting for, and it makes the form page close
    // after this one.
    if (saved)
        closeRouteOf(this, true);
}

// Shows through the bill list, whose style sheet makes its background transparent.
void InstallmentPrePayPreviewPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::PageBgV2));
}

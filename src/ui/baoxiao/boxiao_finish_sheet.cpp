/*
 * Collects the details of a reimbursement and sends them through the presenter. The setters each
 * store a value and end in refresh(), which rewrites the labels from the stored state and the
 * shared selection. onNext() drives the completion: currency check, image uploads, amount limit,
 * confirmation dialog, then doBaoXiao(). A needed conversion takes two presses, as the values
 * filled in after the first let the second one through. Overlays and the request can outlast the
 * form, so the coroutines test a QPointer before they touch members afterwards.
 */
#include "ui/baoxiao/boxiao_finish_sheet.h"

#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/baoxiao/bx_presenter_impl.h"
#include "core/config/server_host_config.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/records/local_records.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/asset_form_kit.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/textformatter/text_input_formatter.h"
#include "ui/currency/convertdialog/currency_convert_dialog.h"
#include "ui/navigator/overlay.h"
#include "ui/tags/select/select_tags_list_tile.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/dialogs/text_field_dialog_v2.h"
#include "ui/widget/datepicker/date_picker_sheet_v2.h"
#include "ui/widget/image/image_panel_widget.h"
#include "ui/widget/tipssheet/tile_tips_list_sheet.h"
#include "utils/date_utils.h"
#include "utils/money/dv_money_formatter.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace boxiao_finish {
// Reparents a label the caller has already made, so the form keeps its pointer for refresh() while
// the row owns the label. The label is named from the id: "baoxiao_time" gives
// "baoxiao_time_value".
DVTappable *row(const char *id, const QString &title, QLabel *value, QWidget *parent)
{
    auto *r = new DVTappable(parent);
    r->setSemantics(QString::fromLatin1(id), title);
    r->setMinimumHeight(48);
    auto *h = new QHBoxLayout(r);
    h->setContentsMargins(16, 6, 16, 6);
    auto *t = new QLabel(title, r);
    t->setFont(currentTheme().font(TextRole::BodyMedium));
    h->addWidget(t);
    h->addStretch(1);
    value->setParent(r);
    value->setObjectName(QString::fromLatin1(id) + QStringLiteral("_value"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setFont(currentTheme().font(TextRole::BodyMedium));
    h->addWidget(value);
    return r;
}

// A rounded help outline, 16 across, with 8 around it.
class HelpIcon : public DVTappable {
public:
    explicit HelpIcon(QWidget *parent)
        : DVTappable(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // In the 32 by 32 widget the centre is (16, 16), so the circle spans 8 to 24 each way and
        // the margin around it still takes taps.
        const QRectF circle(QRectF(rect()).center() - QPointF(8, 8), QSizeF(16, 16));
        p.setPen(QPen(currentTheme().color(ColorRole::Hint), 1.4));
        p.setBrush(Qt::NoBrush);
        // Half of the 1.4 wide pen falls outside the path, so an inset of 0.7 keeps the stroke
        // within the 16 by 16 square.
        p.drawEllipse(circle.adjusted(0.7, 0.7, -0.7, -0.7));
        QFont f = currentTheme().font(TextRole::BodySmall);
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.drawText(circle, Qt::AlignCenter, QStringLiteral("?"));
    }
};

QString sourceCodeOf(const Bill &b)
{
    const auto c = b.getCurrencyExtra();
    return c && c->srcSymbol ? *c->srcSymbol : QString();
}
} // namespace boxiao_finish

// The switches are read once here, so a changed setting shows only in a form built later. The
// labels must exist before refresh() runs; those behind a switch stay null when it is off and are
// tested there.
BoxiaoFinishSheet::BoxiaoFinishSheet(bool fullHeight, QWidget *parent)
    : QWidget(parent)
    , _fullHeight(fullHeight)
    , _accountsOn(UserApiConfigs::isAssetOpen())
    , _billTimeOn(UserApiConfigs::isBillTimeOpen())
    , _selection(baoxiaoSelectProvider())
    , _time(nowSeconds())
{
    setObjectName(
        fullHeight ? QStringLiteral("baoxiao_finish_sheet_full") : QStringLiteral("baoxiao_finish_sheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    if (_accountsOn) {
        _accountValue = new QLabel();
        auto *r = boxiao_finish::row("baoxiao_in_asset", S::baoxiao_in_assest(), _accountValue, this);
        r->setOnTap([this] { fireAndForget(_showChooseAssetSheet(), "BoxiaoFinishSheet.asset"); });
        column->addWidget(r);
    }
    _amount = new QLabel();
    auto *amountRow = boxiao_finish::row("baoxiao_money", S::baoxiao_money(), _amount, this);
    amountRow->setOnTap([this] { fireAndForget(_showInputMoney(), "BoxiaoFinishSheet.money"); });
    // The help icon after the title explains how the amount is split.
    auto *help = new boxiao_finish::HelpIcon(amountRow);
    help->setSemantics(QStringLiteral("baoxiao_money_help"), S::baoxiao_money_rules());
    help->setOnTap([this] { showMoneyTipsSheet(); });
    // Index 1 falls between the title and the stretch, so the icon stays by the title and the
    // amount keeps to the right edge.
    static_cast<QHBoxLayout *>(amountRow->layout())->insertWidget(1, help);
    column->addWidget(amountRow);
    _timeValue = new QLabel();
    auto *timeRow = boxiao_finish::row("baoxiao_time", S::baoxiao_time(), _timeValue, this);
    timeRow->setOnTap([this] { fireAndForget(_showDatePicker(), "BoxiaoFinishSheet.time"); });
    column->addWidget(timeRow);
    auto *remarkRow = new QWidget(this);
    auto *rh = new QHBoxLayout(remarkRow);
    rh->setContentsMargins(16, 6, 16, 6);
    auto *rt = new QLabel(S::bill_remark_title(), remarkRow);
    QFont bold = currentTheme().font(TextRole::BodyMedium);
    bold.setBold(true);
    rt->setFont(bold);
    rh->addWidget(rt);
    _remark = new QLineEdit(remarkRow);
    _remark->setObjectName(QStringLiteral("baoxiao_remark"));
    _remark->setPlaceholderText(S::common_click_to_input());
    _remark->setMaxLength(500);
    _remark->setFrame(false);
    _remark->setAlignment(Qt::AlignRight);
    rh->addWidget(_remark, 1);
    column->addWidget(remarkRow);
    if (UserApiConfigs::isTagEnabled()) {
        SelectTagsListTile::Options tags;
        auto *title = new QLabel(S::tag());
        title->setFont(bold);
        tags.title = title;
        tags.showArrow = true;
        tags.onTap = [this] { setFocus(); };
        tags.onChanged = [this](QList<Tag> chosen) {
            _tags = chosen.isEmpty() ? std::nullopt : std::optional<QList<Tag>>(std::move(chosen));
        };
        _tagsRow = new SelectTagsListTile({}, std::move(tags), this);
        _tagsRow->setObjectName(QStringLiteral("baoxiao_tags"));
        column->addWidget(_tagsRow);
    }
    if (UserApiConfigs::isBillImageOpen()) {
        _imageIndicator = new QLabel();
        _imageIndicator->setForegroundRole(QPalette::PlaceholderText);
        _imagesRow = boxiao_finish::row("baoxiao_images", S::bill_image_title(), _imageIndicator, this);
        _imagesRow->setOnTap([this] { toggleImagePanel(); });
        column->addWidget(_imagesRow);
    }
    // The panel always exists so its image keys can be read; shown only while open.
    _panel = new ImagePanelWidget({}, this);
    _panel->setObjectName(QStringLiteral("baoxiao_image_panel"));
    _panel->setContentsMargins(0, 0, 0, 12);
    // The panel fills the height it is given: room for two rows of pictures.
    _panel->setFixedHeight(220);
    _panel->hide();
    connect(_panel, &ImagePanelWidget::changed, this, [this] { refresh(); });
    column->addWidget(_panel);
    _done = DVBtnV2::primary(
        S::baoxiao_done(), [this] { fireAndForget(onNext(), "BoxiaoFinishSheet.onNext"); });
    _done->setObjectName(QStringLiteral("baoxiao_done"));
    auto *buttonBox = new QHBoxLayout();
    buttonBox->setContentsMargins(12, 8, 12, 0);
    buttonBox->addWidget(_done);
    column->addLayout(buttonBox);
    if (fullHeight)
        column->addStretch(1);
    // With the form as context object, Qt drops the connection when the form is deleted, though
    // the shared selection may live on.
    connect(_selection.get(), &SelectBillNotifier::changed, this, [this] { refresh(); });
    refresh();
    if (_accountsOn)
        fireAndForget(_loadLastInAsset(), "BoxiaoFinishSheet.lastAsset");
}

void BoxiaoFinishSheet::toggleImagePanel()
{
    setFocus();
    _panelOpen = !_panelOpen;
    refresh();
}

void BoxiaoFinishSheet::showMoneyTipsSheet()
{
    setFocus();
    BaseTipsListSheetOptions o;
    o.title = S::baoxiao_money_rules();
    o.semanticsIdentifier = QStringLiteral("baoxiao_money_rules");
    const QList<TileItem> tiles {
        { S::baoxiao_money_rule1_title(), S::baoxiao_money_rule1_hint(),
            ServerHostConfig::getResUrl(QStringLiteral("app/bx_money_order.svg")) },
        { S::baoxiao_money_rule2_title(), S::baoxiao_money_rule2_hint(),
            ServerHostConfig::getResUrl(QStringLiteral("app/bx_money_substract.svg")) },
        { S::baoxiao_money_rule3_title(), S::baoxiao_money_rule3_hint(),
            ServerHostConfig::getResUrl(QStringLiteral("app/bx_money_custom.svg")) },
    };
    OverlayOptions overlay;
    overlay.routeName = QStringLiteral("baoxiao_money_rules");
    pushOverlay(this, OverlayKind::Sheet, new TileTipsListSheet(o, tiles), overlay);
}

// Callers test the size of the set. Two USD bills and one without a source currency give "USD" and
// the empty code, size 2, which counts as mixed; an empty selection gives an empty set.
QSet<QString> BoxiaoFinishSheet::allCurrencies(const QHash<qint64, Bill> &bills)
{
    QSet<QString> codes;
    for (const Bill &b : bills)
        codes.insert(boxiao_finish::sourceCodeOf(b));
    return codes;
}

// An id of -1 stands for no account. Going from account 7 to none compares 7 with -1 and drops the
// values, while picking 7 again keeps them and still takes the newer record. A custom amount
// survives either way.
void BoxiaoFinishSheet::setTargetAccount(std::optional<Asset> account)
{
    const qint64 before = _account ? _account->assetId : -1;
    const qint64 after = account ? account->assetId : -1;
    _account = std::move(account);
    // Values converted into the earlier account's currency no longer hold.
    if (before != after)
        _values.reset();
    refresh();
}

// A refused amount leaves the earlier state untouched. An accepted one discards the conversion,
// which was worked out for another amount, so checkCurrency() may ask for it again.
bool BoxiaoFinishSheet::setCustomAmount(double amount)
{
    if (!DVMoneyFormatter::isAmountInRange(amount)) {
        toast(S::bill_money_too_large());
        return false;
    }
    _custom = amount;
    _values.reset();
    refresh();
    return true;
}

void BoxiaoFinishSheet::setCurrencyValues(CurrencyValues values)
{
    // The source amount becomes the custom amount, so finalMoney() agrees with the values sent
    // beside it. It is read before values is moved from.
    _custom = values.srcValue;
    _values = std::move(values);
    refresh();
}

void BoxiaoFinishSheet::setTime(qint64 seconds)
{
    _time = seconds;
    refresh();
}

// A custom amount of 0 still counts as set; only an empty optional falls back to the selection's
// total.
double BoxiaoFinishSheet::finalMoney() const
{
    return _custom.value_or(_selection->totalMoney());
}

void BoxiaoFinishSheet::refresh()
{
    if (_accountValue)
        _accountValue->setText(_account ? _account->name : S::common_not_select());
    // A sum over two or more currencies has no meaning, so the hint replaces it, even when a
    // custom amount is set.
    const QSet<QString> codes = allCurrencies(_selection->bills());
    if (codes.size() >= 2) {
        _amount->setText(S::baoxiao_multiple_currency_hint());
    } else {
        const QString total = DVMoneyFormatter::format(_selection->totalMoney(), false, false);
        // A custom amount of 80 over a selection worth 100 shows 80 on the first line and the
        // total of 100 below it.
        if (_custom)
            _amount->setText(DVMoneyFormatter::format(*_custom, false, false) + QStringLiteral("\n")
                + S::baoxiao_money_total_select() + QStringLiteral(":") + total);
        else
            _amount->setText(total);
    }
    _timeValue->setText(_billTimeOn ? time2DateTimeNoSecond(_time) : time2Date(_time));
    if (_imageIndicator)
        _imageIndicator->setText(_panelOpen
                ? QStringLiteral("⌃")
                : ImagePanelWidget::imageIndicatorText(_panel) + QStringLiteral(" ›"));
    _panel->setVisible(_panelOpen);
}

QCoro::Task<> BoxiaoFinishSheet::_loadLastInAsset()
{
    QPointer<BoxiaoFinishSheet> self = this;
    const qint64 id = KV::getUserInt(QString::fromLatin1(kLastAssetKey), -1).value_or(-1);
    // An absent key falls back to -1 and stops here, which is also the state doBaoXiao() leaves
    // after a reimbursement without an account.
    if (id <= 0)
        co_return;
    const Result<std::optional<Asset>> found = co_await LocalRecords::account(id);
    const std::optional<Asset> a = found ? found.value() : std::nullopt;
    // The user may have chosen an account during the lookup, and that choice wins. An account
    // belonging to another login is passed over. self is tested first because it guards the read
    // of _account.
    if (self && a && a->userid == SessionContext::instance().loginUserId() && !_account)
        setTargetAccount(a);
}

QCoro::Task<> BoxiaoFinishSheet::_showChooseAssetSheet()
{
    QPointer<BoxiaoFinishSheet> self = this;
    const qint64 chosen = _account ? _account->assetId : -1;
    const auto picked = co_await chooseAssetInSheet(this, S::baoxiao_in_assest(), true, chosen, -1, {});
    if (self && picked)
        setTargetAccount(*picked);
}

QCoro::Task<> BoxiaoFinishSheet::_showInputMoney()
{
    QPointer<BoxiaoFinishSheet> self = this;
    // One typed amount cannot stand for several currencies, so the input is refused with the same
    // notice checkCurrency() gives.
    if (allCurrencies(_selection->bills()).size() >= 2) {
        DVDialogV2::TextOptions o;
        o.confirmText = S::common_i_see();
        co_await DVDialogV2::show(this,
            DVDialogV2::text(
                S::baoxiao_can_not_select_multiple_currency(), S::baoxiao_multiple_currency_hint(), o));
        co_return;
    }
    const QString placeholder = DVMoneyFormatter::format(finalMoney(), false, false);
    // Callback and task are locals: GCC 12 destroys temporaries of a
    // co_await expression twice, and the QPointer's shared block with them.
    std::function<void(const QString &)> onText = [self](const QString &t) {
        if (self)
            self->setCustomAmount(DVMoneyFormatter::string2Double(t, 0.0, 2));
    };
    TextFieldDialogV2Options field;
    field.keyboardType = KeyboardType::number;
    // Copying f into the lambda keeps the formatter reachable after the loop variable is gone.
    for (const auto &f : DVMoneyFormatter::getInputFormatterForMoney())
        field.inputFormatters.push_back(
            [f](const TextEditValue &o, const TextEditValue &n) { return f->formatEditUpdate(o, n); });
    auto asked = showTextFieldDialogV2(
        this, S::baoxiao_custom_money(), QString(), placeholder, std::move(onText), std::move(field));
    co_await std::move(asked);
}

QCoro::Task<> BoxiaoFinishSheet::_showDatePicker()
{
    QPointer<BoxiaoFinishSheet> self = this;
    DatePickerSheetV2::Options o;
    o.initialDate = QDateTime::fromSecsSinceEpoch(_time);
    o.showTime = _billTimeOn;
    o.onConfirm = [self](const QDateTime &d) {
        if (self)
            self->setTime(d.toSecsSinceEpoch());
    };
    co_await showDatePickerSheetV2(this, std::move(o));
}

// True lets onNext() go on. Mixed currencies give false after a notice. Missing conversion values
// give false even when the dialog has just supplied them: done must be pressed again, and that
// call passes at the _values test.
QCoro::Task<bool> BoxiaoFinishSheet::checkCurrency()
{
    QPointer<BoxiaoFinishSheet> self = this;
    const QSet<QString> codes = allCurrencies(_selection->bills());
    if (codes.size() >= 2) {
        DVDialogV2::TextOptions o;
        o.confirmText = S::common_i_see();
        co_await DVDialogV2::show(this,
            DVDialogV2::text(
                S::baoxiao_can_not_select_multiple_currency(), S::baoxiao_multiple_currency_hint(), o));
        co_return false;
    }
    const QString base = SessionContext::instance().baseCurrency();
    const QString p = codes.isEmpty() ? QString() : *codes.begin();
    // No account, or one without a currency of its own, counts as being in the base currency.
    const bool accountInBase = !_account || _account->currency.value_or(base) == base;
    // With CNY as the base, plain bills into a CNY account need no conversion; USD bills, or plain
    // bills into a USD account, do.
    if (p.isEmpty() && accountInBase)
        co_return true;
    if (_values)
        co_return true;
    // With base CNY, a USD selection worth 100 and an EUR account, this gives source USD, value
    // 100, target EUR and base CNY. Without an account the target is the base currency.
    CurrencyValues v;
    v.srcSymbol = p.isEmpty() ? base : p;
    v.srcValue = finalMoney();
    v.targetSymbol = _account ? _account->currency.value_or(base) : base;
    v.baseSymbol = base;
    std::optional<AccountRef> ref;
    if (_account)
        ref = AccountRef::of(*_account);
    const std::optional<CurrencyValues> done
        = co_await CurrencyConvertDialog::show(this, Bill::BaoxiaoRecord, ref, v);
    if (self && done)
        setCurrencyValues(*done);
    co_return false;
}

QCoro::Task<> BoxiaoFinishSheet::onNext()
{
    // A second confirmation while one runs does nothing.
    if (_running)
        co_return;
    _running = true;
    QPointer<BoxiaoFinishSheet> self = this;
    // From here an early exit must clear _running, or later presses on done would be ignored.
    // Where self is null, the flag has gone with the form.
    const bool goOn = co_await checkCurrency();
    if (!self)
        co_return;
    if (!goOn) {
        _running = false;
        co_return;
    }
    // doBaoXiao() reads the image keys from the panel, so the uploads have to be finished before
    // it is reached.
    if (!_panel->isImagePrepared()) {
        toast(S::bill_image_is_uploading());
        _running = false;
        co_return;
    }
    // Converted values or a selection's sum pass through no field: the
    // amount sent still keeps to the money field maximum.
    if (!DVMoneyFormatter::isAmountInRange(finalMoney())) {
        toast(S::bill_money_too_large());
        _running = false;
        co_return;
    }
    auto confirmed = std::make_shared<bool>(false);
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    o.onConfirm = [confirmed] { *confirmed = true; };
    // The wording about a missing account applies only while accounts are switched on; with them
    // off the form has no account row.
    const QString msg = _accountsOn && !_account ? S::baoxiao_finish_confirm_msg_without_asset()
                                                 : S::baoxiao_finish_confirm_msg();
    co_await DVDialogV2::show(
        this, DVDialogV2::text(msg, S::common_tips(), o), QStringLiteral("baoxiao_confirm"));
    if (!self)
        co_return;
    if (*confirmed)
        co_await doBaoXiao();
    // doBaoXiao() may have led to the form's deletion, by closing its route or clearing the
    // selection, so self is tested again.
    if (self)
        _running = false;
}

// Whatever is needed after the request is copied into locals first, because the form can be
// deleted while the request runs. Remembering the account, clearing the selection and returning
// the result then use no member.
QCoro::Task<bool> BoxiaoFinishSheet::doBaoXiao()
{
    QPointer<BoxiaoFinishSheet> self = this;
    const QString remark = _remark->text().trimmed();
    std::shared_ptr<SelectBillNotifier> selection = _selection;
    const QHash<qint64, Bill> picked = selection->bills();
    const std::optional<Asset> account = _account;
    const bool accountsOn = _accountsOn;
    const bool fullHeight = _fullHeight;
    BxPresenterImpl presenter;
    std::optional<QStringList> images = _panel->getImageKeys();
    // Having no images is passed on as an absent list, not an empty one; the tags below follow the
    // same rule.
    if (images && images->isEmpty())
        images.reset();
    std::optional<QStringList> tagIds;
    if (_tags && !_tags->isEmpty()) {
        tagIds = QStringList();
        for (const Tag &t : *_tags)
            tagIds->append(t.id);
    }
    const BxOutcome outcome
        = co_await presenter.doBaoxiao(account, picked, _time, _values, images, finalMoney(), remark, tagIds);
    // After a local failure the server has the reimbursement: the form goes
    // as after a success, so it cannot be sent twice.
    if (outcome == BxOutcome::Refused)
        co_return false;
    // The account is stored for _loadLastInAsset() in the next form. Finishing without one removes
    // the key, so that form starts with no account chosen.
    if (accountsOn) {
        if (account)
            KV::saveUserInt(QString::fromLatin1(kLastAssetKey), account->assetId);
        else
            KV::removeUser(QString::fromLatin1(kLastAssetKey));
    }
    // The custom amount is dropped before the selection is cleared, so a refresh on that change
    // cannot show it over an empty selection.
    if (self) {
        _custom.reset();
        if (fullHeight)
            closeRouteOf(this, true);
    }
    // The inline form goes with the panel once the selection is empty.
    selection->clear();
    // A local failure returns false although the server holds the reimbursement, so false alone
    // does not mean that nothing was sent.
    co_return outcome == BxOutcome::Stored;
}

void BoxiaoFinishSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), themeColor(ColorRole::CardBgV2));
}

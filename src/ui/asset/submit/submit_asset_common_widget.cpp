/*
 * Runs the form that creates or edits an account, from first display to the submitted record. The
 * constructor fills the fields from the given asset or type and shows the form at once, then
 * load() reads local records and builds the rows again with what it found. Taps on rows start
 * coroutines that open a sheet or dialog and hand the choice to a setter, which either refreshes
 * the shown values or rebuilds the rows. Saving takes a snapshot of the fields, checks it, asks
 * about a changed balance when editing, and posts the record. Coroutines hold a QPointer to the
 * form, since it may be destroyed while they wait.
 */
#include "ui/asset/submit/submit_asset_common_widget.h"

#include "common/money/decimal.h"
#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/records/local_records.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/asset/diff/asset_diff_page.h"
#include "ui/asset/submit/credit_day_sheets.h"
#include "ui/asset/submit/set_credit_limit_widget.h"
#include "ui/chooser/choose_asset_type_sheet_v2.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/currency/selected_currency_list_sheet.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/dialogs/text_field_dialog_v2.h"
#include "ui/widget/dv_process_button.h"
#include "ui/widget/dv_switch_widget.h"
#include "ui/widget/simple_option_list_sheet.h"
#include "utils/date_utils.h"
#include "utils/money/dv_money_formatter.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
// Pads the day with a zero to two digits: 5 becomes "05", 31 stays "31".
QString twoDigitsDay(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString moneyText(double v)
{
    return DVMoneyFormatter::format(v, true, false);
}
} // namespace

SubmitAssetCommonWidget::SubmitAssetCommonWidget(std::optional<AssetType> assetType, std::optional<Bank> bank,
    std::optional<Asset> editAsset, QWidget *parent)
    : AssetFormFrame(QString(), QStringLiteral("submit_asset_page"), parent)
    , _editAsset(std::move(editAsset))
    , _currency(UserApiConfigs::getBaseCurrency())
    , _presenter(new AssetSubmitPresenter(this))
{
    // The text controllers belong to the form and not to a row, so what the user has typed
    // survives rebuild(), which throws the rows away.
    _name = new TextEditingController(QString(), this);
    _remark = new TextEditingController(QString(), this);
    _money = new TextEditingController(QString(), this);
    if (_editAsset) {
        const Asset &a = *_editAsset;
        _incount = a.incount == 1;
        _name->setText(a.name);
        _remark->setText(a.remark.value_or(QString()));
        // Keeps the balance as it was at opening; save() compares against it to find out whether
        // the amount was changed.
        _initMoney = a.money;
        // A credit card's field stays blank here because it shows the debt including installments,
        // and that sum is known only once load() has read the plans.
        if (a.type != Asset::typeCredit)
            _money->setText(moneyText(a.money));
        _selectedType.icon = a.icon;
        _selectedType.type = a.type;
        _selectedType.stype = a.stype;
        if (a.creditInfo) {
            _stateDate = a.creditInfo->statedate;
            _payDate = a.creditInfo->paydate;
            _creditLimit = a.creditInfo->limit;
            _stateIn = a.creditInfo->statein == 1;
        }
        // A missing or empty currency on the record falls back to the user's base currency.
        _currency = a.currency && !a.currency->isEmpty() ? *a.currency : UserApiConfigs::getBaseCurrency();
        _groupId = a.groupId.value_or(QString());
    } else {
        _selectedType = assetType.value_or(AssetType());
        _bank = std::move(bank);
    }
    // The form is built before load() has its answers, so it can be shown straight away; load()
    // builds it again at its end.
    rebuild();
    fireAndForget(load(), "asset form load");
}

SubmitAssetCommonWidget::~SubmitAssetCommonWidget() = default;

void SubmitAssetCommonWidget::show(QWidget *context, std::optional<AssetType> assetType,
    std::optional<Bank> bank, std::optional<Asset> editAsset)
{
    QVariantMap args;
    if (assetType)
        args.insert(QStringLiteral("assetType"), QVariant::fromValue(*assetType));
    if (bank)
        args.insert(QStringLiteral("bank"), QVariant::fromValue(*bank));
    if (editAsset)
        args.insert(QStringLiteral("asset"), QVariant::fromValue(*editAsset));
    // Only the arguments that were given are put in the map, so a missing key stands for "not
    // passed".
    showAssetFormRoute(context, Routes::kSubmitAssetCommonWidget, std::move(args));
}

QString SubmitAssetCommonWidget::titleText() const
{
    if (isEdit())
        return S::asset_submit_edit();
    const QString type = _selectedType.name.value_or(AssetType::getTypeName(_selectedType.type));
    return S::asset_submit_create() + QStringLiteral("-") + type;
}

QCoro::Task<> SubmitAssetCommonWidget::load()
{
    // The form can be closed during any of the reads below, so the pointer is checked after each
    // co_await before a member is touched.
    QPointer self = this;
    // A read that fails (logged) leaves its part of the form as it starts.
    Result<std::vector<AssetGroup>> groups = co_await LocalRecords::accountGroups();
    if (!self)
        co_return;
    if (groups)
        _groups = std::move(groups).value();
    if (_editAsset) {
        co_await initAssetType(_selectedType, _editAsset->icon.value_or(QString()));
        if (!self)
            co_return;
    }
    // A share id that is absent or negative means the card does not share a limit. When the owning
    // card is found, the card's own limit is dropped, so that the row shows the owner's limit
    // alone.
    if (_editAsset && _editAsset->creditInfo && _editAsset->creditInfo->shareid
        && *_editAsset->creditInfo->shareid >= 0) {
        const Result<std::optional<Asset>> shared
            = co_await LocalRecords::account(*_editAsset->creditInfo->shareid);
        if (!self)
            co_return;
        if (shared && shared.value()) {
            _creditLimit.reset();
            _shareLimitAsset = shared.value();
        }
    }
    if (_editAsset && _editAsset->type == Asset::typeCredit) {
        const qint64 id = _editAsset->assetId;
        const Result<std::vector<Installment>> plans = co_await LocalRecords::installmentsOf(id);
        if (!self)
            co_return;
        if (plans) {
            // The debt field shows the stored balance plus the installment total: a balance of 500
            // with plans of 300 appears as 800. The total is kept as well, because save() needs it
            // to get from the entered sum back to the stored one.
            _installTotal = AssetFormRules::installTotal(plans.value());
            _money->setText(moneyText(Decimal::add(*_installTotal, _editAsset->money)));
        }
        const Result<std::vector<Asset>> cards = co_await LocalRecords::accountsOfType(Asset::typeCredit);
        if (!self)
            co_return;
        // Looks for another card that points at this one as the owner of its limit. A failed read
        // is treated as an empty list, which leaves the flag as it was. chooseShareLimit() uses
        // the flag to refuse.
        for (const Asset &c : cards ? cards.value() : std::vector<Asset>())
            if (c.creditInfo && c.creditInfo->shareid == id)
                _sharedByOthers = true;
    }
    _loaded = true;
    // The group row, the installment row and the title of the limit row depend on what was just
    // read, so a refresh of the values would not be enough.
    rebuild();
}

// Both type and stype must agree, and rows without a type are skipped. The first match wins; no
// match gives nullopt.
std::optional<AssetType> SubmitAssetCommonWidget::matchAssetType(
    const std::vector<AssetTypeWrapper> &rows, const AssetType &type)
{
    for (const AssetTypeWrapper &row : rows)
        if (row.type && row.type->type == type.type && row.type->stype == type.stype)
            return row.type;
    return std::nullopt;
}

// Replaces the bare type made from the edited record with the full one from the local table, and
// finds the bank by its icon where the type needs one. The parameters are taken by value because
// the caller passes _selectedType, which this coroutine overwrites and which may change while it
// waits.
QCoro::Task<> SubmitAssetCommonWidget::initAssetType(AssetType type, QString icon)
{
    QPointer self = this;
    const Result<std::vector<AssetTypeWrapper>> rows = co_await LocalRecords::accountTypes();
    if (!self || !rows)
        co_return;
    const std::optional<AssetType> match = matchAssetType(rows.value(), type);
    // Not in the local table: the type built at opening stays.
    if (!match)
        co_return;
    if (!AssetFormRules::needBank(match->stype) || icon.isEmpty()) {
        _selectedType = *match;
        co_return;
    }
    const Result<std::vector<Bank>> banks = co_await LocalRecords::banksWithIcon(icon);
    if (!self || !banks || banks.value().empty())
        co_return;
    // Type and bank are set together, after both reads have succeeded. If no bank has the icon,
    // neither changes and the type built at opening stays.
    _selectedType = *match;
    _bank = banks.value().front();
}

// Throws all rows away and lays them out for the current type, groups and limit. Row handles that
// may not be made this time are reset to empty first, because refreshValues() takes a non-empty
// handle as the sign that the row exists. State that must outlast the rows lives in members and is
// put back at the end.
void SubmitAssetCommonWidget::rebuild()
{
    QPointer self = this;
    // Wraps a member coroutine as a tap handler. The handler checks the form again at the moment
    // of the tap, and the label is passed on to fireAndForget with the task.
    auto run = [self](QCoro::Task<> (SubmitAssetCommonWidget::*step)(), const char *what) {
        return [self, step, what] {
            if (self)
                fireAndForget((self.data()->*step)(), what);
        };
    };
    clearRows();
    setTitle(titleText());
    _typeRow = makeAssetValueRow(S::account_type(), QString(), QStringLiteral("asset_type_row"),
        run(&SubmitAssetCommonWidget::chooseType, "asset form type"));
    _typeIcon = new AssetFormIcon;
    // The icon goes in front of the value text, into the layout that already holds that text.
    if (auto *box = qobject_cast<QHBoxLayout *>(_typeRow.value->parentWidget()->layout()))
        box->insertWidget(0, _typeIcon);
    addRow(_typeRow.row);
    addGap();
    OptionEditItemOptions name;
    name.hint = S::common_click_to_input();
    name.maxLength = AssetFormRules::kMaxName;
    _nameRow = makeAssetEditRow(S::asset_submit_name(), _name, QStringLiteral("asset_name_input"), name);
    addRow(_nameRow);
    OptionEditItemOptions remark;
    remark.hint = S::common_click_to_input();
    remark.maxLength = 64;
    remark.maxLines = 4;
    addRow(makeAssetEditRow(S::remark_not_must(), _remark, QStringLiteral("asset_remark_input"), remark));
    _groupRow = {};
    // Without groups there is nothing to choose, so the row is left out; this is also the case on
    // the first build, before load() has read them.
    if (!_groups.empty()) {
        _groupRow = makeAssetValueRow(S::asset_group_belong(), QString(), QStringLiteral("asset_group_row"),
            run(&SubmitAssetCommonWidget::chooseGroup, "asset form group"));
        addRow(_groupRow.row);
    }
    addGap();
    _limitRow = {};
    if (isCredit()) {
        _limitWidget = new SetCreditLimitWidget;
        _limitRow = makeAssetValueRow(_shareLimitAsset ? S::credit_limit_share() : S::account_credit_limit(),
            QString(), QStringLiteral("asset_limit_row"),
            run(&SubmitAssetCommonWidget::chooseLimit, "asset limit"), _limitWidget);
        // SetCreditLimitWidget shows the value of this row, so the row's own text label is hidden.
        _limitRow.value->hide();
        addRow(_limitRow.row);
    }
    OptionEditItemOptions money;
    money.isMoney = true;
    money.hint = DVMoneyFormatter::getEmptyMoneyHint();
    money.subTitle = isCredit() ? S::account_credit_debt_hint() : QString();
    _moneyRow = makeAssetEditRow(isCredit() ? S::account_credit_debt() : S::account_money(), _money,
        QStringLiteral("asset_money_input"), money);
    addRow(_moneyRow);
    _installRow = {};
    // The row is informative and gets no tap handler. It needs a total that was read and is not
    // zero.
    if (isCredit() && _installTotal && *_installTotal != 0) {
        _installRow = makeAssetValueRow(
            S::asset_submit_exist_installment(), QString(), QStringLiteral("asset_installment_row"), {});
        addRow(_installRow.row);
    }
    addGap();
    _stateRow = {};
    _payRow = {};
    _stateInRow = {};
    if (isCredit()) {
        _stateRow
            = makeAssetValueRow(S::account_state_date(), QString(), QStringLiteral("asset_state_date_row"),
                run(&SubmitAssetCommonWidget::chooseStateDate, "asset state date"), nullptr, [self] {
                    // -1 clears the day: refreshValues() treats any day below 1 as not chosen.
                    if (self)
                        self->setStateDate(-1);
                });
        addRow(_stateRow.row);
        _payRow = makeAssetValueRow(S::account_pay_date(), QString(), QStringLiteral("asset_pay_date_row"),
            run(&SubmitAssetCommonWidget::choosePayDate, "asset pay date"), nullptr, [self] {
                if (self)
                    self->setPayDate(std::nullopt);
            });
        addRow(_payRow.row);
        _stateInRow = makeAssetSwitchRow(S::account_state_date_incount(), QString(),
            QStringLiteral("asset_state_in_row"), _stateIn, [self](bool on) {
                // The switch already shows its new position, so the member is written directly,
                // without the refresh that setStateIn() does.
                if (self)
                    self->_stateIn = on;
            });
        addRow(_stateInRow.row);
        addGap();
    }
    _currencyRow = makeAssetValueRow(S::asset_currency(), S::asset_currency_hint(),
        QStringLiteral("asset_currency_row"),
        run(&SubmitAssetCommonWidget::chooseCurrency, "asset currency"));
    addRow(_currencyRow.row);
    _incountRow = makeAssetSwitchRow(S::account_in_count(), S::account_in_count_hint(),
        QStringLiteral("asset_incount_row"), _incount, [self](bool on) {
            if (self)
                self->_incount = on;
        });
    addRow(_incountRow.row);
    _unreachable = new ServerUnreachableNotice(nullptr, ServerUnreachableNotice::Kind::Write);
    addRow(_unreachable);
    // The notice is a new widget after each rebuild, so the host of the last failed save is shown
    // again from the member.
    _unreachable->showFor(_unreachableHost);
    _save = addSaveButton(
        S::common_save(),
        [self] {
            if (self)
                self->onSave();
        },
        QStringLiteral("asset_save_button"));
    // Enter in a field saves the account, as the button does.
    setSavesOnEnter(true);
    // The button is new too; without this a rebuild during a save would bring it back in its idle
    // look.
    _save->setProcessing(_isSaving);
    refreshValues();
}

// Writes the current members into the rows that exist, without creating or removing any. Setters
// whose value does not change the set of rows or their titles call this instead of rebuild(),
// which keeps the focus and the fields untouched.
void SubmitAssetCommonWidget::refreshValues()
{
    // For a type that needs a bank, the bank's name and icon stand in for those of the type, but
    // only once a bank is known.
    const bool bankShown = AssetFormRules::needBank(_selectedType.stype) && _bank;
    const QString typeText
        = bankShown ? _bank->name : _selectedType.name.value_or(AssetType::getTypeName(_selectedType.type));
    _typeRow.set(typeText);
    if (_typeIcon) {
        QString icon = bankShown ? _bank->icon.value_or(QString()) : _selectedType.icon.value_or(QString());
        if (icon.isEmpty() && _editAsset)
            icon = _editAsset->icon.value_or(QString());
        _typeIcon->setIcon(icon, typeText);
    }
    if (_groupRow.row) {
        // If the stored id matches no loaded group, the name stays empty and the row shows the
        // default entry in its placeholder style.
        QString groupName;
        for (const AssetGroup &g : _groups)
            if (g.id == _groupId)
                groupName = g.name;
        _groupRow.set(groupName.isEmpty() ? S::budget_entry_type_default() : groupName, groupName.isEmpty());
    }
    if (_limitRow.row && _limitWidget)
        _limitWidget->setValues(_creditLimit, _shareLimitAsset);
    if (_installRow.row)
        _installRow.set(formatMoney(_installTotal.value_or(0), -1, QString(), 2, false, true));
    if (_stateRow.row) {
        if (_stateDate < 1)
            _stateRow.set(S::common_to_select(), true);
        else
            _stateRow.set(S::account_pay_date_fix_prefix() + twoDigitsDay(_stateDate)
                + S::account_pay_date_fix_suffix());
    }
    if (_payRow.row) {
        if (!_payDate)
            _payRow.set(S::common_to_select(), true);
        else
            _payRow.set(CreditInfo::getPayDateDisplay(*_payDate));
    }
    if (_stateInRow.toggle)
        _stateInRow.toggle->setValue(_stateIn);
    _currencyRow.set(_currency);
    _incountRow.toggle->setValue(_incount);
}

// Rebuilds because the type decides whether the credit rows are there, and it also appears in the
// title of a new account.
void SubmitAssetCommonWidget::setSelectedType(const AssetType &type, std::optional<Bank> bank)
{
    _selectedType = type;
    _bank = std::move(bank);
    rebuild();
}

void SubmitAssetCommonWidget::setStateDate(int day)
{
    _stateDate = day;
    refreshValues();
}

void SubmitAssetCommonWidget::setPayDate(std::optional<QString> value)
{
    _payDate = std::move(value);
    refreshValues();
}

// Sets both halves of the limit at once, so that a new own limit clears the shared card and the
// other way round. The row's title differs between the two, hence the rebuild.
void SubmitAssetCommonWidget::setCreditLimit(std::optional<double> limit, std::optional<Asset> shared)
{
    _creditLimit = limit;
    _shareLimitAsset = std::move(shared);
    rebuild();
}

void SubmitAssetCommonWidget::setIncount(bool on)
{
    _incount = on;
    refreshValues();
}

void SubmitAssetCommonWidget::setStateIn(bool on)
{
    _stateIn = on;
    refreshValues();
}

void SubmitAssetCommonWidget::setCurrency(const QString &code)
{
    _currency = code;
    refreshValues();
}

QCoro::Task<> SubmitAssetCommonWidget::chooseType()
{
    QPointer self = this;
    ChooseAssetTypeSheetV2::show(this, [self](const AssetType &type, const std::optional<Bank> &bank) {
        if (self)
            self->setSelectedType(type, bank);
    });
    // Nothing is awaited here, as the sheet reports through its callback; the co_return makes this
    // a coroutine, which the tap handlers in rebuild() expect.
    co_return;
}

QCoro::Task<> SubmitAssetCommonWidget::chooseStateDate()
{
    QPointer self = this;
    // The callback has to be made before the sheet exists, so it gets a shared holder that is
    // filled in right after construction. The QPointer inside turns null if the sheet is gone, and
    // then there is no route to close.
    auto held = std::make_shared<QPointer<QWidget>>();
    auto *sheet = new ChooseDateSheet(S::asset_choose_state_date(), 31, _stateDate, [self, held](int day) {
        if (*held)
            closeRouteOf(*held);
        if (self)
            self->setStateDate(day);
    });
    *held = sheet;
    OverlayOptions o;
    o.routeName = QStringLiteral("ChooseDateSheet");
    co_await showOverlay(this, OverlayKind::Sheet, sheet, o);
}

QCoro::Task<> SubmitAssetCommonWidget::choosePayDate()
{
    QPointer self = this;
    // No holder is needed as in chooseStateDate(), because this sheet closes itself when a number
    // is tapped.
    auto *sheet = new SetCreditPayDateSheet(_payDate, [self](const QString &v) {
        if (self)
            self->setPayDate(v);
    });
    OverlayOptions o;
    o.routeName = QStringLiteral("SetCreditPayDateSheet");
    co_await showOverlay(this, OverlayKind::Sheet, sheet, o);
}

QCoro::Task<> SubmitAssetCommonWidget::chooseLimit()
{
    QPointer self = this;
    SimpleOptionListSheetOptions o;
    o.title = S::credit_limit_option_title();
    o.options
        = { S::credit_limit_option_set(), S::credit_limit_option_share(), S::credit_limit_option_not_set() };
    auto held = std::make_shared<QPointer<QWidget>>();
    // Stays at -1 if the sheet is dismissed without a choice, and then none of the branches below
    // runs and the limit is kept.
    auto picked = std::make_shared<int>(-1);
    o.onSelected = [held, picked](int index, const QString &) {
        *picked = index;
        if (*held)
            closeRouteOf(*held);
    };
    auto *sheet = new SimpleOptionListSheet(o);
    *held = sheet;
    // The sheet's own options: a panel of its own only where it paints one.
    OverlayOptions overlay
        = sheet->overlayOptions(window() ? window()->size() : size(), QStringLiteral("credit_limit_options"));
    co_await showOverlay(this, OverlayKind::Sheet, sheet, overlay);
    if (!self)
        co_return;
    // The choice is acted on after the sheet's overlay has ended, so the next dialog or sheet does
    // not open on top of it.
    if (*picked == 0) {
        TextFieldDialogV2Options field;
        field.keyboardType = KeyboardType::number;
        auto typed = std::make_shared<std::optional<QString>>();
        // Built before the co_await: GCC 12 destroys its temporaries twice.
        auto dialog = showTextFieldDialogV2(
            this, S::account_credit_limit(), QString(), formatMoney(0),
            [typed](const QString &t) { *typed = t; }, field);
        co_await std::move(dialog);
        // The text stays unset unless the dialog hands one back, so a cancelled dialog leaves the
        // limit alone. A typed limit replaces a shared card.
        if (self && *typed)
            self->setCreditLimit(DVMoneyFormatter::string2Double(typed->value().trimmed()), std::nullopt);
    } else if (*picked == 1) {
        co_await chooseShareLimit();
    } else if (*picked == 2) {
        // -1 stands for "no limit": SetCreditLimitWidget shows an amount only from zero upwards.
        setCreditLimit(-1, std::nullopt);
    }
}

QCoro::Task<> SubmitAssetCommonWidget::chooseShareLimit()
{
    QPointer self = this;
    // A card whose limit others use may not borrow one itself, as that would make a chain of
    // sharing cards. The user gets a notice and the limit does not change.
    if (_sharedByOthers) {
        DVDialogV2::TextOptions o;
        o.confirmText = S::common_i_see();
        auto *d = DVDialogV2::text(S::credit_limit_has_been_shared(), S::common_tips(), o);
        co_await DVDialogV2::show(this, d, QStringLiteral("asset_shared_notice"));
        co_return;
    }
    // The edited card is taken out of the list so that it cannot share its own limit. A new
    // account has no record yet, so there is nothing to exclude.
    QSet<qint64> exclude;
    if (_editAsset)
        exclude.insert(_editAsset->assetId);
    const auto chosen = co_await chooseAssetInSheet(
        this, S::credit_choose_share_asset(), false, -1, Asset::typeCredit, exclude);
    if (!self || !chosen)
        co_return;
    std::optional<Asset> owner = *chosen;
    if (owner && owner->creditInfo && owner->creditInfo->shareid) {
        // The form always points at the card that owns the limit.
        const Result<std::optional<Asset>> found
            = co_await LocalRecords::account(*owner->creditInfo->shareid);
        if (!self || !found)
            co_return;
        owner = found.value();
    }
    // The card's own limit is cleared along with setting the owner; the form holds one or the
    // other.
    setCreditLimit(std::nullopt, owner);
}

QCoro::Task<> SubmitAssetCommonWidget::chooseGroup()
{
    QPointer self = this;
    if (_groups.empty())
        co_return;
    SimpleOptionListSheetOptions o;
    o.title = S::asset_group_select();
    // The default entry takes place 0, which shifts the groups by one: option 2 is _groups[1]. It
    // is preselected unless the current id matches a loaded group.
    o.options << S::budget_entry_type_default();
    o.selectedIndex = 0;
    for (int i = 0; i < int(_groups.size()); ++i) {
        o.options << _groups[i].name;
        if (!_groupId.isEmpty() && _groups[i].id == _groupId)
            o.selectedIndex = i + 1;
    }
    auto held = std::make_shared<QPointer<QWidget>>();
    o.onSelected = [self, held](int index, const QString &) {
        if (self) {
            // Undoes the shift from the list; option 0 stores an empty id, meaning no group.
            self->_groupId = index > 0 ? self->_groups[index - 1].id : QString();
            self->refreshValues();
        }
        if (*held)
            closeRouteOf(*held);
    };
    auto *sheet = new SimpleOptionListSheet(o);
    *held = sheet;
    // The sheet's own options: a panel of its own only where it paints one.
    OverlayOptions overlay
        = sheet->overlayOptions(window() ? window()->size() : size(), QStringLiteral("asset_group_options"));
    co_await showOverlay(this, OverlayKind::Sheet, sheet, overlay);
}

QCoro::Task<> SubmitAssetCommonWidget::chooseCurrency()
{
    QPointer self = this;
    // With multi-currency off, the tap leads to an explanation whose confirm button opens the
    // settings, and the currency is not touched.
    if (!UserApiConfigs::isMultiCurrencyOpen()) {
        DVDialogV2::TextOptions o;
        o.withCancel = true;
        o.confirmText = S::asset_currency_open_confirm();
        o.onConfirm = [self] {
            if (self)
                NamedRoutes::push(Routes::kSettings, {}, self);
        };
        const QString tips = S::asset_currency_guide_1() + QStringLiteral("\n") + S::asset_currency_guide_2()
            + QStringLiteral("\n") + S::asset_currency_guide_3() + QStringLiteral("\n")
            + S::asset_currency_change_alert();
        co_await DVDialogV2::show(
            this, DVDialogV2::text(tips, S::common_tips(), o), QStringLiteral("asset_currency_tips"));
        co_return;
    }
    if (isEdit()) {
        // The dialog reports only a confirmation, so the flag starts as false and any other way of
        // closing it ends here. A new account skips this question, since it has no earlier
        // currency.
        auto confirmed = std::make_shared<bool>(false);
        DVDialogV2::TextOptions o;
        o.withCancel = true;
        o.confirmText = S::asset_currency_change_confirm();
        o.onConfirm = [confirmed] { *confirmed = true; };
        co_await DVDialogV2::show(this,
            DVDialogV2::text(S::asset_currency_change_alert(), S::common_tips(), o),
            QStringLiteral("asset_currency_alert"));
        if (!self || !*confirmed)
            co_return;
    }
    const std::optional<Currency> picked
        = co_await SelectedCurrencyListSheet::pick(this, S::asset_currency_choose());
    if (self && picked)
        self->setCurrency(picked->symbol);
}

// Copies the fields into one plain value, with name and remark trimmed. The amount is not part of
// it; save() reads and converts it separately.
AssetFormInput SubmitAssetCommonWidget::input() const
{
    AssetFormInput in;
    in.name = _name->text().trimmed();
    in.remark = _remark->text().trimmed();
    in.type = _selectedType;
    in.bank = _bank;
    in.currency = _currency;
    in.multiCurrency = UserApiConfigs::isMultiCurrencyOpen();
    in.incount = _incount;
    in.groupId = _groupId;
    in.stateDate = _stateDate;
    in.stateIn = _stateIn;
    in.payDate = _payDate;
    in.creditLimit = _creditLimit;
    in.shareLimitAsset = _shareLimitAsset;
    return in;
}

void SubmitAssetCommonWidget::onSave()
{
    // A tap or Enter while a submission is running is dropped, so the same account is not posted
    // twice.
    if (_isSaving)
        return;
    fireAndForget(save(), "asset form save");
}

// Checks come first and in order: the name, then the amount, then the question about a changed
// balance. Each refusal returns before anything is sent.
QCoro::Task<> SubmitAssetCommonWidget::save()
{
    QPointer self = this;
    // The snapshot is taken before any dialog opens, so what is submitted is what was in the
    // fields when the user saved.
    const AssetFormInput in = input();
    if (const QString refusal = AssetFormRules::nameRefusal(in.name); !refusal.isEmpty()) {
        if (_nameRow)
            _nameRow->field()->setFocus();
        toast(refusal);
        co_return;
    }
    const double entered = DVMoneyFormatter::string2Double(_money->text().trimmed());
    // Turns the entered sum into the balance to store, taking the installment total into account
    // for credit cards. An empty result means the entered debt does not fit the plans, and the
    // save stops with a message.
    const std::optional<double> money = AssetFormRules::storedMoney(isCredit(), entered, _installTotal);
    if (!money) {
        toast(S::asset_total_debt_below_installments());
        co_return;
    }
    // The caller's record stays as it is: the form saves a copy.
    Asset record = _editAsset ? *_editAsset : Asset(SessionContext::instance().loginUserId());
    const double oldMoney = record.money;
    std::optional<AssetDiffParams> diff;
    if (_editAsset) {
        // Both sums include the installments, so they match what the debt field shows: with plans
        // of 300, going from a stored 500 to 600 compares 800 with 900. Equal totals skip the
        // question entirely.
        const double oldTotal = Decimal::add(_initMoney, _installTotal.value_or(0));
        const double newTotal = Decimal::add(*money, _installTotal.value_or(0));
        if (oldTotal != newTotal) {
            const Result<int> unsynced = co_await LocalRecords::unsyncedBillCount();
            if (!self)
                co_return;
            // Unknown counts as unsynced: the amount is not changed blind.
            if (!unsynced || unsynced.value() > 0) {
                DVDialogV2::TextOptions o;
                o.confirmText = S::common_ok();
                co_await DVDialogV2::show(this,
                    DVDialogV2::text(S::asset_submit_diff_has_unsync_data(), S::common_tips(), o),
                    QStringLiteral("asset_unsync_notice"));
                co_return;
            }
            // Two levels of optional carry two different answers: an empty outer one means the
            // user backed out and the save ends, while an empty inner one means go on without a
            // difference entry.
            const std::optional<std::optional<AssetDiffParams>> answer
                = co_await AssetDiffPage::ask(this, newTotal, oldTotal);
            if (!self || !answer)
                co_return;
            diff = *answer;
        }
    }
    record = AssetFormRules::apply(std::move(record), in, *money);
    // The log is built after apply(), so it carries the new name, and before the record is moved
    // into submit(). The old balance was set aside earlier because apply() replaces the record.
    UserLog log = UserLog::newAssetDiffLog(record.name, record.assetId, diff.has_value(), oldMoney, *money);
    co_await submit(std::move(record), std::move(diff), std::move(log));
}

QCoro::Task<> SubmitAssetCommonWidget::submit(Asset record, std::optional<AssetDiffParams> diff, UserLog log)
{
    QPointer self = this;
    // Set before the first co_await, so onSave() refuses further saves from here on.
    _isSaving = true;
    if (_save)
        _save->setProcessing(true);
    // The lambda refers to the parameters by reference and moves them out. They live in this
    // coroutine's frame, which lasts until the awaited call has finished.
    auto call = ServerUnreachableNotice::post(
        [&] { return _presenter->submit(std::move(record), std::move(diff), std::move(log)); });
    const Done done = co_await std::move(call);
    if (!self)
        co_return;
    // Remembered in the member so that a later rebuild() can show the notice again; the result of
    // each attempt replaces the previous one.
    _unreachableHost = unreachableServerOf(done);
    if (_unreachable)
        _unreachable->showFor(_unreachableHost);
    // A table failure comes only after the server took the account: the
    // write has said so and started a sync, and saving again would send a
    // second account, so the form closes as after a success.
    const bool accepted = done || (!done.cancelled() && done.failure().kind == Failure::Kind::Table);
    if (accepted) {
        // Other parts are told before the form closes. _isSaving stays true on this path, so a
        // late tap cannot start another save while the form goes away.
        eventBus().sendEvent(QStringLiteral("grace_period.refresh"));
        closeAssetForm(this);
        co_return;
    }
    // Reached when the account was not accepted: the form stays open with its contents, and the
    // button works again for another try.
    _isSaving = false;
    if (_save)
        _save->setProcessing(false);
}

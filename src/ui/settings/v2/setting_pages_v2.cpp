/*
 * Builds five settings pages (assets, bill keypad, bill management, currencies, quick functions)
 * and registers a route for each. A page's constructor connects whatever should refresh it and
 * ends with start(), while fill() turns the current switch values into cards of rows. Rows are
 * snapshots: a tap changes the stored setting, and the page is then rebuilt to show it, either by
 * the tap itself or by a change signal. What has to outlast a rebuild, such as the search text,
 * the loaded currencies and the unreachable host, is therefore kept in page members and not in
 * widgets. The currency page also runs coroutines, which check after a wait that the page still
 * exists before they touch it.
 */
#include "ui/settings/v2/setting_pages_v2.h"

#include "account/account_manager.h"
#include "asset/credit/grace_period_providers.h"
#include "common/deploy/deploy_settings.h"
#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "core/home_page/home_budget_providers.h"
#include "core/home_page/weekly_entry_stat_notifier.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "core/settings/user_switches.h"
#include "currency/base_currency_presenter.h"
#include "currency/currency_convertor.h"
#include "currency/currency_manage_presenter_impl.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/currency/choose_currency_list_sheet.h"
#include "ui/currency/currency_item_delegate.h"
#include "ui/currency/currency_list_model.h"
#include "ui/currency/currency_list_view.h"
#include "ui/currency/currency_manage_page.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/home/mobile/content_state.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/widget/dovane_dialog.h"
#include "ui/widget/option_row_styles.h"
#include "utils/money/dv_money_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {
using Row = SettingsRow;

// The value is fixed when the row is built. The tap handler has to change the setting and see to a
// rebuild, as nothing here flips the switch.
Row switchRow(
    const QString &id, const QString &title, const QString &hint, bool value, std::function<void()> onTap)
{
    Row r;
    r.id = id;
    r.title = title;
    r.subTitle = hint;
    r.switchValue = value;
    r.onTap = std::move(onTap);
    return r;
}

// Ties a row to one user switch: the position is read now, and the tap toggles the stored value.
// The page comes as a guarded pointer because the handler is kept in the row and runs later.
Row userSwitchRow(const QString &id, UserSwitch which, const QString &title, const QString &hint,
    QPointer<SettingsListPage> page)
{
    return switchRow(id, title, hint, UserSwitches::value(which), [which, page] {
        // The toggle runs first and whether or not the page exists. The guard is tested after it,
        // so a page that went away meanwhile is not rebuilt, and a toggle that returns false
        // leaves the row as it was.
        if (UserSwitches::toggle(which) && page)
            page->rebuild();
    });
}

Row arrowRow(const QString &id, const QString &title, std::function<void()> onTap,
    const QString &trailing = {}, bool enabled = true)
{
    Row r;
    r.id = id;
    r.title = title;
    r.trailingText = trailing;
    r.enabled = enabled;
    r.onTap = std::move(onTap);
    return r;
}

// Takes a watch on each provider and stores the handle in the caller's vector, so the watches last
// as long as that vector. The pointers are used without a null check.
void watch(SettingsListPage *page, std::vector<std::unique_ptr<SwitchProvider::Watch>> &watches,
    std::initializer_list<SwitchProvider *> providers)
{
    for (SwitchProvider *p : providers) {
        watches.push_back(p->watch());
        // With the page as context object, Qt drops the connection when the page is destroyed,
        // which is what makes capturing the raw pointer sound.
        QObject::connect(p, &SwitchProvider::changed, page, [page] { page->rebuild(); });
    }
}

// The keypad's chips: pills on the card colour that wrap, 10 apart.
class ChipsPreview : public QWidget {
public:
    explicit ChipsPreview(QStringList chips, QWidget *parent = nullptr)
        : QWidget(parent)
        , _chips(std::move(chips))
    {
        setObjectName(QStringLiteral("bill_keyboard_preview"));
        setAccessibleName(_chips.join(QStringLiteral("，")));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    // Measuring and painting share layoutChips(), so the height given to the layout fits the rows
    // that paintEvent() draws at the same width.
    int heightForWidth(int w) const override { return layoutChips(w).second; }
    QSize sizeHint() const override { return { 320, heightForWidth(320) }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        const QFont font = theme.font(TextRole::BodySmall);
        p.setFont(font);
        // Laid out again at the real width, which may differ from the 320 used for the size hint.
        // The boxes come in the order of _chips, so one index serves both lists.
        const auto [boxes, h] = layoutChips(width());
        Q_UNUSED(h);
        for (int i = 0; i < boxes.size(); ++i) {
            const QRectF box = boxes[i];
            p.setPen(Qt::NoPen);
            p.setBrush(theme.color(ColorRole::Card));
            p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
            if (_chips[i].isEmpty()) {
                // The icon is requested in device pixels and drawn in logical ones: at a ratio of
                // 2 a 36 by 36 image fills the 18 by 18 square, which keeps it sharp.
                const QImage flag
                    = IconPixmapCache::instance().icon(QStringLiteral("assets/icons/ic_bill_flag.svg"),
                        (QSizeF(18, 18) * devicePixelRatioF()).toSize(), theme.color(ColorRole::MainText));
                if (!flag.isNull())
                    p.drawImage(QRectF(box.center() - QPointF(9, 9), QSizeF(18, 18)), flag);
                continue;
            }
            p.setPen(theme.color(ColorRole::MainText));
            p.drawText(box, Qt::AlignCenter, _chips[i]);
        }
    }

private:
    // An empty text is the bill-mark icon.
    std::pair<QList<QRectF>, int> layoutChips(int width) const
    {
        // Must be the font that paintEvent() sets, or the measured widths would not fit the drawn
        // text.
        const QFontMetrics fm(currentTheme().font(TextRole::BodySmall));
        const double chipH = 30;
        double x = 0, y = 0;
        QList<QRectF> boxes;
        for (const QString &c : _chips) {
            // Text gets 28 extra, which centring splits into 14 on either side. The icon chip has
            // no text to measure and takes a fixed 42.
            const double w = c.isEmpty() ? 42 : fm.horizontalAdvance(c) + 28;
            // Wraps only when something already stands on the line, so a chip wider than the
            // widget does not leave an empty line above it. With width 320 and chips of 100, 120
            // and 110, the third would span 240 to 350, so it moves to x 0, y 40.
            if (x > 0 && x + w > width) {
                x = 0;
                y += chipH + 10;
            }
            boxes << QRectF(x, y, w, chipH);
            x += w + 10;
        }
        // y is the top of the last line, so two lines give 40 + 30 = 70. No chips give 0 rather
        // than the height of one empty line.
        return { boxes, boxes.isEmpty() ? 0 : int(y + chipH) };
    }

    QStringList _chips;
};

} // namespace

// Accounts.

AssetManageSettingPageV2::AssetManageSettingPageV2(QWidget *parent)
    : SettingsListPage(QStringLiteral("asset_manage_setting_page_v2"), parent)
{
    auto &p = HomeSwitchProviders::instance();
    watch(this, _watches, { &p.assetSwitchProvider, &p.balanceSheetSwitchProvider });
    // The grace period switch has a notifier of its own, so it is connected apart from the watched
    // providers.
    rebuildOn(&GracePeriodProviders::instance(), &GracePeriodProviders::switchChanged);
    // Called here and not from the base constructor, since virtual functions such as fill()
    // resolve to this class only once its own constructor is running.
    start();
}

QString AssetManageSettingPageV2::pageTitle() const
{
    return QStringLiteral("资产管理");
}

void AssetManageSettingPageV2::fill(QVBoxLayout *column)
{
    // Typed as the base page because that is what userSwitchRow() takes; rebuild() is all the rows
    // need from it.
    QPointer<SettingsListPage> self = this;
    QList<Row> rows { userSwitchRow(
        QStringLiteral("asset_switch"), UserSwitch::Asset, S::asset_title(), S::asset_switch_hint(), self) };
    // The other rows depend on the asset switch. With it off the card has one row, and the rebuild
    // after a toggle adds or drops the remaining three.
    if (UserSwitches::value(UserSwitch::Asset)) {
        rows << userSwitchRow(QStringLiteral("grace_period_switch"), UserSwitch::GracePeriod,
            S::grace_period(), S::grace_period_switch_hint(), self);
        rows << userSwitchRow(QStringLiteral("asset_record_switch"), UserSwitch::AssetRecord,
            S::balance_sheet() + QStringLiteral("&") + S::asset_line(), QString(), self);
        rows << userSwitchRow(
            QStringLiteral("debt_loan_switch"), UserSwitch::DebtLoan, S::debt_manage(), QString(), self);
    }
    column->addWidget(buildSettingsCard(rows, 8));
}

// Bill keypad.

BillKeyboardManageSettingPageV2::BillKeyboardManageSettingPageV2(QWidget *parent)
    : SettingsListPage(QStringLiteral("bill_keyboard_setting_page_v2"), parent)
{
    auto &p = HomeSwitchProviders::instance();
    // The five providers match the five switches read by previewChips(), so a change made
    // elsewhere renews the chips as well as the rows.
    watch(this, _watches,
        { &p.billTimeSwitchProvider, &p.baoxiaoSwitchProvider, &p.billImageSwitchProvider,
            &p.couponSwitchProvider, &p.billFlagSwitchProvider });
    start();
}

QString BillKeyboardManageSettingPageV2::pageTitle() const
{
    return S::bill_keyboard_manage();
}

// Lists a chip for each switch that is on, in the order of the rows in fill(). The time is a fixed
// sample, not the clock. The bill mark is passed as an empty string, which ChipsPreview draws as
// an icon, so no other chip may have an empty text.
QStringList BillKeyboardManageSettingPageV2::previewChips()
{
    QStringList chips;
    if (UserSwitches::value(UserSwitch::BillTime))
        chips << S::date_today() + QStringLiteral(" 16:46");
    if (UserSwitches::value(UserSwitch::Baoxiao))
        chips << S::baoxiao();
    if (UserSwitches::value(UserSwitch::BillImage))
        chips << S::bill_image_title();
    if (UserSwitches::value(UserSwitch::Coupon))
        chips << S::coupon();
    if (UserSwitches::value(UserSwitch::BillFlag))
        chips << QString(); // the bill-mark icon
    return chips;
}

void BillKeyboardManageSettingPageV2::fill(QVBoxLayout *column)
{
    const QStringList chips = previewChips();
    // With all five switches off there is nothing to preview, and the widget is left out instead
    // of being added with a height of 0.
    if (!chips.isEmpty())
        column->addWidget(new ChipsPreview(chips));
    QPointer<SettingsListPage> self = this;
    column->addWidget(
        buildSettingsCard({ userSwitchRow(QStringLiteral("keyboard_bill_time"), UserSwitch::BillTime,
                                S::bill_time(), S::bill_time_switch_hint(), self),
                              userSwitchRow(QStringLiteral("keyboard_baoxiao"), UserSwitch::Baoxiao,
                                  S::baoxiao(), S::baoxiao_switch_hint(), self),
                              userSwitchRow(QStringLiteral("keyboard_bill_image"), UserSwitch::BillImage,
                                  S::bill_image_title(), S::bill_image_hint(), self),
                              userSwitchRow(QStringLiteral("keyboard_coupon"), UserSwitch::Coupon,
                                  S::coupon(), S::coupon_hint_settings(), self),
                              userSwitchRow(QStringLiteral("keyboard_bill_flag"), UserSwitch::BillFlag,
                                  S::bill_flag_title(), S::bill_flag_hint(), self) },
            8));
}

// Bill management.

BillManageSettingPageV2::BillManageSettingPageV2(QWidget *parent)
    : SettingsListPage(QStringLiteral("bill_manage_setting_page_v2"), parent)
{
    start();
}

QString BillManageSettingPageV2::pageTitle() const
{
    return S::bill_manage_title();
}

// Being signed out affects the rows in three ways: import stays enabled and checks the login when
// tapped, export is shown disabled, and clearing is left out.
void BillManageSettingPageV2::fill(QVBoxLayout *column)
{
    QPointer<SettingsListPage> self = this;
    const bool signedIn = SessionContext::instance().signedIn();
    // Makes a tap handler for a route. The inner lambda copies the guard and the route, as it
    // outlives this function.
    const auto push = [self](RouteName route) {
        return [self, route] {
            if (self)
                NamedRoutes::push(route, {}, self);
        };
    };
    QList<Row> rows { arrowRow(QStringLiteral("bill_manage_import"), S::import_title(),
                          [self] {
                              // The guard comes first, so nothing is asked once the page is gone.
                              // The import page opens only if checkLogin() returns true.
                              if (self && AccountManager::instance().checkLogin(S::import_not_login_tips()))
                                  NamedRoutes::push(Routes::kImport, {}, self);
                          }),
        arrowRow(
            QStringLiteral("bill_manage_export"), S::export_title(), push(Routes::kExport), {}, signedIn) };
    if (signedIn)
        rows << arrowRow(
            QStringLiteral("bill_manage_clear"), S::book_clear_title(), push(Routes::kClearBook));
    column->addWidget(buildSettingsCard(rows, 8));
}

// Currencies.

namespace {

// The card behind the currency list: its header's top corners and its last
// row's bottom corners are rounded; the rows keep clear of the bottom ones.
class CurrencyListCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().color(ColorRole::CardBgV2));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// The search pill: the search icon in the hint colour before a borderless field.
class CurrencySearchPill : public QWidget {
public:
    explicit CurrencySearchPill(QWidget *parent)
        : QWidget(parent)
    {
        // The fixed size matters to buildCurrencyList(), which places the text field by hand from
        // this width and height.
        setFixedSize(130, 34);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        p.setPen(Qt::NoPen);
        p.setBrush(theme.color(ColorRole::SubtleBgV2));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        const QImage icon = IconPixmapCache::instance().icon(QStringLiteral("assets/nav/search.svg"),
            (QSizeF(20, 20) * devicePixelRatioF()).toSize(), theme.color(ColorRole::Hint));
        // The icon covers x 10 to 30, and the field put on top of the pill starts at 34, so text
        // does not run over it.
        if (!icon.isNull())
            p.drawImage(QRectF(10, (height() - 20) / 2.0, 20, 20), icon);
    }
};

// A currency row: the flag (or its stand-in box), name over code and sign,
// the rate to six decimals over its unit, and the selection switch.
class CurrencyRowDelegateV2 : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The single source of the row look: paint(), sizeHint() and the list's fixed height all use
    // it, so they agree on the row height. It is built from the current theme on each call, so a
    // theme change needs no cache to be cleared.
    static CurrencyRowStyle style()
    {
        const AppTheme &theme = currentTheme();
        CurrencyRowStyle s = currencyRowStyle(theme);
        s.logo = QSize(42, 28);
        s.logoRadius = 6;
        s.logoAlways = true;
        QColor box = theme.color(ColorRole::Divider);
        // Scales the divider's own alpha instead of replacing it: an opaque colour ends at 0.2,
        // one at 0.5 ends at 0.1.
        box.setAlphaF(box.alphaF() * 0.2);
        s.logoBackground = box;
        s.background = theme.color(ColorRole::CardBgV2);
        s.price.weight = 600;
        return s;
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return { option.rect.width(), style().height };
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const CurrencyRowData row = index.data(CurrencyListModel::RowRole).value<CurrencyRowData>();
        // Keyboard focus and selection are drawn alike.
        const bool focused = option.state & (QStyle::State_HasFocus | QStyle::State_Selected);
        // The view uses the same painter for other rows, so the changes made here are undone
        // afterwards.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        paintCurrencyRow(*painter, option.rect, row, style(), focused);
        painter->restore();
    }
};

} // namespace

MultiCurrencySettingPageV2::MultiCurrencySettingPageV2(QWidget *parent)
    : SettingsListPage(QStringLiteral("multi_currency_setting_page_v2"), parent)
    , _presenter(new CurrencyManagePresenterImpl(this, this))
    , _basePresenter(new BaseCurrencyPresenter(this))
    , _model(new CurrencyListModel(CurrencyListModel::Kind::Manage, this))
{
    // Only the switch changes what this page holds; the rows follow the
    // base currency through the model.
    connect(&SessionContext::instance(), &SessionContext::switchesChanged, this, [this] {
        // _shownOn is the state fill() last built for. Comparing with it skips changes of other
        // switches, which would otherwise replace the search field while someone types in it.
        if (UserSwitches::value(UserSwitch::MultiCurrency) != _shownOn)
            rebuild();
    });
    // Two things depend on the base currency: the code shown in its row, which the rebuild renews,
    // and the rates, which are worked out again in the background.
    connect(&SessionContext::instance(), &SessionContext::baseCurrencyChanged, this, [this] {
        rebuild();
        fireAndForget(rebuildPrices(), "MultiCurrencySettingPageV2.rebuildPrices");
    });
    start();
}

MultiCurrencySettingPageV2::~MultiCurrencySettingPageV2() = default;

QString MultiCurrencySettingPageV2::pageTitle() const
{
    return S::multiple_currency_title();
}

void MultiCurrencySettingPageV2::showEvent(QShowEvent *e)
{
    SettingsListPage::showEvent(e);
    // A page can be shown many times, for instance after it was hidden, but the list is loaded
    // from here only once.
    if (_started)
        return;
    _started = true;
    // After the first frame, while the page is still there.
    QPointer self = this;
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        const bool force = !self->_firstLoad;
        self->_firstLoad = false;
        fireAndForget(self->_presenter->startRefresh(force), "MultiCurrencySettingPageV2.firstLoad");
    });
}

// No value leaves the rows as they are, while an empty list is a value and does replace them. The
// second argument is not used.
void MultiCurrencySettingPageV2::onGetCurrencyList(std::optional<std::vector<Currency>> list, bool)
{
    if (list)
        fireAndForget(applyList(std::move(*list)), "MultiCurrencySettingPageV2.applyList");
}

// Works out the rates for a new list and then shows both together. The list is taken by value so
// that it stays alive in the coroutine while it waits.
QCoro::Task<> MultiCurrencySettingPageV2::applyList(std::vector<Currency> list)
{
    QPointer self = this;
    // Marks this run as the latest. If one list takes serial 4 and another takes 5 while the first
    // still waits, the first finds 4 != 5 on resuming and gives up, so a slow older answer cannot
    // overwrite a newer one.
    const quint64 serial = ++_serial;
    auto prices = CurrencyConvertor::priceMapOf(list);
    CurrencyPriceMap map = co_await std::move(prices);
    // The pointer must be tested first, since _serial is a member of the page.
    if (!self || serial != _serial)
        co_return;
    // Copied here because the same list is moved into the model below. _all remains the full list
    // when the model shows search results.
    _all = list;
    _model->setPriceMap(std::move(map));
    // A list arriving during a search still takes the place of its result.
    _model->setRows(std::move(list));
}

// Replaces only the price map, worked out from the full list, so the rows on screen, perhaps a
// search result, stay in place. It draws its serial from the counter applyList() uses, so older
// prices do not land on newer ones.
QCoro::Task<> MultiCurrencySettingPageV2::rebuildPrices()
{
    QPointer self = this;
    const quint64 serial = ++_serial;
    auto prices = CurrencyConvertor::priceMapOf(_all);
    CurrencyPriceMap map = co_await std::move(prices);
    if (self && serial == _serial)
        _model->setPriceMap(std::move(map));
}

// Changes the model but not _all, which doSearch() still needs as the full list.
void MultiCurrencySettingPageV2::onSearch(std::vector<Currency> list)
{
    _model->setRows(std::move(list));
}

void MultiCurrencySettingPageV2::doSearch(const QString &text)
{
    // Remembered because fill() creates a new search field on a rebuild, and buildCurrencyList()
    // puts this text back into it.
    _search = text;
    CurrencyManagePage::searchOrShowAll(_presenter, _model, _all, text, "MultiCurrencySettingPageV2.search");
}

// The row counts within what the model shows now, which during a search is not the position in
// _all.
void MultiCurrencySettingPageV2::toggleSelected(int row)
{
    CurrencyManagePage::toggleChosen(_presenter, _model, _all, row, "MultiCurrencySettingPageV2.setSelect");
}

void MultiCurrencySettingPageV2::toggleMultiCurrency()
{
    // Refused while signed out; stores, sends and announces otherwise.
    if (UserSwitches::toggle(UserSwitch::MultiCurrency))
        rebuild();
}

QCoro::Task<> MultiCurrencySettingPageV2::chooseBase()
{
    QPointer self = this;
    auto sheet = ChooseCurrencyListSheet::pick(this, S::currency_base_choose());
    const std::optional<Currency> picked = co_await std::move(sheet);
    // Ends quietly when nothing was picked or the page went away while the sheet was open.
    if (!self || !picked)
        co_return;
    auto change = switchBase(picked->symbol);
    co_await std::move(change);
}

// Changes the base currency in steps: skip if it is already current, ask, show a loading dialog,
// send the change, close the dialog, report an unreachable server. The code is taken by value so
// that it survives the waits.
QCoro::Task<> MultiCurrencySettingPageV2::switchBase(QString code)
{
    if (BaseCurrencyPresenter::isCurrent(code))
        co_return;
    QPointer self = this;
    // Set only by the confirm button, so cancelling or dismissing the dialog leaves it false. It
    // is shared because the dialog's callback holds it as well as this coroutine.
    auto confirmed = std::make_shared<bool>(false);
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    o.confirmText = S::currency_base_change_confirm();
    o.onConfirm = [confirmed] { *confirmed = true; };
    auto *dialog = DVDialogV2::text(S::currency_base_change_tips(), S::common_tips(), o);
    dialog->setObjectName(QStringLiteral("base_currency_change_dialog"));
    auto asked = DVDialogV2::show(this, dialog, QStringLiteral("base_currency_change_dialog"));
    co_await std::move(asked);
    if (!self || !*confirmed)
        co_return;
    // A loading dialog closed by hand is remembered, so the answer never
    // closes another route in its place.
    auto open = std::make_shared<bool>(true);
    // Looked up before the wait, because the page may be gone afterwards and could no longer lead
    // to its navigator.
    QPointer<Navigator> nav = Navigator::of(this);
    QPointer<Route> loading = showLoadingDialog(this, [open] { *open = false; });
    auto change = ServerUnreachableNotice::post([&] { return _basePresenter->changeTo(code); });
    const Done done = co_await std::move(change);
    // Comes before the page check on purpose: the loading dialog has to close even if the page was
    // destroyed during the request.
    if (*open && loading && nav)
        nav->removeRoute(loading);
    if (!self)
        co_return;
    // Kept in a member because a rebuild creates a new notice, and fill() shows it again from this
    // value.
    _unreachableHost = unreachableServerOf(done);
    if (_unreachable)
        _unreachable->showFor(_unreachableHost);
}

// Creates the card anew on each call, but around the page's lasting _model, so loaded rows and
// search results carry over a rebuild.
QWidget *MultiCurrencySettingPageV2::buildCurrencyList()
{
    auto *card = new CurrencyListCard;
    card->setObjectName(QStringLiteral("multi_currency_list_card"));
    auto *column = new QVBoxLayout(card);
    // The bottom margin equals the corner radius of 8 in CurrencyListCard, so the rows' square
    // backgrounds do not cover the rounded corners.
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);

    auto *header = new QWidget(card);
    header->setObjectName(QStringLiteral("multi_currency_list_header"));
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(16, 12, 16, 12);
    line->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(themedLabel(
        S::currency_list(), textStyleOf(TextRole::BodyMedium), roleColor(ColorRole::PrimaryTextV2), header));
    QLabel *hint = themedLabel(S::currency_list_switch_hint(), textStyleOf(TextRole::BodySmall),
        roleColor(ColorRole::TertiaryTextV2), header);
    hint->setWordWrap(true);
    texts->addWidget(hint);
    line->addLayout(texts, 1);
    auto *pill = new CurrencySearchPill(header);
    auto *field = new QLineEdit(pill);
    field->setObjectName(QStringLiteral("multi_currency_search"));
    field->setAccessibleName(S::currency_search_hint());
    field->setPlaceholderText(S::currency_search_hint());
    field->setFrame(false);
    field->setFont(textStyleOf(TextRole::BodySmall).font());
    bindThemePalette(field,
        { { QPalette::Base, roleColor(ColorRole::SubtleBgV2) },
            { QPalette::Text, roleColor(ColorRole::PrimaryTextV2) },
            { QPalette::PlaceholderText, roleColor(ColorRole::Hint) } });
    // The pill has no layout, so the field is placed by hand: 130 - 44 = 86 wide from x 34, which
    // leaves 10 free on the right, and 34 - 4 = 30 high.
    field->setGeometry(34, 2, pill->width() - 44, pill->height() - 4);
    // Set before textChanged is connected, so restoring the text does not start a search.
    field->setText(_search);
    QPointer self = this;
    connect(field, &QLineEdit::textChanged, this, [self](const QString &text) {
        if (self)
            self->doSearch(text);
    });
    line->addWidget(pill, 0, Qt::AlignVCenter);
    column->addWidget(header);

    auto *list = new CurrencyListView(_model, QStringLiteral("multi_currency_list"), card);
    list->setItemDelegate(new CurrencyRowDelegateV2(list));
    // The page scrolls as one: the list is as tall as its rows.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the list exactly as high as its rows: three rows give three row heights, none gives 0.
    // Without this, rows could be cut off, as the list's own scroll bar is turned off.
    const auto fit = [list, model = _model] {
        list->setFixedHeight(model->rowCount() * CurrencyRowDelegateV2::style().height);
    };
    // Needed once by hand, since after a rebuild the model may already hold rows and need not
    // reset again.
    fit();
    // The list is the context object: the model outlives the lists made by earlier builds, and
    // their connections must go with them.
    connect(_model, &QAbstractItemModel::modelReset, list, fit);
    connect(list, &CurrencyListView::chosen, this, [self](int row) {
        if (self)
            self->toggleSelected(row);
    });
    column->addWidget(list);
    return card;
}

void MultiCurrencySettingPageV2::fill(QVBoxLayout *column)
{
    QPointer self = this;
    // Read once, so the switch row, the list below and the comparison in the constructor all go by
    // the same value.
    _shownOn = UserSwitches::value(UserSwitch::MultiCurrency);
    Row base = arrowRow(QStringLiteral("multi_currency_base"), S::currency_base(), [self] {
        if (self)
            fireAndForget(self->chooseBase(), "MultiCurrencySettingPageV2.chooseBase");
    });
    base.subTitle = S::currency_base_hint();
    QLabel *code = themedLabel(SessionContext::instance().baseCurrency(), textStyleOf(TextRole::BodyMedium),
        roleColor(ColorRole::SecondaryTextV2));
    code->setObjectName(QStringLiteral("multi_currency_base_value"));
    base.trailingExtra = code;
    Row toggle = switchRow(QStringLiteral("multi_currency_switch"), S::multiple_currency_title(),
        S::currency_switch_hint(), _shownOn, [self] {
            if (self)
                self->toggleMultiCurrency();
        });
    column->addWidget(buildSettingsCard({ toggle, base }, 8));
    _unreachable = new ServerUnreachableNotice(nullptr, ServerUnreachableNotice::Kind::Write);
    column->addWidget(_unreachable);
    _unreachable->showFor(_unreachableHost);

    auto *guide = new DVTappable;
    guide->setSemantics(QStringLiteral("multi_currency_base_guide"), S::currency_base_guide());
    auto *guideLine = new QVBoxLayout(guide);
    guideLine->setContentsMargins(4, 0, 4, 0);
    guideLine->addWidget(themedLabel(S::currency_base_guide(), textStyleOf(TextRole::BodySmall),
        roleColor(ColorRole::SecondaryTextV2), guide));
    // Captures nothing, as the link does not depend on the page. The site part comes from the
    // deploy settings and only the page name is fixed here.
    guide->setOnTap([] {
        openSettingsLink(DeploySettings::value(QStringLiteral("help_site_url"))
                + QStringLiteral("/multiple_currency.html"),
            S::multiple_currency_title());
    });
    column->addWidget(guide, 0, Qt::AlignLeft);
    // Only the display depends on the switch. The load in showEvent() runs regardless, so the
    // model may already have rows when the list is first built.
    if (_shownOn)
        column->addWidget(buildCurrencyList());
    column->addSpacing(24);
}

// Quick functions.

QuickFunctionManageSettingPageV2::QuickFunctionManageSettingPageV2(bool fromPushedMinePage, QWidget *parent)
    : SettingsListPage(QStringLiteral("quick_function_setting_page_v2"), parent)
    , _fromPushedMinePage(fromPushedMinePage)
{
    // The values shown here can also change outside this page. The budget entry, the weekly entry
    // and the bottom navigation have notifiers of their own, so they are connected besides the
    // general switch signal.
    rebuildOn(&homeBudgetEnableProvider(), &HomeBudgetEnableProvider::changed);
    rebuildOn(&weeklyEntryParamProvider(), &WeeklyEntryStatNotifier::paramsChanged);
    rebuildOn(&HomeSwitchProviders::instance().minimalBottomNavigationProvider, &SwitchProvider::changed);
    rebuildOn(&SessionContext::instance(), &SessionContext::switchesChanged);
    start();
}

QString QuickFunctionManageSettingPageV2::pageTitle() const
{
    return S::quick_function_manage_title();
}

// Flips the minimal bottom bar and puts the navigation in order for the new state: turning it on
// sends home to its first page, turning it off may remove the pushed mine page under this one.
void QuickFunctionManageSettingPageV2::toggleMinimalNavigation()
{
    SwitchProvider &nav = HomeSwitchProviders::instance().minimalBottomNavigationProvider;
    const bool on = !nav.value();
    // The provider updates what is on screen now, and the stored value keeps the choice for later.
    nav.set(on);
    KV::saveUserBool(QStringLiteral("home_minimal_bottom_navigation"), on);
    if (on) {
        // The statistics and mine entries leave the bottom bar.
        if (ContentState *home = homeV2MobileKey())
            home->setCurrentPage(0);
        return;
    }
    // Goes on only if this page was opened from a pushed mine page that has not been dealt with
    // yet.
    if (!_fromPushedMinePage || _removedMinePage)
        return;
    // The pushed mine page below has a tab again.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    const QList<Route *> &routes = navigator->routes();
    // Looks from the top for the route holding this page and removes the one below it. With home,
    // mine, settings the match is at i = 2 and mine, at 1, goes. With home, settings the route
    // below is 0, the root, which stays.
    for (qsizetype i = routes.size() - 1; i > 0; --i) {
        if (routes[i]->isAncestorOf(this)) {
            if (i - 1 > 0)
                navigator->removeRoute(routes[i - 1]);
            // Set even if nothing was removed. Without it, switching on and off again would take
            // away the next route below, which is not the mine page.
            _removedMinePage = true;
            // Leaves at once, because the removal changes the list that is being walked.
            return;
        }
    }
}

void QuickFunctionManageSettingPageV2::showMoneyColorSheet()
{
    QPointer self = this;
    const bool red = UserApiConfigs::getMoneyColorFlag();
    // The coroutine lambda captures nothing and takes the page and the flag as parameters.
    // Parameters are copied into the coroutine's frame, whereas captures would vanish with the
    // temporary lambda at the first wait.
    fireAndForget(
        [](QPointer<QuickFunctionManageSettingPageV2> page, bool current) -> QCoro::Task<> {
            SheetV2Options o;
            o.routeName = QStringLiteral("money_color_sheet");
            const QVariant picked = co_await showSheetV2(
                page,
                [current]() -> QWidget * {
                    auto *content = new QWidget;
                    auto *column = new QVBoxLayout(content);
                    column->setContentsMargins(12, 0, 12, 12);
                    QList<Row> rows;
                    for (const bool option : { true, false }) {
                        Row r;
                        r.id = option ? QStringLiteral("money_color_red")
                                      : QStringLiteral("money_color_green");
                        r.title = option ? S::money_color_red_spend() : S::money_color_green_spend();
                        r.chevron = false;
                        // Only the colour in use gets the check mark, and the chevron is off for
                        // both, as a tap here chooses instead of opening a page.
                        if (option == current)
                            r.trailingExtra = new SettingsItemIcon(QStringLiteral("check"), false, 18);
                        r.onTap = [content, option] {
                            // Closes the sheet with the choice as its result, which is what the
                            // co_await above receives.
                            if (Navigator *nav = Navigator::of(content); nav && nav->canPop())
                                nav->pop(option);
                        };
                        rows << r;
                    }
                    column->addWidget(buildSettingsCard(rows, 8, content));
                    DVBottomSheetV2::Options sheet;
                    sheet.title = S::money_color_title();
                    sheet.child = content;
                    return new DVBottomSheetV2(sheet);
                },
                o);
            // Tests for validity and not for true, because false is a real answer: it stands for
            // green.
            if (!picked.isValid())
                co_return;
            // The choice is stored even if the page has gone in the meantime; only the rebuild
            // needs it.
            if (UserSwitches::setMoneyColor(picked.toBool()) && page)
                page->rebuild();
        }(self, red),
        "money colour sheet");
}

void QuickFunctionManageSettingPageV2::fill(QVBoxLayout *column)
{
    QPointer<SettingsListPage> self = this;
    // A second guard with the page's own type, for the methods that SettingsListPage does not
    // have.
    QPointer<QuickFunctionManageSettingPageV2> page = this;
    const bool signedIn = SessionContext::instance().signedIn();
    // The sample amount in the thousands hint is formatted during the build, so a rebuild writes
    // it afresh.
    QList<Row> first {
        userSwitchRow(QStringLiteral("quick_open_switch"), UserSwitch::QuickOpen, S::quick_open_title(),
            S::quick_open_hint(), self),
        userSwitchRow(QStringLiteral("thousands_switch"), UserSwitch::Thousands, S::thousands_switch(),
            S::thousands_switch_hint() + u' ' + DVMoneyFormatter::format(123456.78, false, true), self),
    };
    // Left out while signed out, like the statistics row in the second card.
    if (signedIn)
        first << userSwitchRow(QStringLiteral("expand_sub_switch"), UserSwitch::ExpandSubList,
            S::settings_expand_sub_list(), S::settings_expand_sub_list_hint(), self);
    first << arrowRow(
        QStringLiteral("money_color_row"), S::money_color_title(),
        [page] {
            if (page)
                page->showMoneyColorSheet();
        },
        UserApiConfigs::getMoneyColorFlag() ? S::money_color_red_spend() : S::money_color_green_spend());
    first << arrowRow(QStringLiteral("bill_show_row"), S::bill_show_effect_title(), [self] {
        if (self)
            NamedRoutes::push(Routes::kBillShowSetting, {}, self);
    });
    column->addWidget(buildSettingsCard(first, 8));

    QList<Row> second {
        switchRow(QStringLiteral("budget_entry_switch"), S::main_budget_entry(), QString(),
            UserSwitches::budgetEntryOn(),
            [self] {
                if (UserSwitches::toggleBudgetEntry() && self)
                    self->rebuild();
            }),
        switchRow(QStringLiteral("weekly_entry_switch"), S::weekly_stat_title_setting(), QString(),
            UserSwitches::weeklyEntryOn(),
            [self] {
                // The result is not looked at here, unlike the budget row above: the page is
                // rebuilt in either case.
                UserSwitches::toggleWeeklyEntry();
                if (self)
                    self->rebuild();
            }),
    };
    if (signedIn)
        second << userSwitchRow(QStringLiteral("stat_mom_switch"), UserSwitch::StatShowMoM,
            S::stat_show_mom(), S::stat_show_mom_hint(), self);
    // The tap does not rebuild by itself; the page is connected to this provider's change signal
    // in the constructor.
    second << switchRow(QStringLiteral("minimal_navigation_switch"), S::minimal_bottom_navigation_title(),
        S::minimal_bottom_navigation_hint(),
        HomeSwitchProviders::instance().minimalBottomNavigationProvider.value(), [page] {
            if (page)
                page->toggleMinimalNavigation();
        });
    column->addWidget(buildSettingsCard(second, 8));
}

// Registers factories, not pages: a page is created when its route is asked for. This has to run
// before anything pushes one of these routes.
void registerSettingPagesV2()
{
    NamedRoutes::define(Routes::kAssetManageSettingV2, [](const QVariantMap &) {
        return pageRoute(Routes::kAssetManageSettingV2, new AssetManageSettingPageV2());
    });
    NamedRoutes::define(Routes::kBillKeyboardManageSettingV2, [](const QVariantMap &) {
        return pageRoute(Routes::kBillKeyboardManageSettingV2, new BillKeyboardManageSettingPageV2());
    });
    NamedRoutes::define(Routes::kBillManageSettingV2, [](const QVariantMap &) {
        return pageRoute(Routes::kBillManageSettingV2, new BillManageSettingPageV2());
    });
    NamedRoutes::define(Routes::kMultiCurrencySettingV2, [](const QVariantMap &) {
        return pageRoute(Routes::kMultiCurrencySettingV2, new MultiCurrencySettingPageV2());
    });
    // The mine page passes "showBack" when it was pushed as a page of its own.
    NamedRoutes::define(Routes::kQuickFunctionManageSettingV2, [](const QVariantMap &args) {
        // Without "showBack" the value is an invalid QVariant, which reads as false, so the page
        // then leaves the routes below it alone.
        return pageRoute(Routes::kQuickFunctionManageSettingV2,
            new QuickFunctionManageSettingPageV2(args.value(QStringLiteral("showBack")).toBool()));
    });
}

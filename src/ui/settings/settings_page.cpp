/*
 * Shows the settings list and, in a wide window, a second pane with the page an entry chose. The
 * list keeps no copy of the settings: a switch tap, a provider signal or an event bus message asks
 * for a rebuild, and fill() reads the switches, session and theme again to make the cards. Tapping
 * an entry that leads to a page either hands an index string to SettingsPage::setIndex(), which
 * builds the pane, or pushes a route. SettingsPage follows its window's width and tells the list
 * which of the two to use. Row handlers that use the list hold it through a QPointer, because they
 * can run after it is gone.
 */
#include "ui/settings/settings_page.h"

#include "account/account_manager.h"
#include "asset/credit/grace_period_providers.h"
#include "book/book_manager.h"
#include "common/deploy/deploy_settings.h"
#include "core/async/fire_and_forget.h"
#include "core/auth/local_auth_kit.h"
#include "core/config/api_configs.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "core/home_page/home_budget_providers.h"
#include "core/home_page/weekly_entry_stat_notifier.h"
#include "core/l10n/language_manager.h"
#include "core/l10n/language_provider.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "core/session/session_context.h"
#include "core/settings/user_switches.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/dv_tappable.h"
#include "ui/currency/base_currency_widget.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/settings/app_appearance.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/dialog/simpledialog/simple_dialog_widget.h"
#include "ui/widget/option_row_styles.h"
#include "utils/device_utils.h"
#include "utils/logger/logger.h"
#include "utils/money/dv_money_formatter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
using Row = SettingsRow;

// Makes a row whose switch shows the stored value at build time. The tap toggles the stored switch
// first and tests the page second, so the setting changes even if the page has gone. The row is
// redrawn only when toggle() returns true, since switchValue is a snapshot that a tap does not
// alter.
Row switchRow(const QString &id, UserSwitch which, const QString &icon, const QString &title,
    const QString &hint, QPointer<SettingsPageContent> page)
{
    Row r;
    r.id = id;
    r.icon = icon;
    r.title = title;
    r.subTitle = hint;
    r.switchValue = UserSwitches::value(which);
    r.onTap = [which, page] {
        if (UserSwitches::toggle(which) && page)
            page->rebuild();
    };
    return r;
}

// Makes a row without a switch. The trailing text is fixed when the row is built, so a row that
// shows a current choice there needs a rebuild once that choice changes.
Row entryRow(const QString &id, const QString &icon, const QString &title, std::function<void()> onTap,
    const QString &trailing = {})
{
    Row r;
    r.id = id;
    r.icon = icon;
    r.title = title;
    r.trailingText = trailing;
    r.onTap = std::move(onTap);
    return r;
}

// The app lock's mode as small icons in the hint colour.
QWidget *lockModeIcons(int mode)
{
    auto *box = new QWidget;
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    // Mode 1 gives the fingerprint icon, 2 the password icon and 3 both, fingerprint first. Any
    // other mode fits neither test and leaves an empty box.
    if (mode == 1 || mode == 3)
        line->addWidget(new SettingsItemIcon(QStringLiteral("security_fingerprint"), false, 16));
    if (mode == 2 || mode == 3)
        line->addWidget(new SettingsItemIcon(QStringLiteral("security_password"), false, 16));
    // The mode goes into the object name, so mode 3 can be found as settings_lock_mode_3.
    box->setObjectName(QStringLiteral("settings_lock_mode_%1").arg(mode));
    return box;
}

// Builds a small wrapped line of hint text. The parent may be null when the caller adds the label
// to a layout that is already installed on a widget, as Qt then sets the parent itself.
QWidget *centredNote(const QString &text, const QString &id, QWidget *parent)
{
    auto *label = themedLabel(text, textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint), parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setObjectName(id);
    return label;
}

} // namespace

SettingsPageContent::SettingsPageContent(bool isPC, std::function<void(QString)> setIndex, QWidget *parent)
    : SettingsListPage(QStringLiteral("settings_page_content"), parent)
    , _isPC(isPC)
    , _setIndex(std::move(setIndex))
{
    // The sources are connected before the list is loaded. A change that arrives in the meantime
    // does no harm, because fill() adds nothing until _loaded is set.
    watchSources();
    start();
    // The long list is not built in the first frame.
    QPointer self = this;
    // The timer has this object as its context, so it is dropped if the page is destroyed first.
    // LocalAuthKit::init() has to come before the rebuild, as fill() asks LocalAuthKit for the
    // lock mode, and _loaded has to be set before it too, or the rebuild would leave the column
    // empty.
    QTimer::singleShot(kStartDelayMs, this, [self] {
        if (!self)
            return;
        LocalAuthKit::init();
        self->_loaded = true;
        self->rebuild();
    });
}

// Connects the things fill() reads to a rebuild. A new row that shows state which can change
// outside this page needs its source added here or in initEventBus(), otherwise it keeps the old
// value until something else rebuilds the list.
void SettingsPageContent::watchSources()
{
    auto &p = HomeSwitchProviders::instance();
    for (SwitchProvider *provider : { &p.assetSwitchProvider, &p.balanceSheetSwitchProvider,
             &p.baoxiaoSwitchProvider, &p.billTagSwitchProvider, &p.couponSwitchProvider,
             &p.billImageSwitchProvider, &p.billFlagSwitchProvider, &p.billTimeSwitchProvider }) {
        // The handle that watch() returns is kept in _watches, so it lives as long as the page and
        // is released with it.
        _watches.push_back(provider->watch());
        rebuildOn(provider, &SwitchProvider::changed);
    }
    rebuildOn(&GracePeriodProviders::instance(), &GracePeriodProviders::switchChanged);
    rebuildOn(&SessionContext::instance(), &SessionContext::switchesChanged);
    // The base currency is the trailing text of the currency management row.
    rebuildOn(&SessionContext::instance(), &SessionContext::baseCurrencyChanged);
    rebuildOn(&SessionContext::instance(), &SessionContext::currentBookChanged);
    rebuildOn(&homeBudgetEnableProvider(), &HomeBudgetEnableProvider::changed);
    rebuildOn(&weeklyEntryParamProvider(), &WeeklyEntryStatNotifier::paramsChanged);
    // The theme row shows the name of the current theme, which is looked up again from the theme
    // id.
    rebuildOn(&ThemeState::instance(), &ThemeState::themeIdChanged);
}

EventMap SettingsPageContent::initEventBus()
{
    // The payloads are ignored, because the rebuild reads the account and colour state from their
    // owners. The colour event matters to the row that names the current money colours.
    return { { QStringLiteral("account.change"), [this](const QVariant &) { rebuild(); } },
        { QStringLiteral("money_color_switch"), [this](const QVariant &) { rebuild(); } } };
}

QString SettingsPageContent::pageTitle() const
{
    return S::title_settings_about();
}

void SettingsPageContent::setPC(bool isPC)
{
    // SettingsPage calls this on every resize and show, so an unchanged layout must return early
    // or dragging the window edge would rebuild the whole list at each step.
    if (_isPC == isPC)
        return;
    _isPC = isPC;
    rebuild();
}

void SettingsPageContent::openEntry(const QString &index, RouteName route, const QVariantMap &args)
{
    // The pane is used only when the layout is desktop, the entry has an index and a callback was
    // given; failing any one of these, the route is pushed. The pane path passes on the index
    // alone and drops args, so an entry that needs arguments must also have them set in
    // SettingsPage::setIndex(), as category does.
    if (_isPC && !index.isEmpty() && _setIndex) {
        _setIndex(index);
        return;
    }
    NamedRoutes::push(route, args, this);
}

QString SettingsPageContent::deviceText(QWidget *window)
{
    // A window without a screen falls back to the primary one. With no screen at all the result is
    // an empty string.
    const QScreen *screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QString();
    // This is the size of the whole screen in device independent pixels, not of the window.
    // Multiplying by the ratio gives the physical size: 1536x864 at 1.25 reads "logic=1536x864
    // pixel=1920x1080". The casts cut off fractions, so 1707 at 1.5 gives 2560 and not 2560.5.
    const QSizeF logical = screen->size();
    const double ratio = screen->devicePixelRatio();
    return QStringLiteral("logic=%1x%2 pixel=%3x%4")
        .arg(qint64(logical.width()))
        .arg(qint64(logical.height()))
        .arg(qint64(logical.width() * ratio))
        .arg(qint64(logical.height() * ratio));
}

void SettingsPageContent::showMoneyColorOptions()
{
    QPointer self = this;
    // Makes the tap handler for one choice. It closes the dialog first, then stores the colour,
    // then redraws the row. The choice is stored even if the page has gone; self is tested again
    // after the pop and the store before it is used for the rebuild.
    const auto choose = [self](bool red) {
        return [self, red] {
            if (Navigator *nav = self ? Navigator::of(self) : nullptr; nav && nav->canPop())
                nav->pop();
            UserSwitches::setMoneyColor(red);
            if (self)
                self->rebuild();
        };
    };
    QList<DVSimpleDialogOption *> options { new DVSimpleDialogOption(
                                                S::money_color_red_spend(), choose(true), true),
        new DVSimpleDialogOption(S::money_color_green_spend(), choose(false), true) };
    // The names are given by position, so they must keep the order of the list above: red spending
    // first, which passes true, then green, which passes false.
    options[0]->setObjectName(QStringLiteral("money_color_red"));
    options[1]->setObjectName(QStringLiteral("money_color_green"));
    fireAndForget(showSimpleOptionDialog(this, S::money_color_title(), options), "money colour dialog");
}

QCoro::Task<> SettingsPageContent::openSecuritySheet()
{
    // The sheet can stay open longer than this page lives. The pointer is a local of the
    // coroutine, so it survives the wait and can be tested before the page is touched.
    QPointer self = this;
    co_await NamedRoutes::pushForResult(Routes::kSecurityProtectOptionSheet, {}, this);
    // The lock row's icons were made for the old mode, so the list is rebuilt however the sheet
    // was closed.
    if (self)
        self->rebuild();
}

// Adds the cards from top to bottom in the order of the code. It runs again for each rebuild, so
// it must depend only on current state and must not start work twice; the version lookup has its
// own flag for that.
void SettingsPageContent::fill(QVBoxLayout *column)
{
    if (!_loaded)
        return;
    QPointer self = this;
    const bool signedIn = SessionContext::instance().signedIn();
    // An empty list adds no card. The About card relies on this, as both of its rows can be
    // missing.
    const auto add = [column](const QList<Row> &rows) {
        if (!rows.isEmpty())
            column->addWidget(buildSettingsCard(rows, 8));
    };
    // Wraps openEntry() for rows that need no check before opening. Index, route and args are
    // captured by value, because the handler runs long after fill() has returned.
    const auto entry = [self](QString index, RouteName route, QVariantMap args = {}) {
        return [self, index, route, args] {
            if (self)
                self->openEntry(index, route, args);
        };
    };

    // Cross-platform entry.
    {
        // The row is built by itself because entryRow() has no parameter for a subtitle.
        Row r = entryRow(QStringLiteral("settings_cross_platform"), QStringLiteral("setting_cross_platform"),
            S::cross_platform_title(), entry(QStringLiteral("cross_platform"), Routes::kCrossPlatform));
        r.subTitle = S::cross_platform_hint_windows();
        add({ r });
    }
    // Theme.
    add({ entryRow(
        QStringLiteral("settings_theme"), QStringLiteral("setting_theme"), S::title_theme(),
        [self] {
            if (self)
                fireAndForget(AppAppearance::showThemeDialog(self), "theme dialog");
        },
        AppAppearance::themeName(ThemeState::instance().themeId())) });

    // Accounts.
    if (signedIn) {
        // The asset switch itself is shown to every signed-in user, but the two rows that depend
        // on it only while it is on. Its tap rebuilds the list, which is what makes them appear or
        // vanish.
        QList<Row> rows { switchRow(QStringLiteral("settings_asset"), UserSwitch::Asset,
            QStringLiteral("setting_asset"), S::asset_title(), S::asset_switch_hint(), self) };
        if (UserSwitches::value(UserSwitch::Asset)) {
            rows << switchRow(QStringLiteral("settings_grace_period"), UserSwitch::GracePeriod,
                QStringLiteral("setting_grace_period"), S::grace_period(), S::grace_period_switch_hint(),
                self);
            rows << switchRow(QStringLiteral("settings_balance_sheet"), UserSwitch::AssetRecord,
                QStringLiteral("setting_balance"), S::balance_sheet() + QStringLiteral("&") + S::asset_line(),
                QString(), self);
        }
        add(rows);

        // Currencies.
        const bool multi = UserSwitches::value(UserSwitch::MultiCurrency);
        // With the multi-currency switch off, the base currency is picked right here; with it on,
        // a management row takes the place of the picker.
        QList<Row> currency { switchRow(QStringLiteral("settings_multi_currency"), UserSwitch::MultiCurrency,
            QStringLiteral("setting_currency"), S::multiple_currency_title(), S::currency_switch_hint(),
            self) };
        if (multi) {
            currency << entryRow(
                QStringLiteral("settings_currency_manage"), QStringLiteral("setting_currency_manage"),
                S::currency_manage_title(),
                [self] {
                    if (!self)
                        return;
                    // Both paths settle the "mobile" argument at tap time. The pane path leaves it
                    // to SettingsPage::setIndex(), which passes true, while the pushed page gets
                    // it from the width of the window at that moment.
                    if (self->_isPC && self->_setIndex)
                        self->_setIndex(QStringLiteral("currency"));
                    else
                        NamedRoutes::push(Routes::kCurrencyManage,
                            { { QStringLiteral("mobile"),
                                !Responsive::isDesktop(QSizeF(self->window()->size())) } },
                            self);
                },
                SessionContext::instance().baseCurrency());
            add(currency);
        } else {
            auto *card = buildSettingsCard(currency, 8);
            // The card and the picker share one box, so the column sees a single item and the gap
            // between the two is set by the box's own spacing.
            auto *box = new QWidget;
            auto *boxColumn = new QVBoxLayout(box);
            boxColumn->setContentsMargins(0, 0, 0, 0);
            boxColumn->setSpacing(8);
            boxColumn->addWidget(card);
            boxColumn->addWidget(new BaseCurrencyWidget(false, box));
            column->addWidget(box);
        }
    }

    // Bills.
    {
        QList<Row> rows;
        // This is the only switch of the card that needs an account. The others are shown when
        // signed out as well.
        if (signedIn)
            rows << switchRow(QStringLiteral("settings_baoxiao"), UserSwitch::Baoxiao,
                QStringLiteral("setting_baoxiao"), S::baoxiao(), S::baoxiao_switch_hint(), self);
        rows << switchRow(QStringLiteral("settings_coupon"), UserSwitch::Coupon,
            QStringLiteral("setting_coupon"), S::coupon(), S::coupon_hint_settings(), self);
        rows << switchRow(QStringLiteral("settings_bill_image"), UserSwitch::BillImage,
            QStringLiteral("setting_billimg"), S::bill_image_title(), S::bill_image_hint(), self);
        rows << switchRow(QStringLiteral("settings_bill_flag"), UserSwitch::BillFlag,
            QStringLiteral("setting_billflag"), S::bill_flag_title(), S::bill_flag_hint(), self);
        rows << switchRow(QStringLiteral("settings_bill_time"), UserSwitch::BillTime,
            QStringLiteral("setting_billtime"), S::bill_time(), S::bill_time_switch_hint(), self);
        rows << entryRow(QStringLiteral("settings_bill_show"), QStringLiteral("setting_bill_style"),
            S::bill_show_effect_title(), entry(QStringLiteral("bill_show"), Routes::kBillShowSetting));
        add(rows);
    }

    if (signedIn) {
        add({ entryRow(QStringLiteral("settings_category"), QStringLiteral("setting_category"),
                  S::category_manage(),
                  [self] {
                      // The card is built only when signed in, but the session may have ended
                      // since, so the login is checked again at the tap. The book id is also read
                      // here, so a book changed after the build is the one that opens.
                      if (!self || !AccountManager::instance().checkLogin())
                          return;
                      self->openEntry(QStringLiteral("category"), Routes::kCategoryManage,
                          { { QStringLiteral("bookId"),
                                QString::number(BookManager::instance().getCurrentBookId()) },
                              { QStringLiteral("tab"), 0 } });
                  }),
            switchRow(QStringLiteral("settings_stat_mom"), UserSwitch::StatShowMoM,
                QStringLiteral("setting_category"), S::stat_show_mom(), S::stat_show_mom_hint(), self) });
        QList<Row> tags { switchRow(QStringLiteral("settings_tag"), UserSwitch::Tag,
            QStringLiteral("setting_tag"), S::tag(), S::bill_tag_hint(), self) };
        // The management row is present only while tags are on, and toggling the switch above
        // rebuilds the list to match.
        if (UserSwitches::value(UserSwitch::Tag))
            tags << entryRow(QStringLiteral("settings_tag_manage"), QStringLiteral("setting_tag_manage"),
                S::tag_manage_title(), [self] {
                    // Tag management is pushed on the desktop layout as well. It has no key in
                    // rightRouteFor(), so handing over an index for it would open the
                    // cross-platform page.
                    if (self)
                        NamedRoutes::push(Routes::kTagManage, {}, self);
                });
        add(tags);
    }

    // Data.
    {
        QList<Row> rows {
            entryRow(QStringLiteral("settings_import"), QStringLiteral("setting_import"), S::import_title(),
                [self] {
                    // Import is listed for signed-out users too. The tap then stops at the login
                    // check, which is given a text specific to importing.
                    if (self && AccountManager::instance().checkLogin(S::import_not_login_tips()))
                        self->openEntry(QStringLiteral("import"), Routes::kImport);
                }),
            entryRow(QStringLiteral("settings_export"), QStringLiteral("setting_export"), S::export_title(),
                entry(QStringLiteral("export"), Routes::kExport))
        };
        // Clearing a book is offered only when signed in, whereas export needs no login check
        // here.
        if (signedIn)
            rows << entryRow(QStringLiteral("settings_clear_book"), QStringLiteral("setting_clear_data"),
                S::book_clear_title(), entry(QStringLiteral("clear_book"), Routes::kClearBook));
        add(rows);
    }

    // Shortcuts and display.
    {
        QList<Row> rows;
        rows << switchRow(QStringLiteral("settings_quick_open"), UserSwitch::QuickOpen,
            QStringLiteral("setting_quick"), S::quick_open_title(), S::quick_open_hint(), self);
        // The hint ends in a sample amount, 123456.78, which is formatted afresh on each build
        // instead of being fixed text.
        rows << switchRow(QStringLiteral("settings_thousands"), UserSwitch::Thousands,
            QStringLiteral("setting_decimal_group"), S::thousands_switch(),
            S::thousands_switch_hint() + u' ' + DVMoneyFormatter::format(123456.78, false, true), self);
        if (signedIn)
            rows << switchRow(QStringLiteral("settings_expand_sub"), UserSwitch::ExpandSubList,
                QStringLiteral("setting_expand_sub"), S::settings_expand_sub_list(),
                S::settings_expand_sub_list_hint(), self);
        // This switch is read and toggled by functions of its own and not through a UserSwitch
        // value, so switchRow() cannot make the row.
        Row budget;
        budget.id = QStringLiteral("settings_budget_entry");
        budget.icon = QStringLiteral("setting_budget");
        budget.title = S::main_budget_entry();
        budget.switchValue = UserSwitches::budgetEntryOn();
        budget.onTap = [self] {
            if (UserSwitches::toggleBudgetEntry() && self)
                self->rebuild();
        };
        rows << budget;
        Row weekly;
        weekly.id = QStringLiteral("settings_weekly_entry");
        weekly.icon = QStringLiteral("setting_weekly");
        weekly.title = S::weekly_stat_title_setting();
        weekly.switchValue = UserSwitches::weeklyEntryOn();
        // Unlike the budget row, this one does not test the result of the toggle and rebuilds
        // after each tap as long as the page exists.
        weekly.onTap = [self] {
            UserSwitches::toggleWeeklyEntry();
            if (self)
                self->rebuild();
        };
        rows << weekly;
        Row lock = entryRow(QStringLiteral("settings_security"), QStringLiteral("setting_security"),
            S::security_protect_title(), [self] {
                if (self)
                    fireAndForget(self->openSecuritySheet(), "app lock sheet");
            });
        // The mode is read on each build, so closing the security sheet, which rebuilds the list,
        // is enough to bring the icons up to date.
        lock.trailingExtra = lockModeIcons(LocalAuthKit::securityType());
        rows << lock;
        // The trailing text names the current choice. A true flag stands for red spending, the
        // same sense that showMoneyColorOptions() stores.
        rows << entryRow(
            QStringLiteral("settings_money_color"), QStringLiteral("setting_money_color"),
            S::money_color_title(),
            [self] {
                if (self)
                    self->showMoneyColorOptions();
            },
            UserApiConfigs::getMoneyColorFlag() ? S::money_color_red_spend() : S::money_color_green_spend());
        add(rows);
    }

    // Help.
    add({ [&] {
             // The lambda is called on the spot, which allows one more field to be set on the row
             // inside the card's list. That field, iconIsPath, is needed because this icon is
             // given as an asset path and not as an icon name.
             Row r = entryRow(QStringLiteral("settings_feedback"), QStringLiteral("assets/mine/feedback.svg"),
                 S::feedback_title(), [self] {
                     if (!self)
                         return;
                     // The two layouts lead to different pages: the pane opens the feedback entry
                     // through its index, while the narrow layout pushes the guide's home page.
                     if (self->_isPC && self->_setIndex)
                         self->_setIndex(QStringLiteral("feedback"));
                     else
                         NamedRoutes::push(Routes::kGuideHome, {}, self);
                 });
             r.iconIsPath = true;
             return r;
         }(),
        entryRow(
            QStringLiteral("settings_user_guide"), QStringLiteral("setting_guide"), S::app_user_guide(), [] {
                openSettingsLink(
                    DeploySettings::value(QStringLiteral("help_site_url")) + QStringLiteral("/guide.html"),
                    S::app_user_guide());
            }) });

    // About.
    {
        QList<Row> rows;
        // The version is fetched once, after a further delay. _versionPending stays set, so
        // rebuilds that happen before the timer fires start no second one. Counting both delays,
        // the version row appears no sooner than about 500 ms after the page was created.
        if (_version.isEmpty() && !_versionPending) {
            _versionPending = true;
            QTimer::singleShot(SettingsPageContent::kStartDelayMs, this, [self] {
                if (!self)
                    return;
                const PackageInfo &package = DeviceInfoCompat::instance().packageInfo;
                // Version 3.2.0 with build number 118 becomes "3.2.0-118". The rebuild that
                // follows then finds _version filled and adds the row.
                self->_version = package.version + u'-' + package.buildNumber;
                self->rebuild();
            });
        }
        if (!_version.isEmpty())
            rows << entryRow(
                QStringLiteral("settings_version"), QStringLiteral("setting_changelog"),
                S::app_version_history(),
                [self] {
                    if (self)
                        NamedRoutes::push(Routes::kUpgradeInfoDialog, {}, self);
                },
                _version);
        const std::optional<QString> beian = ApiConfigs::getAppBeiAn();
        // The filing row needs a configured number that is not empty and a Chinese interface
        // language. The optional is tested before it is read.
        if (beian && !beian->isEmpty()
            && DeviceUtils::languageIsChinese(LanguageManager::getCurrentLocaleNoneNull().toQLocale())) {
            rows << entryRow(
                QStringLiteral("settings_beian"), QStringLiteral("setting_beian"),
                QStringLiteral("App备案号"),
                [] {
                    // The address is carried as a query parameter of another link, so it is
                    // percent-encoded. Otherwise a "?" or "&" of its own could be read as part of
                    // the outer link; encoded they are %3F and %26.
                    const QString site = DeploySettings::value(QStringLiteral("app_filing_lookup_url"));
                    openSettingsLink(QStringLiteral("dvgoto://goto/syswebview?url=")
                            + QString::fromLatin1(QUrl::toPercentEncoding(site)),
                        QString());
                },
                *beian);
        }
        add(rows);
    }

    add({ entryRow(QStringLiteral("settings_labs"), QStringLiteral("setting_labs"), S::labs_title(),
              entry(QStringLiteral("lab"), Routes::kLabs)),
        entryRow(
            QStringLiteral("settings_language"), QStringLiteral("setting_i18n"), S::settings_i18n(), [self] {
                if (self)
                    fireAndForget(AppAppearance::showLanguageDialog(self), "language dialog");
            }) });

    // The device line (it copies what follows its prefix) is for developer
    // accounts only, like the debug line under it.
    if (showDebugInfo()) {
        auto *device = new DVTappable;
        device->setObjectName(QStringLiteral("settings_device_line"));
        // The text is taken once and used for the label, the semantics and the copy, so a tap
        // copies the values that are on show. They stay as they are until the next rebuild.
        const QString text = deviceText(window());
        device->setSemantics(QStringLiteral("settings_device_line"), QStringLiteral("DeviceInfo ") + text);
        auto *line = new QVBoxLayout(device);
        line->setContentsMargins(0, 4, 0, 4);
        line->addWidget(centredNote(
            QStringLiteral("DeviceInfo ") + text, QStringLiteral("settings_device_text"), device));
        device->setOnTap([text] { copyToClipboard(text, QStringLiteral("分辨率信息已复制")); });
        column->addWidget(device);
    }
    if (showDebugInfo())
        column->addWidget(
            centredNote(DVMoneyFormatter::debugInfo(), QStringLiteral("settings_debug_info"), nullptr));
}

SettingsPage::SettingsPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settings_page"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QPointer self = this;
    // The list starts in the narrow layout. The real width is known only once the widget sits in
    // its window, so followWidth() corrects this on the first resize or show.
    _content = new SettingsPageContent(
        false,
        [self](QString index) {
            if (self)
                self->setIndex(index);
        },
        this);
    // The list's stretch of 2 works with the 3 that setIndex() gives the pane. A row 1500 pixels
    // wide splits into about 600 and 900, as far as the widgets' own size limits allow; without a
    // pane the list takes it all.
    row->addWidget(_content, 2);
    // The list follows the language itself; the right pane is built again
    // in it, unless the user is typing there.
    setFollowsLanguageItself(this);
    // The connection is queued, so the pane is replaced from the event loop after the signal has
    // been delivered, and not while other receivers are still handling the language change.
    connect(
        &LanguageProvider::instance(), &LanguageProvider::changed, this,
        [this] {
            if (!_index.isEmpty() && _right && !holdsUserInput(_right))
                setIndex(_index);
        },
        Qt::QueuedConnection);
}

RouteName SettingsPage::rightRouteFor(const QString &index)
{
    // The keys must match the index strings the list's rows pass on, which are not the row ids:
    // the row settings_labs sends "lab". A row with a new index needs an entry here, or its pane
    // falls back to the default below.
    static const QHash<QString, RouteName> routes {
        { QStringLiteral("cross_platform"), Routes::kCrossPlatform },
        { QStringLiteral("import"), Routes::kImport },
        { QStringLiteral("export"), Routes::kExport },
        { QStringLiteral("clear_book"), Routes::kClearBook },
        { QStringLiteral("category"), Routes::kCategoryManage },
        { QStringLiteral("currency"), Routes::kCurrencyManage },
        { QStringLiteral("lab"), Routes::kLabs },
        { QStringLiteral("feedback"), Routes::kFeedbackEntry },
        { QStringLiteral("bill_show"), Routes::kBillShowSetting },
    };
    return routes.value(index, Routes::kCrossPlatform);
}

// Replaces the right pane with the page for an index, or closes it when the index is empty. The
// argument may be _index itself, as the language and width handlers pass it, so _index must not be
// cleared before index has been read.
void SettingsPage::setIndex(const QString &index)
{
    _index = index;
    if (_right) {
        // deleteLater() waits for the event loop, which lets a handler inside the pane finish. The
        // old page is hidden at once so that it takes no room beside the new one, and the pointer
        // is cleared by hand because QPointer would do so only at the real deletion.
        _right->hide();
        _right->deleteLater();
        _right = nullptr;
    }
    // The index has already been stored at this point, so a choice made in a narrow window is
    // remembered and followWidth() opens it when the window becomes wide.
    if (_index.isEmpty() || !desktopWidth())
        return;
    QVariantMap args;
    // The list passes only an index, so pages that need arguments get them here. The book id is
    // the current one each time the pane is built, including after a language change.
    if (index == QLatin1String("category"))
        args = { { QStringLiteral("bookId"), QString::number(BookManager::instance().getCurrentBookId()) },
            { QStringLiteral("tab"), 0 } };
    else if (index == QLatin1String("currency"))
        args = { { QStringLiteral("mobile"), true } };
    QWidget *page = NamedRoutes::buildContent(rightRouteFor(index), args);
    if (!page)
        return;
    // setParent() hides a widget, which is why show() is called further down. A name the page
    // already has is kept, and only an unnamed page gets the general one.
    page->setParent(this);
    page->setObjectName(
        page->objectName().isEmpty() ? QStringLiteral("settings_right_pane") : page->objectName());
    // The cast holds because the constructor installs a QHBoxLayout on this widget. Changing that
    // layout's type means changing this line as well.
    static_cast<QHBoxLayout *>(layout())->addWidget(page, 3);
    page->show();
    _right = page;
}

bool SettingsPage::desktopWidth() const
{
    return Responsive::isDesktop(QSizeF(window()->size()));
}

void SettingsPage::followWidth()
{
    const bool desktop = desktopWidth();
    // The list is told first, so its next tap already takes the path that fits the new width.
    _content->setPC(desktop);
    // Narrowing removes the pane but keeps _index. Widening again therefore builds the same page
    // anew, without whatever state the removed one held.
    if (!desktop && _right) {
        _right->hide();
        _right->deleteLater();
        _right = nullptr;
    } else if (desktop && !_right && !_index.isEmpty()) {
        setIndex(_index);
    }
}

void SettingsPage::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    followWidth();
}

void SettingsPage::keyPressEvent(QKeyEvent *e)
{
    // Only a plain Esc with an open pane is taken. Other keys, and Esc with no pane, go to the
    // base class, so a parent widget can still handle them.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && _right) {
        // The focus has to be looked up before setIndex() drops the pane. If it was inside, it
        // moves to the list so that the keyboard keeps working on this screen; focus elsewhere is
        // left alone.
        const bool hadFocus = _right->isAncestorOf(QApplication::focusWidget());
        setIndex(QString());
        if (hadFocus)
            _content->setFocus(Qt::OtherFocusReason);
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void SettingsPage::showEvent(QShowEvent *e)
{
    // A widget can be shown without a resize in its final window, so the width is checked here
    // too.
    QWidget::showEvent(e);
    followWidth();
}

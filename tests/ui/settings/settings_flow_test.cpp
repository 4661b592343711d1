#include "../main/app_flow_fixture.h"
#include "bean/asset.h"
#include "bean/asset_snapshot.h"
#include "bean/image_upload_trace.h"
#include "core/auth/local_auth_kit.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/home_page/left_side_index_provider.h"
#include "core/l10n/language_manager.h"
#include "core/routes/route_names.h"
#include "core/settings/user_switches.h"
#include "database/image_upload_trace_dao.h"
#include "generated/l10n/s.h"
#include "support/window_wheel.h"
#include "ui/account/local_auth_page.h"
#include "ui/asset/debtloan/submit_loan_page.h"
#include "ui/asset/group/asset_group_page.h"
#include "ui/assetrecord/asset_record_setting_page.h"
#include "ui/assetrecord/balance_sheet_views.h"
#include "ui/base/dv_tappable.h"
#include "ui/home/home_page.h"
#include "ui/home/side/left_side_item_widget.h"
#include "ui/home/side/pc_left_side.h"
#include "ui/navigator/named_routes.h"
#include "ui/settings/security_protect_option_sheet.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/v2/setting_pages_v2.h"
#include "ui/widget/image/image_item_widget.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// The app in a desktop window, signed in, with the settings in the home's
// right pane as the left navigation shows them.
class SettingsFlowTest : public AppFlowFixture {
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        seedBook();
        LocalAuthKit::resetForTest();
    }
    void TearDown() override
    {
        LocalAuthKit::resetForTest();
        AppFlowFixture::TearDown();
    }
    HomePage *home() const { return window->findChild<HomePage *>(); }
    QString homeSettingsTitle() const
    {
        for (LeftSideItemWidget *item : home()->leftSide()->items())
            if (item->key() == HomeNavKey::settings)
                return item->title();
        return QString();
    }
    SettingsPageContent *settings() const { return window->findChild<SettingsPageContent *>(); }
    // A row of the loaded settings list.
    QWidget *row(const QString &id) const
    {
        SettingsPageContent *s = settings();
        return s && s->loaded() && s->column() ? s->column()->findChild<QWidget *>(id) : nullptr;
    }
    void openSettings()
    {
        for (LeftSideItemWidget *item : home()->leftSide()->items())
            if (item->key() == HomeNavKey::settings)
                tap(item);
        ASSERT_TRUE(waitFor([&] { return row(QStringLiteral("settings_language")) != nullptr; }));
    }
    void tapRow(const QString &id)
    {
        ASSERT_TRUE(waitFor([&] { return row(id) != nullptr; })) << id.toStdString();
        QWidget *r = row(id);
        r->window()->raise();
        QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(30, r->height() / 2));
    }
    void tapShown(const QString &name)
    {
        ASSERT_TRUE(waitFor([&] {
            QWidget *w = find(name);
            return w && w->isVisible();
        })) << name.toStdString();
        tap(find(name));
    }
    // Over the first shown control that `accept` picks (over its title
    // label with `overTitle`), a wheel notch down scrolls the settings list
    // and one up scrolls it back.
    void wheelOver(const std::function<bool(QWidget *)> &accept, bool overTitle = false)
    {
        startApp(QSize(1400, 800), heldAccount());
        ASSERT_NO_FATAL_FAILURE(openSettings());
        QScrollArea *scroll = nullptr;
        for (auto *area : settings()->findChildren<QScrollArea *>())
            if (area->widget() == settings()->column())
                scroll = area;
        ASSERT_TRUE(scroll);
        QScrollBar *bar = scroll->verticalScrollBar();
        ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0; })) << "a list taller than the window";
        const auto firstShown = [&]() -> QWidget * {
            const QRect view = scroll->viewport()->rect();
            for (auto *w : settings()->column()->findChildren<DVTappable *>())
                if (w->isVisible() && accept(w)
                    && view.contains(QRect(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size())))
                    return overTitle ? w->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly)
                                     : static_cast<QWidget *>(w);
            return nullptr;
        };
        const auto notch = [&](QWidget *over, int angle) {
            const QPoint at = over->mapTo(window.get(), over->rect().center());
            ASSERT_EQ(window->childAt(at), over)
                << "the pointer is over " << over->objectName().toStdString();
            wheelThroughWindow(over, over->rect().center(), angle);
        };
        bar->setValue(0);
        QPointer<QWidget> over = firstShown();
        ASSERT_TRUE(over);
        ASSERT_NO_FATAL_FAILURE(notch(over, -120));
        const int down = bar->value();
        EXPECT_GT(down, 0) << over->parentWidget()->objectName().toStdString();
        over = firstShown();
        ASSERT_TRUE(over);
        ASSERT_NO_FATAL_FAILURE(notch(over, 120));
        EXPECT_LT(bar->value(), down);
    }
    QColor homeColour() const
    {
        const QImage image = home()->leftSide()->grab().toImage();
        return image.pixelColor(4, image.height() - 4);
    }
};

// With a row focused, the page keys scroll the settings list.
TEST_F(SettingsFlowTest, ThePageKeysOverTheRowsScrollTheSettingsList)
{
    startApp(QSize(1400, 800), heldAccount());
    ASSERT_NO_FATAL_FAILURE(openSettings());
    QScrollArea *scroll = nullptr;
    for (auto *area : settings()->findChildren<QScrollArea *>())
        if (area->widget() == settings()->column())
            scroll = area;
    ASSERT_TRUE(scroll);
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0; })) << "a list taller than the window";

    // PageDown and PageUp with a row focused.
    bar->setValue(0);
    QWidget *first = row(QStringLiteral("settings_language"));
    for (auto *w : settings()->column()->findChildren<QWidget *>())
        if (w->focusPolicy() & Qt::TabFocus && w->isVisible() && !w->visibleRegion().isEmpty()) {
            first = w;
            break;
        }
    ASSERT_TRUE(first);
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    const int paged = bar->value();
    EXPECT_GT(paged, 0) << QApplication::focusWidget()->objectName().toStdString();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
    EXPECT_LT(bar->value(), paged);
}

// The wheel over a row scrolls the settings list, as over its margins,
// down and back up; `accept` picks the control the pointer is over.
TEST_F(SettingsFlowTest, TheWheelOverARowsSwitchScrollsTheSettingsList)
{
    ASSERT_NO_FATAL_FAILURE(
        wheelOver([](QWidget *w) { return w->objectName().endsWith(QStringLiteral("_switch")); }));
}

// Over a plain row's title the wheel goes to the label first, which leaves
// it to the row, which hands it on to the list.
TEST_F(SettingsFlowTest, TheWheelOverARowsTextScrollsTheSettingsList)
{
    ASSERT_NO_FATAL_FAILURE(wheelOver(
        [](QWidget *w) {
            return w->objectName().startsWith(QStringLiteral("settings_"))
                && !w->objectName().endsWith(QStringLiteral("_switch"));
        },
        true));
}

TEST_F(SettingsFlowTest, LanguageAndThemeRestyleTheOpenHomeAtOnceAndAreKeptForTheNextStart)
{
    startApp(QSize(1400, 900), heldAccount());
    ASSERT_TRUE(home());
    ASSERT_NO_FATAL_FAILURE(openSettings());

    struct Case {
        const char *option;
        const char *language;
        const char *country; // "" when none is stored
        const char *settingsTitle;
    };
    const Case cases[] = {
        { "language_option_zh_CN", "zh", "CN", "设置" },
        { "language_option_en", "en", "", "Settings" },
        { "language_option_zh_TW", "zh", "TW", "設定" },
        { "language_option_zh_HK", "zh", "HK", nullptr },
    };
    const char *previous = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        QPointer<QWidget> oldList = settings();
        ASSERT_NO_FATAL_FAILURE(tapRow(QStringLiteral("settings_language")));
        if (previous) {
            // The list marks the language the interface speaks, and only that one.
            ASSERT_TRUE(waitFor([&] {
                QWidget *w = find(QString::fromLatin1(c.option));
                return w && w->isVisible();
            }));
            QStringList marked;
            for (QWidget *w : window->findChildren<QWidget *>())
                if (w->objectName().startsWith(QStringLiteral("language_option_"))
                    && w->property("selected").toBool())
                    marked << w->objectName();
            EXPECT_EQ(marked, QStringList { QString::fromLatin1(previous) });
        }
        previous = c.option;
        ASSERT_NO_FATAL_FAILURE(tapShown(QString::fromLatin1(c.option)));
        ASSERT_TRUE(waitFor([&] { return !oldList && row(QStringLiteral("settings_language")); }))
            << "the settings list is built again in the new language";
        const QString expected = c.settingsTitle ? QString::fromUtf8(c.settingsTitle) : S::common_setting();
        EXPECT_EQ(homeSettingsTitle(), expected) << "the open home changed at once";
        EXPECT_EQ(row(QStringLiteral("settings_language"))->accessibleName(), S::settings_i18n());
        EXPECT_EQ(KV::getSysString(LanguageManager::kLanguageKey), QString::fromLatin1(c.language));
        const QString country = QString::fromLatin1(c.country);
        EXPECT_EQ(KV::getSysString(LanguageManager::kCountryKey).value_or(QString()), country);
        EXPECT_EQ(nav()->depth(), 1) << "the dialog closed";
    }
    const QString hongKong = homeSettingsTitle();
    EXPECT_NE(hongKong, QStringLiteral("Settings"));

    // Theme: light, then dark; the open home repaints in the new colours.
    ASSERT_NO_FATAL_FAILURE(tapRow(QStringLiteral("settings_theme")));
    ASSERT_NO_FATAL_FAILURE(tapShown(QStringLiteral("theme_option_white")));
    ASSERT_TRUE(waitFor([] { return !ThemeState::instance().animating(); }));
    const QColor light = homeColour();
    EXPECT_EQ(KV::getSysString(QStringLiteral("theme_id")), QStringLiteral("white"));
    ASSERT_NO_FATAL_FAILURE(tapRow(QStringLiteral("settings_theme")));
    ASSERT_NO_FATAL_FAILURE(tapShown(QStringLiteral("theme_option_dblack")));
    ASSERT_TRUE(waitFor([] {
        return ThemeState::instance().themeId() == kThemeIdDark && !ThemeState::instance().animating();
    }));
    pumpEvents(20);
    const QColor dark = homeColour();
    EXPECT_NE(dark, light);
    EXPECT_LT(dark.lightness(), light.lightness());
    ASSERT_TRUE(waitFor([&] {
        QWidget *value = row(QStringLiteral("settings_theme_value"));
        return value && static_cast<QLabel *>(value)->text() == S::theme_id_dark();
    }));

    // "System" removes the stored id; dark again for the restart.
    ASSERT_NO_FATAL_FAILURE(tapRow(QStringLiteral("settings_theme")));
    ASSERT_NO_FATAL_FAILURE(tapShown(QStringLiteral("theme_option_auto")));
    ASSERT_TRUE(waitFor([] { return ThemeState::instance().themeId().isEmpty(); }));
    EXPECT_FALSE(KV::containsKey(QStringLiteral("theme_id")));
    ASSERT_NO_FATAL_FAILURE(tapRow(QStringLiteral("settings_theme")));
    ASSERT_NO_FATAL_FAILURE(tapShown(QStringLiteral("theme_option_dblack")));
    ASSERT_TRUE(waitFor([] { return ThemeState::instance().themeId() == kThemeIdDark; }));

    // A new start reads both choices back.
    window.reset();
    pumpEvents(20);
    ThemeState::instance().setThemeId(QString());
    LanguageManager::resetForTest();
    S::load(AppLocale::of(QStringLiteral("en")));
    AppShellHooks h = AppShell::defaultHooks();
    h.init.readAccount = heldAccount();
    h.init.installProxyOverride = [] {};
    h.init.schedule = [](int, std::function<void()>) {};
    h.initCatcher = {};
    window.reset(awaitTask(AppShell::start(h, QSize(1400, 900)), 30000));
    ASSERT_TRUE(window);
    window->resize(1400, 900);
    ASSERT_TRUE(waitFor([&] { return home() && home()->leftSide(); }));
    EXPECT_EQ(ThemeState::instance().themeId(), kThemeIdDark);
    EXPECT_EQ(LanguageManager::getCurrentLocaleNoneNull().toString(), QStringLiteral("zh_HK"));
    EXPECT_EQ(homeSettingsTitle(), hongKong);
}

// What a page shows and speaks: its labels' texts and its widgets' names.
QStringList textsOf(const QWidget *page)
{
    QStringList texts;
    if (!page)
        return texts;
    for (const QWidget *w : page->findChildren<QWidget *>()) {
        if (const auto *label = qobject_cast<const QLabel *>(w))
            texts << label->text();
        texts << w->accessibleName();
    }
    return texts;
}

bool showsText(const QWidget *page, const QString &text)
{
    const QStringList texts = textsOf(page);
    return std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.contains(text); });
}

TEST_F(SettingsFlowTest, ANewLanguageAndThemeReachEveryOpenPageAtOnce)
{
    startApp(QSize(1400, 900), heldAccount());
    ASSERT_TRUE(home());
    // A bill list, the statistics page and a sheet, then the settings above them.
    struct Open {
        RouteName route;
        QVariantMap args;
        QString (*text)();
    };
    const Open opened[] = {
        { Routes::kBillListByImportPack, { { "packId", 901 } }, [] { return S::import_pack_detail(); } },
        { Routes::kBillStat, {}, [] { return S::stat_title_preview(); } },
        { Routes::kChooseAssetTypeSheetV2, {}, [] { return S::title_choose_asset_type(); } },
    };
    QList<QPointer<Route>> routes;
    QList<QPointer<QWidget>> before;
    for (const Open &o : opened) {
        SCOPED_TRACE(o.route.text());
        Route *r = NamedRoutes::push(o.route, o.args, window.get());
        ASSERT_TRUE(r);
        ASSERT_TRUE(waitFor([&] { return showsText(r->content(), o.text()); }))
            << textsOf(r->content()).join(QLatin1Char('|')).toStdString();
        routes << r;
        before << r->content();
    }
    const QString english = S::import_pack_detail();
    pumpEvents(5);
    const QColor light = routes[1]->content()->grab().toImage().pixelColor(4, 4);

    NamedRoutes::push(Routes::kSettings, {}, window.get());
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kSettings; }));
    auto *pushed = qobject_cast<SettingsPage *>(nav()->top()->content());
    ASSERT_TRUE(pushed);
    const auto pushedRow = [&](const char *id) -> QWidget * {
        SettingsPageContent *list = pushed->content();
        return list->loaded() && list->column() ? list->column()->findChild<QWidget *>(id) : nullptr;
    };
    const auto tapPushedRow = [&](const char *id) {
        ASSERT_TRUE(waitFor([&] { return pushedRow(id) != nullptr; })) << id;
        QWidget *r = pushedRow(id);
        QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(30, r->height() / 2));
    };
    ASSERT_NO_FATAL_FAILURE(tapPushedRow("settings_language"));
    ASSERT_NO_FATAL_FAILURE(tapShown(QStringLiteral("language_option_zh_CN")));

    // Every page below is built again in the new language, in its place.
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(before.begin(), before.end(), [](const QPointer<QWidget> &w) { return !w; });
    }));
    EXPECT_NE(S::import_pack_detail(), english);
    for (qsizetype i = 0; i < routes.size(); ++i) {
        SCOPED_TRACE(opened[i].route.text());
        ASSERT_TRUE(routes[i]);
        EXPECT_TRUE(waitFor([&] { return showsText(routes[i]->content(), opened[i].text()); }))
            << textsOf(routes[i]->content()).join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(nav()->routes().value(i + 1), routes[i].data());
    }
    EXPECT_EQ(topName(), Routes::kSettings) << "the settings stay on top";
    EXPECT_EQ(nav()->top()->content(), pushed) << "and keep their own state";
    EXPECT_TRUE(waitFor([&] {
        QWidget *r = pushedRow("settings_language");
        return r && r->accessibleName() == S::settings_i18n();
    }));

    // Dark: the open pages repaint in the new colours.
    ASSERT_NO_FATAL_FAILURE(tapPushedRow("settings_theme"));
    ASSERT_NO_FATAL_FAILURE(tapShown(QStringLiteral("theme_option_dblack")));
    ASSERT_TRUE(waitFor([] {
        return ThemeState::instance().themeId() == kThemeIdDark && !ThemeState::instance().animating();
    }));
    pumpEvents(10);
    const QColor dark = routes[1]->content()->grab().toImage().pixelColor(4, 4);
    EXPECT_LT(dark.lightness(), light.lightness());

    // The rebuilt sheet still closes as a sheet does.
    nav()->pop();
    ASSERT_TRUE(waitFor([&] { return nav()->top() == routes[2].data(); }));
    QTest::keyClick(routes[2], Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return nav()->top() == routes[1].data(); }));
}

// The asset screens' pages, opened from where the app opens them: the ones
// that only show are built again in the new language, the ones that hold a
// state of their own (a set-up that failed, an order not saved) keep it and
// take the new texts themselves.
TEST_F(SettingsFlowTest, TheAssetScreensPagesFollowANewLanguageAtOnce)
{
    startApp(QSize(1400, 900), heldAccount());
    ASSERT_TRUE(home());
    const QDate today = QDate::currentDate();
    BalanceSheetDetailPage::start(window.get(),
        std::make_shared<BalanceSheet>(AssetSnapshot::getDataTimeInSec(today.year(), today.month())));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kBalanceSheetDetail; }));
    QPointer<Route> sheetRoute = nav()->top();
    SubmitLoanPage::show(window.get(), Asset::stypeDebt, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kSubmitLoan; }));
    QPointer<Route> loanRoute = nav()->top();

    AssetGroup group;
    group.id = QStringLiteral("g1");
    group.name = QStringLiteral("Family");
    NamedRoutes::push(Routes::kAssetGroupSort,
        { { QStringLiteral("groups"), QVariant::fromValue(std::vector<AssetGroup> { group }) } },
        window.get());
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kAssetGroupSort; }));
    QPointer<QWidget> sortPage = nav()->top()->content();
    auto *sortList = sortPage->findChild<QListView *>(QStringLiteral("asset_group_sort_list"));
    ASSERT_TRUE(sortList);

    // A failed picture's upload trace, from its long press.
    ImageUploadTrace trace;
    trace.id = QStringLiteral("t1");
    trace.createdAt = QDateTime::currentMSecsSinceEpoch();
    trace.status = QStringLiteral("failed");
    awaitTask(ImageUploadTraceDao().save(trace));
    FileItem::Params params;
    params.fileKey = QStringLiteral("k1");
    auto item = std::make_shared<FileItem>(params);
    item->traceId = trace.id;
    item->status = FileItem::STATUS_FAILED;
    ImageItemWidget picture(item, {}, {});
    awaitTask(picture._showUploadLog());
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kImageUploadTraceDetail; }));
    QPointer<Route> traceRoute = nav()->top();

    // The set-up guide hands over to the processing page, whose request fails.
    peer->failNext("/assetline/init", ApiFault::EmptyMessage);
    NamedRoutes::push(Routes::kAssetRecordSetting, {}, window.get());
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kAssetRecordSetting; }));
    auto *guide = qobject_cast<AssetRecordSettingPage *>(nav()->top()->content());
    ASSERT_TRUE(guide);
    guide->goToPage(2);
    tapShown(QStringLiteral("asset_record_start"));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kAssetRecordInit; }));
    QPointer<AssetRecordInitPage> init = qobject_cast<AssetRecordInitPage *>(nav()->top()->content());
    ASSERT_TRUE(init);
    ASSERT_TRUE(waitFor([&] { return init->failed(); }));

    struct Seen {
        const char *what;
        std::function<QWidget *()> page;
        QString (*text)();
    };
    const Seen seen[] = {
        { "balance sheet", [&] { return sheetRoute ? sheetRoute->content() : nullptr; },
            [] { return S::balance_sheet(); } },
        { "debt form", [&] { return loanRoute ? loanRoute->content() : nullptr; },
            [] { return S::title_add_debt(); } },
        { "group order", [&] { return sortPage.data(); }, [] { return S::asset_group_sort(); } },
        { "upload trace", [&] { return traceRoute ? traceRoute->content() : nullptr; },
            [] { return S::image_upload_detail(); } },
        { "failed set-up", [&] { return init.data(); }, [] { return S::common_operation_failed(); } },
        { "its retry", [&] { return init.data(); }, [] { return S::network_error_retry(); } },
    };
    QStringList english;
    for (const Seen &c : seen) {
        SCOPED_TRACE(c.what);
        english << c.text();
        EXPECT_TRUE(waitFor([&] { return showsText(c.page(), c.text()); }))
            << textsOf(c.page()).join(QLatin1Char('|')).toStdString();
    }
    QPointer<QWidget> oldSheet = sheetRoute->content();
    QPointer<QWidget> oldLoan = loanRoute->content();
    QPointer<QWidget> oldTrace = traceRoute->content();

    NamedRoutes::push(Routes::kSettings, {}, window.get());
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kSettings; }));
    auto *pushed = qobject_cast<SettingsPage *>(nav()->top()->content());
    ASSERT_TRUE(pushed);
    const auto pushedRow = [&]() -> QWidget * {
        SettingsPageContent *list = pushed->content();
        return list->loaded() && list->column()
            ? list->column()->findChild<QWidget *>(QStringLiteral("settings_language"))
            : nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return pushedRow() != nullptr; }));
    QTest::mouseClick(pushedRow(), Qt::LeftButton, {}, QPoint(30, pushedRow()->height() / 2));
    ASSERT_NO_FATAL_FAILURE(tapShown(QStringLiteral("language_option_zh_CN")));

    ASSERT_TRUE(waitFor([&] { return !oldSheet && !oldLoan && !oldTrace; }))
        << "the pages that only show are built again";
    for (qsizetype i = 0; i < qsizetype(std::size(seen)); ++i) {
        const Seen &c = seen[i];
        SCOPED_TRACE(c.what);
        EXPECT_NE(c.text(), english[i]);
        EXPECT_TRUE(waitFor([&] { return showsText(c.page(), c.text()); }))
            << textsOf(c.page()).join(QLatin1Char('|')).toStdString();
    }
    ASSERT_TRUE(sortPage) << "the order page keeps its state";
    EXPECT_EQ(sortPage->findChild<QListView *>(QStringLiteral("asset_group_sort_list")), sortList);
    ASSERT_TRUE(init) << "the set-up is not sent again";
    EXPECT_TRUE(init->failed());
    EXPECT_EQ(topName(), Routes::kSettings);
}

TEST_F(SettingsFlowTest, TheAppLockCodeIsSetChangedVerifiedAndRemovedFromTheSheet)
{
    startApp(QSize(1400, 900), heldAccount());
    ASSERT_NO_FATAL_FAILURE(openSettings());
    const auto typeCode = [&](const QString &digits) {
        // The entry of the sheet on top: a closed one may still be fading out.
        const auto topEntry = [&]() -> LocalAuthCodeSetWidget * {
            return topName() == QStringLiteral("lock_code_sheet")
                ? nav()->top()->findChild<LocalAuthCodeSetWidget *>(QStringLiteral("local_auth_code_set"))
                : nullptr;
        };
        ASSERT_TRUE(waitFor([&] { return topEntry() != nullptr; }));
        auto *entry = topEntry();
        for (const QChar d : digits)
            QTest::keyClick(entry, d.toLatin1());
    };
    const auto codeOn = [&](const QString &code) {
        ASSERT_NO_FATAL_FAILURE(tapShown(QStringLiteral("security_code_row")));
        ASSERT_NO_FATAL_FAILURE(typeCode(code));
        ASSERT_NO_FATAL_FAILURE(typeCode(code));
        ASSERT_TRUE(waitFor([] { return LocalAuthKit::securityType() == 2; }));
    };

    ASSERT_NO_FATAL_FAILURE(tapRow(QStringLiteral("settings_security")));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kSecurityProtectOptionSheet; }));
    EXPECT_FALSE(find(QStringLiteral("security_bio_row"))) << "no biometrics on this platform";

    // A second entry that differs is asked for again, with the warning;
    // the first entry stays.
    ASSERT_NO_FATAL_FAILURE(tapShown(QStringLiteral("security_code_row")));
    ASSERT_NO_FATAL_FAILURE(typeCode(QStringLiteral("1234")));
    ASSERT_NO_FATAL_FAILURE(typeCode(QStringLiteral("2222")));
    auto *entry = find<LocalAuthCodeSetWidget>(QStringLiteral("local_auth_code_set"));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->mismatch());
    EXPECT_EQ(entry->step(), 2);
    EXPECT_FALSE(LocalAuthKit::hasSecurityCode());
    ASSERT_NO_FATAL_FAILURE(typeCode(QStringLiteral("1234")));
    ASSERT_TRUE(waitFor([] { return LocalAuthKit::securityType() == 2; }));
    EXPECT_TRUE(LocalAuthKit::verifySecurityCode(QStringLiteral("1234")));
    EXPECT_FALSE(
        KV::getUserString(LocalAuthKit::kSecurityPinCode, QString())->contains(QStringLiteral("1234")));
    EXPECT_EQ(topName(), Routes::kSecurityProtectOptionSheet) << "the options stay open";

    // Changed: off, then on with another code.
    ASSERT_NO_FATAL_FAILURE(tapShown(QStringLiteral("security_code_row")));
    ASSERT_TRUE(waitFor([] { return LocalAuthKit::isNotSet(); }));
    ASSERT_NO_FATAL_FAILURE(codeOn(QStringLiteral("5678")));
    EXPECT_FALSE(LocalAuthKit::verifySecurityCode(QStringLiteral("1234")));
    EXPECT_TRUE(LocalAuthKit::verifySecurityCode(QStringLiteral("5678")));

    // Cancelling a new entry changes nothing.
    ASSERT_NO_FATAL_FAILURE(tapShown(QStringLiteral("security_code_row")));
    ASSERT_TRUE(waitFor([] { return LocalAuthKit::isNotSet(); }));
    ASSERT_NO_FATAL_FAILURE(tapShown(QStringLiteral("security_code_row")));
    ASSERT_NO_FATAL_FAILURE(tapShown(QStringLiteral("lock_code_cancel")));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kSecurityProtectOptionSheet; }));
    EXPECT_TRUE(LocalAuthKit::isNotSet());
    ASSERT_NO_FATAL_FAILURE(codeOn(QStringLiteral("5678")));

    // The settings row shows the mode once the sheet is closed by "Not Set".
    ASSERT_NO_FATAL_FAILURE(tapShown(QStringLiteral("security_none_row")));
    ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1 && LocalAuthKit::isNotSet(); }));
    EXPECT_FALSE(LocalAuthKit::hasSecurityCode());
    ASSERT_TRUE(waitFor([&] { return row(QStringLiteral("settings_lock_mode_-1")) != nullptr; }));
}

TEST_F(SettingsFlowTest, RowsFollowTheSignInAndTheSwitches)
{
    startApp(QSize(1400, 900), heldAccount());
    ASSERT_NO_FATAL_FAILURE(openSettings());
    const QStringList signedInOnly { "settings_asset", "settings_multi_currency", "settings_baoxiao",
        "settings_category", "settings_stat_mom", "settings_tag", "settings_clear_book",
        "settings_expand_sub" };
    for (const QString &id : signedInOnly)
        EXPECT_TRUE(row(id)) << id.toStdString();
    EXPECT_TRUE(row(QStringLiteral("settings_grace_period")));

    // The assets switch takes its two companions with it.
    ASSERT_NO_FATAL_FAILURE(tapRow(QStringLiteral("settings_asset")));
    ASSERT_TRUE(waitFor([&] {
        return row(QStringLiteral("settings_asset")) && !row(QStringLiteral("settings_grace_period"));
    }));
    EXPECT_FALSE(row(QStringLiteral("settings_balance_sheet")));
    EXPECT_FALSE(UserApiConfigs::isAssetOpen());
    ASSERT_TRUE(waitFor([&] { return !server.requestsTo("/user/updateconfig").isEmpty(); }));
    EXPECT_EQ(last("user/updateconfig").formField(QStringLiteral("v")), QStringLiteral("{\"asseton2\":0}"));

    // Signed out: those rows go, the rest stays.
    AccountManager::instance().onPreLogin(std::nullopt, std::nullopt);
    eventBus().sendEvent(QStringLiteral("account.change"), false);
    ASSERT_TRUE(waitFor(
        [&] { return row(QStringLiteral("settings_coupon")) && !row(QStringLiteral("settings_tag")); }));
    for (const QString &id : signedInOnly)
        EXPECT_FALSE(row(id)) << id.toStdString();
    for (const char *id : { "settings_coupon", "settings_bill_image", "settings_import", "settings_export",
             "settings_quick_open", "settings_thousands", "settings_security", "settings_labs",
             "settings_language" })
        EXPECT_TRUE(row(QString::fromLatin1(id))) << id;
    EXPECT_FALSE(row(QStringLiteral("settings_beian"))) << "no filing number in English";

    // Desktop: an entry with a pane opens beside the list.
    ASSERT_NO_FATAL_FAILURE(tapRow(QStringLiteral("settings_labs")));
    auto *page = window->findChild<SettingsPage *>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return page->rightPane() != nullptr; }));
    EXPECT_EQ(page->index(), QStringLiteral("lab"));
    EXPECT_EQ(page->rightPane()->objectName(), QStringLiteral("labs_page"));
    EXPECT_NEAR(double(page->content()->width()) / page->width(), 0.4, 0.02);
    EXPECT_EQ(nav()->depth(), 1) << "nothing pushed";
    // Feedback's pane is the entry page, which asks the server for the mode.
    ASSERT_NO_FATAL_FAILURE(tapRow(QStringLiteral("settings_feedback")));
    ASSERT_TRUE(waitFor([&] { return page->index() == QLatin1String("feedback") && page->rightPane(); }));
    EXPECT_EQ(page->rightPane()->objectName(), QStringLiteral("feedback_entry_page"));
    EXPECT_EQ(SettingsPage::rightRouteFor(QStringLiteral("nothing")), QStringLiteral("CrossPlatformPage"));
}

// Esc closes the wide settings' right pane and leaves the settings open;
// with no browser to be found, the user guide says so and shows its address.
TEST_F(SettingsFlowTest, EscClosesTheRightPaneAndAGuideNoBrowserOpensShowsItsAddress)
{
    QList<QUrl> launched;
    struct LauncherReset {
        ~LauncherReset() { setUrlLauncher(nullptr); }
    } launcherReset;
    setUrlLauncher([&](const QUrl &u) {
        launched << u;
        return false;
    });
    startApp(QSize(1400, 900), heldAccount());
    ASSERT_NO_FATAL_FAILURE(openSettings());
    ASSERT_NO_FATAL_FAILURE(tapRow(QStringLiteral("settings_labs")));
    auto *page = window->findChild<SettingsPage *>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return page->rightPane() != nullptr && page->rightPane()->isVisible(); }));
    page->rightPane()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return page->rightPane() == nullptr; }));
    EXPECT_TRUE(page->index().isEmpty());
    EXPECT_TRUE(row(QStringLiteral("settings_language"))) << "the list stays";

    ASSERT_NO_FATAL_FAILURE(tapRow(QStringLiteral("settings_user_guide")));
    ASSERT_TRUE(waitFor([&] { return !launched.isEmpty(); }));
    const QString address = launched.first().toString();
    EXPECT_TRUE(address.contains(QStringLiteral("/guide.html"))) << address.toStdString();
    const auto toastShown = [&] {
        for (QWidget *w : window->findChildren<QWidget *>(QStringLiteral("toast")))
            if (w->accessibleName().startsWith(S::common_open_link_failed(QString()))
                && w->accessibleName().contains(QStringLiteral("/guide.html")))
                return true;
        return false;
    };
    EXPECT_TRUE(waitFor(toastShown)) << "says that nothing opened it, with the address";
}

// Shown as a plain page (a window below desktop width), the settings'
// feedback entry opens the help centre.
TEST_F(SettingsFlowTest, TheNarrowSettingsFeedbackEntryOpensTheHelpCentre)
{
    startApp(QSize(500, 900), heldAccount());
    NamedRoutes::push(Routes::kSettings, {}, window.get());
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kSettings; }));
    ASSERT_NO_FATAL_FAILURE(tapRow(QStringLiteral("settings_feedback")));
    EXPECT_TRUE(waitFor([&] { return topName() == QLatin1String("GuideHomePage"); }))
        << topName().toStdString();
}

TEST_F(SettingsFlowTest, TheSecondGenerationPagesShowTheirRowsBySignInAndSwitch)
{
    startApp(QSize(1400, 900), heldAccount());
    const auto open = [&](RouteName route) -> SettingsListPage * {
        NamedRoutes::push(route, {}, window.get());
        if (!waitFor([&] { return topName() == route; }))
            return nullptr;
        return qobject_cast<SettingsListPage *>(nav()->top()->content());
    };
    const auto rows = [](SettingsListPage *page) {
        page->rebuildNow();
        QStringList ids;
        for (auto *tile : page->column()->findChildren<DVTappable *>())
            if (tile->inherits("DVListTile"))
                ids << tile->objectName();
        return ids;
    };
    const auto close = [&] {
        nav()->pop();
        ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; }));
    };

    SettingsListPage *assets = open(Routes::kAssetManageSettingV2);
    ASSERT_TRUE(assets);
    EXPECT_EQ(rows(assets),
        (QStringList { "asset_switch", "grace_period_switch", "asset_record_switch", "debt_loan_switch" }));
    ASSERT_TRUE(UserSwitches::toggle(UserSwitch::DebtLoan));
    ASSERT_TRUE(UserSwitches::toggle(UserSwitch::Asset));
    EXPECT_EQ(rows(assets), QStringList { "asset_switch" });
    ASSERT_TRUE(UserSwitches::toggle(UserSwitch::Asset));
    EXPECT_EQ(rows(assets).size(), 4);
    EXPECT_FALSE(UserSwitches::value(UserSwitch::DebtLoan)) << "kept while hidden";
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/user/updateconfig").size() == 2; }))
        << "debt management never reaches the server";
    ASSERT_NO_FATAL_FAILURE(close());

    // The chips keep their order whatever order the switches came on in.
    ASSERT_TRUE(open(Routes::kBillKeyboardManageSettingV2));
    ASSERT_TRUE(UserSwitches::toggle(UserSwitch::Coupon) || UserSwitches::value(UserSwitch::Coupon));
    ASSERT_TRUE(UserSwitches::toggle(UserSwitch::BillTime));
    if (!UserSwitches::value(UserSwitch::Coupon))
        UserSwitches::toggle(UserSwitch::Coupon);
    EXPECT_EQ(BillKeyboardManageSettingPageV2::previewChips(),
        (QStringList { S::date_today() + " 16:46", S::bill_image_title(), S::coupon(), QString() }));
    ASSERT_NO_FATAL_FAILURE(close());

    SettingsListPage *bills = open(Routes::kBillManageSettingV2);
    ASSERT_TRUE(bills);
    EXPECT_EQ(rows(bills), (QStringList { "bill_manage_import", "bill_manage_export", "bill_manage_clear" }));
    ASSERT_NO_FATAL_FAILURE(close());
    SettingsListPage *quick = open(Routes::kQuickFunctionManageSettingV2);
    ASSERT_TRUE(quick);
    EXPECT_EQ(rows(quick).size(), 9);
    ASSERT_NO_FATAL_FAILURE(close());

    // Signed out.
    AccountManager::instance().onPreLogin(std::nullopt, std::nullopt);
    bills = open(Routes::kBillManageSettingV2);
    ASSERT_TRUE(bills);
    EXPECT_EQ(rows(bills), (QStringList { "bill_manage_import", "bill_manage_export" }));
    EXPECT_FALSE(bills->column()->findChild<QWidget *>(QStringLiteral("bill_manage_export"))->isEnabled());
    ASSERT_NO_FATAL_FAILURE(close());
    quick = open(Routes::kQuickFunctionManageSettingV2);
    ASSERT_TRUE(quick);
    EXPECT_EQ(rows(quick).size(), 7) << "four and three";
}

} // namespace

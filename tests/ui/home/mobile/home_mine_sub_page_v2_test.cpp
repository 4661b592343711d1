/*
 * Drives the mine tab as a user would, with real clicks, keys and wheel turns, inside a small
 * navigator, and checks what it shows and which page each entry opens. The fixture registers the
 * app's routes, then replaces those of other features with stubs that log name and arguments. A
 * test normally signs in through the session, opens the tab, taps an entry and reads the log or
 * the navigator's top page. Account changes reach an open tab through event bus messages, and
 * theme choices through a store held in the fixture. Session, theme, routes and image cache are
 * process-wide, so what a test alters there is put back.
 */
#include "core/core/l10n/text_state_guard.h"
#include "core/eventbus/event_bus.h"
#include "core/image/network_image_cache.h"
#include "core/l10n/language_manager.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "support/window_wheel.h"
#include "ui/base/animations.h"
#include "ui/home/mobile/home_mine_sub_page_v2.h"
#include "ui/home/mobile/home_v2_scaffold.h"
#include "ui/main/app_routes.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/notice/upgrade_info_dialog.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// The mine tab in a navigator; every page it opens is recorded by name.
class HomeMineSubPageV2Test : public PresenterFixture {
protected:
    // The order matters: the app's routes go in first, so that the stubs defined after them take
    // over the listed names. A name left out of the list, such as the version history dialog,
    // keeps the app's real page.
    void SetUp() override
    {
        PresenterFixture::SetUp();
        ThemeState::instance().setThemeId(kThemeIdLight);
        Animations::setInstant(true);
        NamedRoutes::resetForTest();
        // The app's own routes, with the pages of other features recorded.
        registerAppRoutes();
        for (RouteName name : { Routes::kAccountInfo, Routes::kLoginV2, Routes::kBudgetManage,
                 Routes::kBxManage, Routes::kCategoryManage, Routes::kTagManage, Routes::kRepeatTaskTab,
                 Routes::kSavingPlanHome, Routes::kCardManage, Routes::kMultiCurrencySettingV2,
                 Routes::kBillKeyboardManageSettingV2, Routes::kQuickFunctionManageSettingV2,
                 Routes::kBillManageSettingV2, Routes::kLabs, Routes::kSecurityProtectOptionSheet,
                 Routes::kFeedbackEntry, Routes::kCrossPlatform, Routes::kAssetManageSettingV2 }) {
            // The lambda outlives this loop, so it captures its own copy of the name.
            const QString n = name;
            NamedRoutes::define(name, [this, n](const QVariantMap &args) {
                opened << qMakePair(n, args);
                return pageRoute(n, new QLabel(n));
            });
        }
        // Reads and writes of the theme choice land in storedTheme instead of the real settings.
        // Both lambdas hold this fixture, so TearDown has to replace them.
        ThemeHelper::setStore(
            [this] { return storedTheme; }, [this](const QString &id) { storedTheme = id; });
    }
    // The window goes first, while the routes and the theme store its pages may use still exist.
    // The stubs and store lambdas point at this fixture and must be gone before it is destroyed.
    void TearDown() override
    {
        host.reset();
        pumpEvents(5);
        ThemeHelper::setStore({}, {});
        ThemeState::instance().setThemeId(kThemeIdLight);
        NamedRoutes::resetForTest();
        // Back to the test binary's default: later suites in this process expect it.
        Animations::setInstant(true);
        PresenterFixture::TearDown();
    }
    // Puts an account in the session without telling anyone: a tab that is already open needs an
    // account event afterwards. Without a token the user data stays in place, which is how a
    // signed-out account that still has a name is built. An absent name or avatar leaves its key
    // out of the JSON, unlike a blank one. The registration time is in seconds.
    void signInAs(std::optional<QString> name, qint64 registered, bool withToken = true,
        std::optional<QString> avatar = std::nullopt)
    {
        Json user = Json::object();
        user["id"] = uid.toStdString();
        if (name)
            user["name"] = name->toStdString();
        if (avatar)
            user["avatar"] = avatar->toStdString();
        user["time"] = registered;
        SessionContext::instance().setAccount(
            uid, withToken ? std::optional<QString>(QStringLiteral("tok")) : std::nullopt, user);
    }
    // Builds a stack of two pages, a plain home label and the tab on top of it. The depth of 2 is
    // what tapAndRoute returns to, and the label gives the back button somewhere to go.
    void open(bool showBack = false)
    {
        host = std::make_unique<QWidget>();
        host->resize(420, 760);
        nav = new Navigator(host.get());
        nav->setGeometry(0, 0, 420, 760);
        nav->pushPage(new QLabel(QStringLiteral("home")), QStringLiteral("/"));
        tab = new HomeMineSubPageV2(showBack);
        nav->pushPage(tab, Routes::kHomeMineSubV2);
        host->show();
        pumpEvents(3);
    }
    // Gives null when the tab has no such button, which the tests also use to prove that a row is
    // absent.
    QAbstractButton *button(const QString &id) const { return tab->findChild<QAbstractButton *>(id); }
    // Clicks an entry and tells which page it opened. A stubbed route is found by the growth of
    // the log; a real one is not logged, so its name comes from the navigator's top page if the
    // stack got deeper. An empty result means nothing opened, and an unknown id comes back as
    // "missing" plus the id, so the comparison fails with a readable text instead of a crash.
    QString tapAndRoute(const QString &id)
    {
        QAbstractButton *b = button(id);
        if (!b)
            return QStringLiteral("missing ") + id;
        const int before = opened.size();
        const int depth = nav->depth();
        QTest::mouseClick(b, Qt::LeftButton);
        pumpEvents(5);
        QString name = opened.size() > before ? opened.last().first : QString();
        if (name.isEmpty() && nav->depth() > depth && nav->top())
            name = nav->top()->name();
        // Depth 2 is home plus tab. Popping only above that closes the opened page and never the
        // tab, so calls can follow one another.
        if (nav->depth() > 2)
            nav->pop();
        pumpEvents(3);
        return name;
    }
    qint64 nowSec() const { return kStart / 1000; }

    TextStateGuard texts;
    // Starts as a value that is neither empty nor a theme id, so a write that never happened
    // cannot pass for the choice of System.
    QString storedTheme = QStringLiteral("unset");
    std::unique_ptr<QWidget> host;
    // Turns null by itself when the window is destroyed; the tab pointer below does not, and is
    // valid only while its window lives.
    QPointer<Navigator> nav;
    HomeMineSubPageV2 *tab = nullptr;
    QList<QPair<QString, QVariantMap>> opened;
};

// The wheel over a row scrolls the tab as over its margins, and once
// scrolled the rows do not show through the title bar.
TEST_F(HomeMineSubPageV2Test, TheWheelOverARowScrollsTheTabUnderAClearTitleBar)
{
    signInAs(QStringLiteral("Amy"), nowSec());
    open();
    // A window 500 high instead of 760 makes the content overflow, without which there would be
    // nothing to scroll.
    host->resize(420, 500);
    nav->setGeometry(0, 0, 420, 500);
    auto *scroll = tab->findChild<QScrollArea *>(QStringLiteral("home_mine_scroll"));
    ASSERT_TRUE(scroll);
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; })) << "a tab taller than the window";

    // Picks the first visible row whose bottom edge lies inside the viewport, since a wheel event
    // aimed at a clipped row could land outside the scroll area.
    MineSettingRow *row = nullptr;
    for (auto *r : tab->findChildren<MineSettingRow *>())
        if (!row && r->isVisible()
            && r->mapTo(scroll->viewport(), QPoint(0, r->height())).y() < scroll->viewport()->height())
            row = r;
    ASSERT_TRUE(row);
    wheelThroughWindow(row, row->rect().center());
    wheelThroughWindow(row, row->rect().center());
    EXPECT_GT(bar->value(), 0);

    // Scrolled well past the top, whatever row lies under the title bar it
    // looks the same.
    const QRect titleBar(0, 0, tab->width(), HomeV2Scaffold::kAppBarHeight);
    // The two grabs are taken at 100 and at the maximum. This keeps them more than two title bar
    // heights apart, so different content lies under the bar each time and equal images mean that
    // none of it shows through.
    ASSERT_GT(bar->maximum(), 2 * HomeV2Scaffold::kAppBarHeight + 100);
    bar->setValue(100);
    pumpEvents(3);
    const QImage scrolled = tab->grab(titleBar).toImage();
    bar->setValue(bar->maximum());
    pumpEvents(3);
    EXPECT_EQ(tab->grab(titleBar).toImage(), scrolled);
}

// The tab is opened once, before the first sign-in, so each case has to arrive through the
// account.change event. Registered 60 seconds ago reads as day 1, with the singular suffix; 10 *
// 86400 + 60 = 864060 seconds ago reads as day 10, not 11. The name is trimmed, and a blank one
// falls back to the signed-out text although the card still opens the account page. Only the
// missing token sends the tap to the login page.
TEST_F(HomeMineSubPageV2Test, TheUserCardFollowsTheAccount)
{
    struct Case {
        const char *what;
        std::optional<QString> name;
        qint64 registered;
        bool token;
        QString shownName;
        QString dayLine;
        QString opens;
    } cases[] = {
        { "registered today", QStringLiteral("  Amy "), nowSec() - 60, true, QStringLiteral("Amy"),
            S::register_day_prefix() + QStringLiteral(" 1 ") + S::register_day_suffix_1(),
            Routes::kAccountInfo },
        { "ten days in", QStringLiteral("Amy"), nowSec() - 10 * 86400 - 60, true, QStringLiteral("Amy"),
            S::register_day_prefix() + QStringLiteral(" 10 ") + S::register_day_suffix(),
            Routes::kAccountInfo },
        { "a blank name keeps the day line", QStringLiteral("   "), nowSec() - 60, true, S::not_login(),
            S::register_day_prefix() + QStringLiteral(" 1 ") + S::register_day_suffix_1(),
            Routes::kAccountInfo },
        { "no token: signed out", QStringLiteral("Amy"), nowSec(), false, S::not_login(), QString(),
            Routes::kLoginV2 },
    };
    open();
    for (const Case &c : cases) {
        signInAs(c.name, c.registered, c.token);
        eventBus().sendEvent(QStringLiteral("account.change"));
        pumpEvents(3);
        EXPECT_EQ(tab->userName(), c.shownName) << c.what;
        EXPECT_EQ(tab->dayLine(), c.dayLine) << c.what;
        EXPECT_EQ(tapAndRoute(QStringLiteral("mine_user_card")), c.opens) << c.what;
    }
}

// Each case differs in one thing that could keep the picture away: no address, a blank one,
// unreadable bytes, or no token. The account.refresh event makes the open card take up the new
// user data.
TEST_F(HomeMineSubPageV2Test, TheUserCardShowsTheAvatarPictureElseTheInitial)
{
    // The pictures are in the image cache already: nothing is downloaded.
    QImage red(64, 64, QImage::Format_RGB32);
    // One solid colour in a lossless format lets a single pixel, compared exactly, tell the
    // picture from the drawn fallback.
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    const QString picture = QStringLiteral("https://img.test/mine-avatar-red.png");
    const QString broken = QStringLiteral("https://img.test/mine-avatar-broken.png");
    NetworkImageCache &cache = NetworkImageCache::instance();
    cache.store(picture, png);
    cache.store(broken, QByteArray("not a picture"));
    struct Case {
        const char *what;
        std::optional<QString> avatar;
        bool token;
        bool pictureShown;
    } cases[] = {
        { "signed in with a picture", picture, true, true },
        { "no picture", std::nullopt, true, false },
        { "a blank address", QStringLiteral("  "), true, false },
        { "a picture that cannot be read", broken, true, false },
        { "signed out keeps the picture away", picture, false, false },
    };
    open();
    for (const Case &c : cases) {
        signInAs(QStringLiteral("Amy"), nowSec() - 60, c.token, c.avatar);
        eventBus().sendEvent(QStringLiteral("account.refresh"));
        pumpEvents(3);
        auto *card = tab->findChild<QAbstractButton *>(QStringLiteral("mine_user_card"));
        ASSERT_NE(card, nullptr) << c.what;
        const QImage drawn = card->grab().toImage();
        // The middle of the avatar circle (16 in, 46 across, centred).
        const QColor mid = drawn.pixelColor(16 + 23, card->height() / 2);
        EXPECT_EQ(mid.rgb() == QColor(Qt::red).rgb(), c.pictureShown) << c.what;
    }
    // The cache is shared by the whole process, so both entries are taken out again for the tests
    // that follow.
    for (const QString &url : { picture, broken }) {
        cache.removeFile(url);
        cache.evict(url);
    }
}

// Taps the entries one after another on the same tab, which works because tapAndRoute closes each
// page before the next tap. All but the version history lead to stubs; that one opens the real
// dialog and is recognised by the name of the navigator's top page.
TEST_F(HomeMineSubPageV2Test, EntriesOpenTheirPages)
{
    open();
    struct Case {
        const char *id;
        RouteName route;
    } cases[] = {
        { "mine_manage_nav_budget", Routes::kBudgetManage },
        { "mine_manage_nav_baoxiao", Routes::kBxManage },
        { "mine_manage_cate", Routes::kCategoryManage },
        { "mine_manage_tag", Routes::kTagManage },
        { "mine_row_fenqi", Routes::kRepeatTaskTab },
        { "mine_row_saving", Routes::kSavingPlanHome },
        { "mine_row_card", Routes::kCardManage },
        { "mine_row_multi", Routes::kMultiCurrencySettingV2 },
        { "mine_row_keyboard", Routes::kBillKeyboardManageSettingV2 },
        { "mine_row_short", Routes::kQuickFunctionManageSettingV2 },
        { "mine_row_bill", Routes::kBillManageSettingV2 },
        { "mine_labs_entry", Routes::kLabs },
        { "mine_row_psw", Routes::kSecurityProtectOptionSheet },
        { "mine_row_feedback", Routes::kFeedbackEntry },
        { "mine_version_history_entry", Routes::kUpgradeInfoDialog },
        { "mine_cross_platform_button", Routes::kCrossPlatform },
    };
    for (const Case &c : cases)
        EXPECT_EQ(tapAndRoute(QString::fromLatin1(c.id)), c.route.toString()) << c.id;
    // The version row opens the app's own version history sheet.
    QTest::mouseClick(button(QStringLiteral("mine_version_history_entry")), Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return host->findChild<UpgradeInfoDialog *>() != nullptr; }, 3000));
    // The sheet was opened by a direct click, so it is closed by hand; otherwise it would still
    // cover the tab at the next tap.
    nav->pop();
    pumpEvents(3);
    // The category page opens on the current book's first tab.
    tapAndRoute(QStringLiteral("mine_manage_cate"));
    EXPECT_EQ(opened.last().second.value(QStringLiteral("tab")).toInt(), 0);
    // The version row reads its name and build number.
    auto *version = qobject_cast<MineSettingRow *>(button(QStringLiteral("mine_version_history_entry")));
    ASSERT_NE(version, nullptr);
    const PackageInfo &p = DeviceInfoCompat::instance().packageInfo;
    // Version 1.2.3 with build number 45 would read "1.2.3-45".
    EXPECT_EQ(version->fields().trailingText, p.version + QStringLiteral("-") + p.buildNumber);
    // The spoken name joins title and value with a full-width comma, so a screen reader gives the
    // current value along with the row.
    EXPECT_EQ(version->accessibleName(),
        S::app_version_history() + QStringLiteral("，") + version->fields().trailingText);
    // No automatic-bookkeeping or privacy rows on this platform.
    EXPECT_EQ(button(QStringLiteral("mine_row_smart")), nullptr);
    EXPECT_EQ(button(QStringLiteral("mine_row_beian")), nullptr);
}

TEST_F(HomeMineSubPageV2Test, ThemeChooserStoresAndAppliesTheChoice)
{
    struct Name {
        const char *id;
        QString name;
    } names[] = { { "dblack", S::theme_id_dark() }, { "white", S::theme_id_white() },
        { "", S::theme_id_auto() }, { "odd", S::theme_id_auto() } };
    // An empty id and an unknown one both read as the automatic theme, so a stored value the app
    // does not know still gets a label.
    for (const Name &n : names)
        EXPECT_EQ(HomeMineSubPageV2::_getThemeName(QString::fromLatin1(n.id)), n.name) << n.id;

    open();
    // Opened with the space key rather than a click, which also proves that the row can be worked
    // from the keyboard.
    QTest::keyClick(button(QStringLiteral("mine_theme_entry")), Qt::Key_Space);
    pumpUntil(
        [&] { return host->findChild<QWidget *>(QStringLiteral("mine_theme_sheet")) != nullptr; }, 3000);
    // Rows: System, Light, Dark.
    auto *dark = host->findChild<QAbstractButton *>(QStringLiteral("mine_theme_sheet_row_2"));
    ASSERT_NE(dark, nullptr);
    QTest::mouseClick(dark, Qt::LeftButton);
    pumpEvents(5);
    // A choice has two effects, checked apart: it is written to the store for later and applied to
    // the running theme at once.
    EXPECT_EQ(storedTheme, QStringLiteral("dblack"));
    EXPECT_EQ(ThemeState::instance().themeId(), QStringLiteral("dblack"));
    auto *row = qobject_cast<MineSettingRow *>(button(QStringLiteral("mine_theme_entry")));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->fields().trailingText, S::theme_id_dark());
    EXPECT_EQ(row->accessibleName(), S::title_theme() + QStringLiteral("，") + S::theme_id_dark());

    // System is expressed by an empty id, which has to reach both the store and the live theme.
    HomeMineSubPageV2::_setTheme(QString());
    EXPECT_EQ(storedTheme, QString()) << "System removes the stored choice";
    EXPECT_EQ(ThemeState::instance().themeId(), QString());
}

TEST_F(HomeMineSubPageV2Test, LanguageChooserTakesASupportedLocale)
{
    open();
    QTest::mouseClick(button(QStringLiteral("mine_language_entry")), Qt::LeftButton);
    pumpUntil(
        [&] { return host->findChild<QWidget *>(QStringLiteral("mine_language_sheet")) != nullptr; }, 3000);
    QWidget *sheet = host->findChild<QWidget *>(QStringLiteral("mine_language_sheet"));
    ASSERT_NE(sheet, nullptr);
    // Only buttons with the row prefix are counted, so other buttons in the sheet do not change
    // the number.
    int rows = 0;
    for (QAbstractButton *b : sheet->findChildren<QAbstractButton *>())
        rows += b->objectName().startsWith(QStringLiteral("mine_language_sheet_row_")) ? 1 : 0;
    EXPECT_EQ(rows, 4);
    // Language names as people write them, never a locale's bracketed parts.
    for (const auto &[name, locale] : HomeMineSubPageV2::languageRows())
        EXPECT_FALSE(name.contains(u'[') || name.contains(u']')) << name.toStdString();
    EXPECT_EQ(HomeMineSubPageV2::languageRows().at(2).first, QStringLiteral("繁體中文（香港）"));
    // Rows count from 0 here too: row 2 is the Hong Kong entry checked above and row 3 is English.
    auto *english = sheet->findChild<QAbstractButton *>(QStringLiteral("mine_language_sheet_row_3"));
    ASSERT_NE(english, nullptr);
    QTest::mouseClick(english, Qt::LeftButton);
    pumpEvents(5);
    EXPECT_EQ(LanguageManager::getCurrentLocaleNoneNull().languageCode, QStringLiteral("en"));
    // The sheet is a page of the navigator under its own name, so it has closed once the top page
    // has another name.
    pumpUntil(
        [&] { return nav->top() && nav->top()->name() != QStringLiteral("mine_language_sheet"); }, 3000);
    EXPECT_EQ(nav->top()->name(), Routes::kHomeMineSubV2) << "the chooser closed";
    // French is not among the offered languages; the refusal is told by the return value.
    EXPECT_FALSE(tab->_setLanguage(AppLocale::of(QStringLiteral("fr"))));

    // Opened again, the chooser marks English and nothing else.
    QTest::mouseClick(button(QStringLiteral("mine_language_entry")), Qt::LeftButton);
    // Waits for a sheet that is visible, not merely present, before its rows are read.
    ASSERT_TRUE(pumpUntil(
        [&] {
            QWidget *s = host->findChild<QWidget *>(QStringLiteral("mine_language_sheet"));
            return s && s->isVisible();
        },
        3000));
    sheet = host->findChild<QWidget *>(QStringLiteral("mine_language_sheet"));
    // Collects every marked button in the sheet, so a second mark left on the former language
    // would fail the comparison as surely as a missing one.
    QStringList marked;
    for (QAbstractButton *b : sheet->findChildren<QAbstractButton *>())
        if (b->property("selected").toBool())
            marked << b->objectName();
    EXPECT_EQ(marked, QStringList { QStringLiteral("mine_language_sheet_row_3") });
}

TEST_F(HomeMineSubPageV2Test, APushedPageGoesBackAndLeavesTheHomeAlone)
{
    open(true);
    auto *back = button(QStringLiteral("home_mine_back_button"));
    ASSERT_NE(back, nullptr);
    // The chevron is drawn, not an empty tap area.
    ASSERT_TRUE(back->isVisible());
    EXPECT_GE(back->width(), 40);
    EXPECT_GE(back->height(), 40);
    // The button is rendered onto a transparent image without its window background, so opaque
    // pixels can only come from what is drawn on it. More than 12 pixels above half opacity count
    // as a visible chevron.
    QImage drawn(back->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    back->render(&drawn, {}, {}, QWidget::DrawChildren);
    int inked = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            inked += qAlpha(drawn.pixel(x, y)) > 128;
    EXPECT_GT(inked, 12);
    EXPECT_EQ(back->toolTip(), S::a11y_back());
    QTest::mouseClick(button(QStringLiteral("mine_row_asset")), Qt::LeftButton);
    pumpEvents(5);
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.last().first, Routes::kAssetManageSettingV2);
    nav->pop();
    pumpEvents(5);
    EXPECT_EQ(nav->top()->name(), Routes::kHomeMineSubV2);
    // With the settings page popped, the stack is home plus tab again, so the back button must
    // take away exactly one page, the tab itself.
    const int depth = nav->depth();
    QTest::mouseClick(back, Qt::LeftButton);
    pumpEvents(5);
    EXPECT_EQ(nav->depth(), depth - 1);
}

} // namespace

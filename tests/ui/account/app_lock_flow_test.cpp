// The app lock in the running app: set in the settings, due after a minute
// in the background, unlocked by keys, slowed down by wrong codes, and the
// help sheet's way out.
#include "account_app_fixture.h"
#include "core/routes/route_names.h"

#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/home/home_page.h"
#include "ui/home/side/left_side_item_widget.h"
#include "ui/home/side/pc_left_side.h"
#include "ui/navigator/navigator.h"
#include "ui/settings/security_protect_option_sheet.h"
#include "ui/settings/settings_page.h"
#include "ui/theme/theme_state.h"

#include <QKeyEvent>

namespace {

// Runs the lock through the whole app. A code is set in the settings or stored with storeLock()
// before start(); time away then passes on the fixture's manual clock, and the lock screen is
// opened with typed or tapped keys. Four digits complete a code, so there is no confirm step
// anywhere. The lock screen, its panel and the settings rows are looked up anew on each use,
// because they come and go with each lock. The last test needs no app and drives the code entry
// widget alone.
class AppLockFlowTest : public AccountAppFixture {
protected:
    HomePage *home() const { return window->findChild<HomePage *>(); }
    SettingsPageContent *settings() const { return window->findChild<SettingsPageContent *>(); }
    QWidget *settingsRow(const QString &id) const
    {
        // Null until the settings have loaded and built their column, so callers can poll it as a
        // condition.
        SettingsPageContent *s = settings();
        return s && s->loaded() && s->column() ? s->column()->findChild<QWidget *>(id) : nullptr;
    }
    void openSettingsRow(const QString &id)
    {
        for (LeftSideItemWidget *item : home()->leftSide()->items())
            if (item->key() == HomeNavKey::settings)
                tap(item);
        // The settings build their rows after the tap, so the row is awaited before it is clicked,
        // near its left edge at half its height.
        ASSERT_TRUE(waitFor([&] { return settingsRow(id) != nullptr; })) << id.toStdString();
        QWidget *r = settingsRow(id);
        QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(30, r->height() / 2));
    }
    // Empty when nothing is locked or the panel is not a code panel, so a comparison fails instead
    // of crashing.
    QString title() const { return codePanel() ? codePanel()->titleText() : QString(); }
    void sendKey(QWidget *to, QEvent::Type type, Qt::Key key, const QString &text, bool repeat = false)
    {
        // Sends one single event, where QTest::keyClick would send a press and a release and
        // cannot mark a repeat. sendEvent() delivers at once and does not take ownership, so the
        // event may live on the stack.
        QKeyEvent e(type, key, Qt::NoModifier, text, repeat);
        QApplication::sendEvent(to, &e);
    }
};

TEST_F(AppLockFlowTest, ACodeSetInTheSettingsLocksTheAppAfterAMinuteAwayAndTheKeysUnlockIt)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // No code is stored yet, so the app must start unlocked.
    EXPECT_FALSE(lockScreen());
    ASSERT_NO_FATAL_FAILURE(openSettingsRow(QStringLiteral("settings_security")));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kSecurityProtectOptionSheet; }));
    ASSERT_NO_FATAL_FAILURE(tapShownInWindow(QStringLiteral("security_code_row")));
    // The new code is typed twice, the second time to confirm it. The entry is looked up in both
    // rounds, and both times it must have the focus by itself.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(waitFor(
            [&] { return find<LocalAuthCodeSetWidget>(QStringLiteral("local_auth_code_set")) != nullptr; }));
        auto *entry = find<LocalAuthCodeSetWidget>(QStringLiteral("local_auth_code_set"));
        // The keyboard goes to the entry without a click on a key first.
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == entry; }));
        if (i == 0) {
            // A phone keypad's width in the middle of the wide window, not
            // keys spread across it.
            auto *keys = entry->findChild<PinCodePanel *>(QStringLiteral("pin_code_panel"));
            ASSERT_TRUE(keys);
            EXPECT_LE(keys->width(), PinCodePanel::kMaxWidth);
            // Centres are whole pixels and rounding can shift them, so two pixels of difference
            // are allowed.
            EXPECT_LE(std::abs(keys->geometry().center().x() - entry->rect().center().x()), 2);
        }
        for (const char d : { '2', '5', '8', '0' })
            QTest::keyClick(QApplication::focusWidget(), d);
    }
    // Saving runs as a task of its own, so the stored type is awaited; 2 is the type of a lock by
    // code alone.
    ASSERT_TRUE(waitFor([] { return LocalAuthKit::securityType() == 2; }));
    EXPECT_FALSE(lockScreen()) << "setting the code does not lock at once";

    // One second more than the interval, because an absence of exactly the interval does not lock
    // yet.
    awayFor(LocalAuthKit::Security_Auth_Interval + 1000);
    ASSERT_TRUE(locked()) << "a minute in the background locks";
    EXPECT_EQ(lockScreen()->geometry(), window->rect()) << "the whole window, the open sheet included";
    ASSERT_TRUE(codePanel());
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == codePanel(); }))
        << "the keys go to the panel";
    EXPECT_EQ(title(), S::security_code_title());
    shot(QStringLiteral("lock_screen.png"));

    typeKeys(QStringLiteral("1111"));
    // The fourth digit checks the code without a further key. The entry is emptied afterwards, so
    // the right code can be typed straight on.
    EXPECT_EQ(title(), S::security_code_verify_failed());
    EXPECT_EQ(codePanel()->entry(), QString()) << "a wrong code is cleared";
    EXPECT_TRUE(lockScreen());
    typeKeys(QStringLiteral("2580"));
    ASSERT_TRUE(unlocked());
    EXPECT_EQ(topName(), Routes::kSecurityProtectOptionSheet) << "the app is as it was left";
    EXPECT_EQ(LockAttempts::failures(), 0) << "a right code forgets the wrong one";

    // The window really hidden, as the desktop reports a window put away.
    window->hide();
    // The moment of hiding must be noted before the clock moves. Noted afterwards, it would
    // already include the added minute and the time away would come out as zero.
    ASSERT_TRUE(waitFor([&] { return mainApp()->state().lastPauseTime() > 0; }));
    clock->clock->advanceMs(LocalAuthKit::Security_Auth_Interval + 1000);
    window->show();
    // Before any event is handled: X11 activates the window only on a click,
    // and the page must not be readable until then.
    // (The page itself, not a search: the lock of the last unlock may wait for its deletion.)
    QPointer<QWidget> lock = mainApp()->lockScreen();
    // No events are pumped between show() and this check; a wait here would hide a lock that comes
    // too late.
    ASSERT_TRUE(lock && lock->isVisible()) << "a minute hidden locks the moment the window is shown";
    EXPECT_EQ(lock->geometry(), window->rect());
    {
        // Opaque: the page beneath leaves no trace on the lock's surface.
        const QImage surface = lock->grab().toImage();
        const QRgb card = currentTheme().color(ColorRole::Card).rgb();
        const QRgb canvas = currentTheme().color(ColorRole::Canvas).rgb();
        const QRgb first = surface.pixelColor(0, 0).rgb();
        // The first pixel must be a plain theme colour, and it then serves as the reference for
        // the others.
        ASSERT_TRUE(first == card || first == canvas) << "a theme colour, not the page mixed in";
        // Samples the top 40 rows at every seventh column; at a width of 1400 pixels that is 200
        // columns, or 8000 points. Anything showing through from the page would differ from the
        // reference somewhere.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < surface.width(); x += 7)
                ASSERT_EQ(surface.pixelColor(x, y).rgb(), first) << x << "," << y;
    }
    ASSERT_TRUE(locked());
    // The desktop activates the window it shows again; its keys go to the lock.
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == codePanel(); }))
        << "the keys go to the panel";
    shot(QStringLiteral("lock_after_hide.png"));
    typeKeys(QStringLiteral("2580"));
    ASSERT_TRUE(unlocked());
}

TEST_F(AppLockFlowTest, TheLockIsDueAtStartAfterAMinuteAwayAndAfterAnAccountChangeButNeverWithoutACode)
{
    // Stored before the app starts, since the lock is decided while it starts.
    storeLock(2);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(locked()) << "a stored lock is due at start";
    EXPECT_EQ(lockScreen()->parentWidget(), window.get())
        << "built before the window, it moved up to cover it";
    EXPECT_EQ(lockScreen()->geometry(), window->rect());
    typeKeys(QStringLiteral("1234"));
    ASSERT_TRUE(unlocked());

    // Each step begins unlocked: one that locks is opened again at the end of its round, so a
    // failure belongs to the step named in the trace.
    struct Step {
        const char *what;
        std::function<void()> act;
        bool locks;
    };
    // The first three steps mark the limit: 59000 and 60000 ms do not lock, 61000 ms does. The
    // last step must come last, because it removes the code the others need.
    const Step steps[] = {
        { "59 s away", [this] { awayFor(59000); }, false },
        { "exactly a minute away", [this] { awayFor(60000); }, false },
        { "a minute and a second away", [this] { awayFor(61000); }, true },
        { "an hour away", [this] { awayFor(3600000); }, true },
        { "an account change", [] { eventBus().sendEvent(QStringLiteral("account.change")); }, true },
        { "lock removed, then an hour away",
            [this] {
                // Awaited, so the removal is complete before the app goes to the background.
                awaitTask(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_NONE));
                awayFor(3600000);
            },
            false },
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        // Gives a lock that should not appear the time to appear; without it the check for no lock
        // could pass too early.
        pumpEvents(10);
        if (s.locks) {
            ASSERT_TRUE(locked());
            typeKeys(QStringLiteral("1234"));
            ASSERT_TRUE(unlocked());
        } else {
            EXPECT_FALSE(lockScreen());
        }
    }
}

TEST_F(AppLockFlowTest, HardwareKeysTypeDeleteAndRepeatButReleasesAndOtherKeysDoNothing)
{
    storeLock(2);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(locked());
    AuthPanelCode *panel = codePanel();
    ASSERT_TRUE(panel);
    // The key is looked for in two places, as the lock screen need not lie under the top route
    // that find() knows.
    EXPECT_TRUE(find(QStringLiteral("auth_code_key_help"))
        || lockScreen()->findChild<QWidget *>("auth_code_key_help"))
        << "type 2: the special key is the help key";
    EXPECT_FALSE(lockScreen()->findChild<QWidget *>(QStringLiteral("auth_code_unable")));
    sendKey(panel, QEvent::KeyRelease, Qt::Key_1, QStringLiteral("1"));
    EXPECT_EQ(panel->entry(), QString()) << "a release adds nothing";
    sendKey(panel, QEvent::KeyPress, Qt::Key_1, QStringLiteral("1"));
    // The same press, marked as a repeat, counts as a digit of its own: "1" becomes "11".
    sendKey(panel, QEvent::KeyPress, Qt::Key_1, QStringLiteral("1"), true);
    EXPECT_EQ(panel->entry(), QStringLiteral("11")) << "a held key repeats";
    sendKey(panel, QEvent::KeyPress, Qt::Key_A, QStringLiteral("a"));
    sendKey(panel, QEvent::KeyPress, Qt::Key_Plus, QStringLiteral("+"));
    EXPECT_EQ(panel->entry(), QStringLiteral("11"));
    sendKey(panel, QEvent::KeyPress, Qt::Key_Backspace, QString());
    sendKey(panel, QEvent::KeyPress, Qt::Key_Delete, QString());
    // The third delete meets an empty entry: "11", "1", "", and then nothing more to take away.
    sendKey(panel, QEvent::KeyPress, Qt::Key_Delete, QString());
    EXPECT_EQ(panel->entry(), QString()) << "delete on an empty entry does nothing";
    // Tab reaches the keys that are not digits, and stays on the lock screen.
    for (int i = 0; i < 4; ++i) {
        // Each Tab goes to whatever has the focus by then, so the four steps walk along the chain
        // instead of starting over.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(lockScreen()->isAncestorOf(QApplication::focusWidget())) << "Tab " << i;
    }
    // The Tabs have moved the focus away, so the panel gets it back before Escape.
    panel->setFocus();
    // Escape stays on the lock screen: nothing beneath is closed or reached.
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_TRUE(lockScreen());
    // The mouse works the same keypad.
    for (const char *key : { "auth_code_key_1", "auth_code_key_2", "auth_code_key_3", "auth_code_key_4" })
        tap(lockScreen()->findChild<QWidget *>(QString::fromLatin1(key)));
    // The four taps spell 1234, the default code of storeLock().
    ASSERT_TRUE(unlocked());
}

TEST_F(AppLockFlowTest, WrongCodesSlowDownAndTheWaitSurvivesARestart)
{
    storeLock(2);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(locked());
    // Five complete wrong codes of four digits. The fifth brings the first wait, 30 seconds.
    for (int i = 0; i < 5; ++i)
        typeKeys(QStringLiteral("9999"));
    EXPECT_EQ(LockAttempts::failures(), 5);
    EXPECT_EQ(title(), S::security_code_wait(30));
    EXPECT_EQ(codePanel()->waitSeconds(), 30);
    typeKeys(QStringLiteral("1234"));
    EXPECT_TRUE(lockScreen()) << "during the wait even the right code is not taken";
    // Digits typed during the wait are dropped, not kept for later.
    EXPECT_EQ(codePanel()->entry(), QString());

    // Quit and start again ten seconds later: the wait goes on.
    clock->clock->advanceMs(10000);
    // Takes the window down and resets the account and lock state held in memory, so what the
    // second start knows about the wait must come from storage. The manual clock stays as it is.
    window.reset();
    pumpEvents(20);
    AccountManager::resetForTest();
    LocalAuthKit::resetForTest();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(locked());
    // 30 seconds less the 10 that passed while the app was closed.
    EXPECT_EQ(codePanel()->waitSeconds(), 20);
    // The rest of the wait is over, so the next code is checked again. It is the sixth wrong one
    // and doubles the wait from 30 to 60 seconds.
    clock->clock->advanceMs(20000);
    typeKeys(QStringLiteral("9999"));
    EXPECT_EQ(codePanel()->waitSeconds(), 60) << "each further wrong code doubles the wait";
    clock->clock->advanceMs(60000);
    typeKeys(QStringLiteral("1234"));
    ASSERT_TRUE(unlocked());
    // Only a right code clears the count; waiting alone did not, or the sixth failure would not
    // have doubled the wait.
    EXPECT_EQ(LockAttempts::failures(), 0);
}

TEST_F(AppLockFlowTest, WithBiometricsNotHereTheCodeStillUnlocksAndTheHelpSheetSignsOut)
{
    // Type 3 adds the face key to the code panel, and also "auth_code_unable", which the type 2
    // lock above does not have.
    storeLock(3);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(locked());
    QStringList shown;
    // The sink writes into a local list by reference, so it is taken away again before the list
    // goes out of scope.
    setToastSink([&](const ToastRequest &r) { shown << r.text; });
    // The face key asks, and there is nothing to check with here.
    ASSERT_NO_FATAL_FAILURE(tapShownInWindow(QStringLiteral("auth_code_key_face")));
    EXPECT_TRUE(waitFor([&] { return shown.contains(S::bio_disabled()); })) << shown.join('|').toStdString();
    EXPECT_TRUE(lockScreen()) << "a check that did not pass keeps the lock";
    // Only two digits, so no check starts and the entry stays readable.
    typeKeys(QStringLiteral("12"));
    ASSERT_TRUE(codePanel());
    EXPECT_EQ(codePanel()->entry(), QStringLiteral("12")) << "the lock kept in place keeps what was typed";
    setToastSink(nullptr);
    ASSERT_NO_FATAL_FAILURE(tapShownInWindow(QStringLiteral("auth_code_unable")));
    ASSERT_TRUE(waitFor([&] {
        // The lock screen has a navigator of its own. The help sheet opens there and not in the
        // app's navigator, which lies beneath the lock.
        Route *top = lockScreen() ? lockScreen()->navigator()->top() : nullptr;
        return top && top->name() == QStringLiteral("LocalAuthErrorSheet");
    })) << "the help sheet opens above the lock screen";
    shot(QStringLiteral("lock_help_sheet.png"));
    ASSERT_NO_FATAL_FAILURE(tapShownInWindow(QStringLiteral("auth_error_logout")));
    ASSERT_TRUE(waitFor([] { return !AccountManager::instance().user(); }));
    EXPECT_TRUE(unlocked()) << "signed out, no lock is left";
    // Signing out removes the lock itself, not just the screen: the type is unset and the code
    // stored under this user's id is gone, so the next user is not met by it.
    EXPECT_TRUE(LocalAuthKit::isNotSet());
    EXPECT_FALSE(KV::containsKey(uid + QStringLiteral("_") + LocalAuthKit::kSecurityPinCode));
}

TEST_F(AppLockFlowTest, TheLockScreenFitsANarrowDarkWindow)
{
    storeLock(3);
    ASSERT_NO_FATAL_FAILURE(start(Json::object(), QSize(420, 760)));
    ASSERT_TRUE(locked());
    // Switched while the lock is already showing, so the picture also covers a lock screen that
    // changes its theme in place.
    ThemeState::instance().setThemeId(kThemeIdDark);
    pumpEvents(20);
    for (const char *key :
        { "auth_code_key_1", "auth_code_key_0", "auth_code_key_delete", "auth_code_unable" }) {
        QWidget *w = lockScreen()->findChild<QWidget *>(QString::fromLatin1(key));
        ASSERT_TRUE(w) << key;
        // The key's corner is translated into the lock screen's coordinates, and its whole
        // rectangle must fit, not just the corner.
        EXPECT_TRUE(lockScreen()->rect().contains(QRect(w->mapTo(lockScreen(), QPoint(0, 0)), w->size())))
            << key << " is inside the window";
    }
    shot(QStringLiteral("lock_screen_narrow_dark.png"));
}

TEST(LocalAuthCodeSetWidgetTest, ASecondEntryThatDiffersIsTypedAgainUntilItMatches)
{
    QStringList set;
    // Declared after `set`, which its callback refers to, and so destroyed before it.
    LocalAuthCodeSetWidget w([&](const QString &code) { set << code; });
    for (const char *d : { "1", "2", "3", "4" })
        w.onDigit(QString::fromLatin1(d));
    EXPECT_EQ(w.step(), 2);
    // The same digits with the last two swapped: 1243 against 1234. The order counts, and the
    // difference shows only from the third digit on.
    for (const char *d : { "1", "2", "4", "3" })
        w.onDigit(QString::fromLatin1(d));
    EXPECT_TRUE(w.mismatch());
    EXPECT_EQ(w.step(), 2) << "only the second entry is typed again";
    EXPECT_TRUE(set.isEmpty());
    // The first entry, 1234, is still remembered, so one matching entry completes the code. This
    // time it comes from the keyboard, which has to end in the same place as onDigit().
    for (const char d : { '1', '2', '3', '4' })
        QTest::keyClick(&w, d);
    EXPECT_EQ(set, QStringList { QStringLiteral("1234") });
    // After the match the widget is finished, and a further digit must not start a new entry that
    // reports again.
    w.onDigit(QStringLiteral("5"));
    EXPECT_EQ(set.size(), 1) << "called once";
}

} // namespace

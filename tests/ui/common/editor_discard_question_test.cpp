// The editors opened by their route names: Esc on an untouched one closes it
// at once; with something typed it asks first, the focus on the answer that
// keeps the input, and only Discard closes it.
#include "bean/asset.h"
#include "core/routes/route_names.h"
#include "support/presenter_fixture.h"
#include "ui/asset/submit/submit_asset_common_widget.h"
#include "ui/common/discard_guard.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/nav_host.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>

namespace {

// Each helper works on the route at the top of the navigator, so a test opens one editor at a time
// and lets it go before the next.
class EditorDiscardQuestionTest : public NavHost<PresenterFixture> {
protected:
    EditorDiscardQuestionTest() { hostSize = QSize(480, 800); }

    void SetUp() override
    {
        NavHost<PresenterFixture>::SetUp();
        // Qt reports a focus widget only inside the active window, and both pressEsc and the check
        // on the dialog's focused button read it. The host must exist first, hence the order after
        // the base SetUp.
        QApplication::setActiveWindow(host.get());
    }

    // The editor on top once its guard has taken its first look.
    QWidget *openEditor(RouteName name, const QVariantMap &args)
    {
        NamedRoutes::push(name, args, home);
        const QString route = name.toString();
        QWidget *page = nullptr;
        waitFor([&] {
            // Looked up afresh on each poll, starting from null, so a page replaced while loading
            // is not kept. If the content carries no guard itself, the search goes down to a
            // descendant that does; with several, the last one found wins.
            page = topName() == route && nav->top()->content() ? nav->top()->content() : nullptr;
            if (page && !DiscardGuard::of(page))
                for (QWidget *w : page->findChildren<QWidget *>())
                    if (DiscardGuard::of(w))
                        page = w;
            // The account form builds its rows anew when its first load
            // arrives: typing before that types into rows about to go.
            const auto *form = qobject_cast<SubmitAssetCommonWidget *>(page);
            // The form pointer is null for the other editors, so the loading condition holds back
            // just the account form.
            return page && DiscardGuard::of(page) && DiscardGuard::of(page)->watching()
                && (!form || form->loaded()) && firstTextField(page);
        });
        // A wait that ran out with no watching guard ends as null, which the callers assert on.
        return page && DiscardGuard::of(page) && DiscardGuard::of(page)->watching() ? page : nullptr;
    }
    // Gives the first editable field that is visible and enabled, in child order, or null if there
    // is none. Read-only fields are passed over because typing would not change them.
    static QWidget *firstTextField(QWidget *page)
    {
        for (QWidget *w : page->findChildren<QWidget *>()) {
            const bool field = (qobject_cast<QLineEdit *>(w) && !qobject_cast<QLineEdit *>(w)->isReadOnly())
                || (qobject_cast<QPlainTextEdit *>(w) && !qobject_cast<QPlainTextEdit *>(w)->isReadOnly())
                || (qobject_cast<QTextEdit *>(w) && !qobject_cast<QTextEdit *>(w)->isReadOnly());
            if (field && w->isVisible() && w->isEnabled())
                return w;
        }
        return nullptr;
    }
    static void pressEsc(QWidget *page)
    {
        QWidget *f = QApplication::focusWidget();
        // The key goes to the focused widget only when that lies inside the page; otherwise the
        // page gets it, so focus left elsewhere cannot swallow the Esc.
        QTest::keyClick(f && page->isAncestorOf(f) ? f : page, Qt::Key_Escape);
    }
    // The question is a route of its own, so while it is up the editor is no longer the top name.
    bool asking() const { return topName() == QLatin1String("discard_input_confirm"); }
};

TEST_F(EditorDiscardQuestionTest, EveryEditorAsksBeforeDroppingWhatWasTyped)
{
    Asset account;
    account.assetId = 41;
    account.userid = uid;
    account.name = QStringLiteral("Wallet");
    struct Case {
        const char *what;
        RouteName route;
        QVariantMap args;
    };
    const Case cases[] = {
        { "new book", Routes::kBookSubmit, {} },
        { "new category", Routes::kCategorySubmit, { { QStringLiteral("type"), 0 } } },
        { "account edit", Routes::kSubmitAssetCommonWidget,
            { { QStringLiteral("asset"), QVariant::fromValue(account) } } },
        { "new loan", Routes::kSubmitLoan, {} },
        { "new card", Routes::kCardSubmit, {} },
        { "feedback", Routes::kFeedbackSubmit, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString route = c.route.toString();
        // The pointer turns null when the page is destroyed, which is how the test tells a closed
        // editor from a covered one.
        QPointer<QWidget> page = openEditor(c.route, c.args);
        ASSERT_TRUE(page) << "on top: " << topName().toStdString();
        pressEsc(page);
        // A question on top would also end this wait, since it changes the top name; the check
        // after it rules that out.
        ASSERT_TRUE(waitFor([&] { return !page || topName() != route; })) << "untouched, it closes at once";
        EXPECT_FALSE(asking()) << "a question over an untouched editor";
        ASSERT_TRUE(waitFor([&] { return !page; }));

        page = openEditor(c.route, c.args);
        ASSERT_TRUE(page);
        QWidget *field = firstTextField(page);
        ASSERT_TRUE(field) << "no field to type in";
        // Focus inside the page makes the following Esc start from the field, as it would for
        // someone typing.
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(field, QStringLiteral("Zed"));
        pressEsc(page);
        ASSERT_TRUE(waitFor([&] { return asking(); }))
            << "closed without asking, on top: " << topName().toStdString();
        // Return is sent to whatever has the focus, so the test waits for the keeping button
        // before pressing it.
        ASSERT_TRUE(waitFor([] {
            return QApplication::focusWidget()
                && QApplication::focusWidget()->objectName() == QLatin1String("dialog_v2_cancel_button");
        })) << "the focus is on the answer that keeps the input";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Both parts matter: the same page object is still alive, and the question has gone from
        // above it.
        ASSERT_TRUE(waitFor([&] { return page && topName() == route; })) << "Enter keeps the editor";

        // Having kept the input once does not use up the guard: a second Esc must ask again.
        pressEsc(page);
        ASSERT_TRUE(waitFor([&] { return asking(); }));
        QWidget *discard = nav->top()->findChild<QWidget *>(QStringLiteral("confirm_delete_button"));
        ASSERT_TRUE(discard);
        QTest::mouseClick(discard, Qt::LeftButton, {}, discard->rect().center());
        // Waiting for the destruction also leaves the next case without this editor on top.
        ASSERT_TRUE(waitFor([&] { return !page; })) << "Discard closes it";
    }
}

} // namespace

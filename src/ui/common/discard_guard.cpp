/*
 * Guards a page's route by comparing two lists of the texts and check states found on the page:
 * one taken as the clean state, one taken when a close is tried. The route asks willPop, which
 * lets an unchanged page go; otherwise it refuses and opens a question. Confirming sets a flag and
 * closes the route again, and this time willPop agrees. The guard is a child of the page and is
 * found again through a property on it.
 */
#include "ui/common/discard_guard.h"

#include "core/async/fire_and_forget.h"
#include "generated/l10n/s.h"
#include "ui/navigator/route.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <memory>

namespace {
const char *const kGuardProperty = "dovane_discard_guard";
}

DiscardGuard::DiscardGuard(QWidget *page)
    : QObject(page)
    , _page(page)
{
    page->setProperty(kGuardProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    page->installEventFilter(this);
}

Route *DiscardGuard::install(Route *route, QWidget *page)
{
    auto *guard = new DiscardGuard(page);
    QPointer<DiscardGuard> held = guard;
    // The route may still hold this callback when the page has taken the guard with it; the close
    // is then allowed.
    route->setWillPop([held] { return !held || held->willPop(); });
    // Already on screen: its first look is now.
    if (page->isVisible())
        QTimer::singleShot(0, guard, [held] {
            if (held && !held->_cleanTaken)
                held->markClean();
        });
    return route;
}

void DiscardGuard::installInItsRoute(QWidget *page)
{
    QPointer<QWidget> held = page;
    // The wait for the next event loop turn gives the caller time to put the page in a route. A
    // page that has a guard by then is left alone, and one without a route stays unguarded.
    QTimer::singleShot(0, page, [held] {
        if (!held || of(held))
            return;
        if (Route *route = routeOf(held))
            install(route, held);
    });
}

DiscardGuard *DiscardGuard::of(const QWidget *page)
{
    return page ? dynamic_cast<DiscardGuard *>(page->property(kGuardProperty).value<QObject *>()) : nullptr;
}

bool DiscardGuard::eventFilter(QObject *watched, QEvent *event)
{
    // The first look is taken once the page has laid out what it opened with.
    if (watched == _page && event->type() == QEvent::Show && !_cleanTaken) {
        QPointer<DiscardGuard> self = this;
        QTimer::singleShot(0, this, [self] {
            if (self && !self->_cleanTaken)
                self->markClean();
        });
    }
    return QObject::eventFilter(watched, event);
}

void DiscardGuard::markClean()
{
    _clean = snapshot();
    _cleanTaken = true;
}

QStringList DiscardGuard::snapshot() const
{
    // The list is compared by position, so an added or removed field counts as a change as well. A
    // line edit "Rent", a label "20" and a checked box give "Rent", "20", "1".
    QStringList out;
    if (!_page)
        return out;
    // Fields hold what was typed; labels and check buttons show what was
    // picked in sheets and dialogs (an account, an amount, a date).
    for (const QLineEdit *e : _page->findChildren<QLineEdit *>())
        out << e->text();
    for (const QTextEdit *e : _page->findChildren<QTextEdit *>())
        out << e->toPlainText();
    for (const QPlainTextEdit *e : _page->findChildren<QPlainTextEdit *>())
        out << e->toPlainText();
    for (const QLabel *l : _page->findChildren<QLabel *>())
        out << l->text();
    for (const QAbstractButton *b : _page->findChildren<QAbstractButton *>())
        if (b->isCheckable())
            out << (b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return out;
}

bool DiscardGuard::holdsChanges() const
{
    // Until the clean state is taken nothing counts as changed, so an early close goes through.
    return _cleanTaken && snapshot() != _clean;
}

bool DiscardGuard::willPop()
{
    if (_discarding || !holdsChanges())
        return true;
    // Further tries to close while the question is up are refused without opening a second one.
    if (!_asking)
        ask();
    return false;
}

void DiscardGuard::ask()
{
    _asking = true;
    QPointer<DiscardGuard> self = this;
    // The cancel callback needs the dialog, which is created only after the options; this shared
    // pointer is filled in once it exists.
    auto question = std::make_shared<QPointer<DVDialogV2>>();
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    o.cancelText = S::common_cancel();
    o.confirmText = S::bill_entry_discard();
    o.isDanger = true;
    o.focusCancel = true;
    // Either answer ends the question at once: a close right after it asks again.
    o.onCancel = [self, question] {
        if (self)
            self->_asking = false;
        if (*question)
            (*question)->close();
    };
    o.onConfirm = [self] {
        if (!self || !self->_page)
            return;
        self->_asking = false;
        // Must be set before the route is closed, or willPop would find the same changes and ask
        // again.
        self->_discarding = true;
        closeRouteOf(self->_page);
    };
    auto *dialog = DVDialogV2::text(S::common_discard_input(), S::common_tips(), o);
    *question = dialog;
    fireAndForget(
        [](QPointer<DiscardGuard> guard, DVDialogV2 *d) -> QCoro::Task<> {
            if (!guard || !guard->_page) {
                // The dialog was never shown, so it is deleted here.
                delete d;
                co_return;
            }
            co_await DVDialogV2::show(guard->_page, d, QStringLiteral("discard_input_confirm"));
            // Also covers a dialog that ends without either button, which would otherwise block
            // later questions.
            if (guard)
                guard->_asking = false;
        }(self, dialog),
        "discard input confirm");
}

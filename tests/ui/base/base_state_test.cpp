/*
 * Checks how a page's event handlers follow its life: initState() puts the map from initEventBus()
 * on a bus, and dispose(), called from the page's destructor, takes those handlers off again. The
 * tests send events before, during and after a page's life and compare a shared log with what
 * should have arrived. Bus and log are declared before the pages, so they outlive them. Most tests
 * use a bus of their own; the last one uses the process-wide bus and tidies up after itself.
 */
#include "ui/base/base_state.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A page that listens to two events and logs what reaches it.
class ListeningPage : public BaseState {
public:
    ListeningPage(EventBus &bus, QStringList &log, QString name)
        : BaseState(bus)
        , _log(log)
        , _name(std::move(name))
    {
    }
    // dispose() runs here, in the derived class, while the members that the handlers reach through
    // "this" still exist.
    ~ListeningPage() override { dispose(); }

protected:
    // Each entry writes the page's name before the event, so the log shows which page heard it and
    // in which order.
    EventMap initEventBus() override
    {
        return {
            { "bill.add", [this](const QVariant &) { _log << _name + ":bill.add"; } },
            { "book.switch", [this](const QVariant &) { _log << _name + ":book.switch"; } },
        };
    }

private:
    // A reference, so the log can still be read after the page is gone.
    QStringList &_log;
    QString _name;
};

class QuietPage : public BaseState {
public:
    using BaseState::BaseState;
};

TEST(BaseState, RegistersOnStartAndLeavesNothingBehind)
{
    EventBus bus;
    QStringList log;
    {
        ListeningPage page(bus, log, "home");
        // sendEvent() reports whether a listener was there, which shows that construction alone
        // registers nothing.
        EXPECT_FALSE(bus.sendEvent("bill.add")) << "nothing before the page starts";
        page.initState();
        EXPECT_TRUE(bus.sendEvent("bill.add"));
        EXPECT_TRUE(bus.sendEvent("book.switch"));
        EXPECT_EQ(log, QStringList({ "home:bill.add", "home:book.switch" }));
    }
    log.clear();
    bus.sendEvent("bill.add");
    bus.sendEvent("book.switch");
    EXPECT_TRUE(log.isEmpty());
}

// Three listeners share one event and are called in the order they registered: service, list,
// detail. When the detail page goes, the other two must stay.
TEST(BaseState, RemovesOnlyItsOwnHandlers)
{
    EventBus bus;
    QStringList log;
    bus.addListener("bill.add", [&](const QVariant &) { log << "service:bill.add"; });
    ListeningPage list(bus, log, "list");
    list.initState();
    {
        ListeningPage detail(bus, log, "detail");
        detail.initState();
        bus.sendEvent("bill.add");
        EXPECT_EQ(log, QStringList({ "service:bill.add", "list:bill.add", "detail:bill.add" }));
    }
    log.clear();
    bus.sendEvent("bill.add");
    EXPECT_EQ(log, QStringList({ "service:bill.add", "list:bill.add" }));
}

// A second registration would log the event twice, so a single entry proves that the repeated
// start was ignored.
TEST(BaseState, StartingTwiceRegistersOnce)
{
    EventBus bus;
    QStringList log;
    ListeningPage page(bus, log, "home");
    page.initState();
    page.initState();
    bus.sendEvent("bill.add");
    EXPECT_EQ(log, QStringList({ "home:bill.add" }));
}

// The inherited initEventBus() supplies no handlers, so the bus still has no listener to report.
TEST(BaseState, PageWithoutEventsRegistersNothing)
{
    EventBus bus;
    {
        QuietPage page(bus);
        page.initState();
    }
    EXPECT_FALSE(bus.sendEvent("bill.add"));
}

TEST(BaseState, UsesTheProcessWideBusByDefault)
{
    QStringList log;
    {
        class Page : public BaseState {
        public:
            explicit Page(QStringList &log)
                : _log(log)
            {
            }
            ~Page() override { dispose(); }

        protected:
            EventMap initEventBus() override
            {
                return { { "base_state_test.ping", [this](const QVariant &p) { _log << p.toString(); } } };
            }

        private:
            QStringList &_log;
        } page(log);
        // No bus was passed to the constructor, so the handler must be reachable through
        // eventBus().
        page.initState();
        eventBus().sendEvent("base_state_test.ping", "hi");
    }
    eventBus().sendEvent("base_state_test.ping", "gone");
    EXPECT_EQ(log, QStringList({ "hi" }));
    // The global bus lives on after this test, so nothing under this name may stay for the next
    // one.
    eventBus().removeListener("base_state_test.ping");
}

} // namespace

#include "core/eventbus/event_bus.h"

#include "support/await.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A bus of its own per test, with a log of what the handlers saw.
class EventBusTest : public ::testing::Test {
protected:
    EventListener recorder(const QString &tag)
    {
        return std::make_shared<const EventHandler>([this, tag](const QVariant &payload) {
            log << (payload.isValid() ? tag + "=" + payload.toString() : tag);
        });
    }

    // Runs the event loop until the log has `count` entries (bounded), then a
    // little longer so an extra delivery would show.
    void pumpUntil(qsizetype count)
    {
        ::pumpUntil([&] { return log.size() >= count; }, 2000);
        pumpEvents(EventBus::debounceMs + 100);
    }

    EventBus bus;
    QStringList log;
};

TEST_F(EventBusTest, NameNobodyRegisteredIsNotDelivered)
{
    EXPECT_FALSE(bus.sendEvent("bill.add"));
    EXPECT_FALSE(bus.sendEventWithData("asset_trend.refresh", 7));
    bus.removeListener("bill.add"); // nothing to remove, nothing breaks
    bus.removeListener("bill.add", recorder("a"));
    EXPECT_FALSE(bus.sendEvent("bill.add"));
}

TEST_F(EventBusTest, DeliversInRegistrationOrderWithThePayload)
{
    bus.addListener("bill.add", recorder("a"));
    bus.addListener("bill.add", recorder("b"));
    bus.addListener("book.switch", recorder("other"));
    bus.addListener("bill.add", [this](const QVariant &p) { log << "fn=" + p.toString(); });

    EXPECT_TRUE(bus.sendEvent("bill.add", 42));
    EXPECT_EQ(log, QStringList({ "a=42", "b=42", "fn=42" }));

    log.clear();
    EXPECT_TRUE(bus.sendEventWithData("book.switch", QVariant()));
    EXPECT_EQ(log, QStringList({ "other" }));
}

TEST_F(EventBusTest, PayloadsOfAnyShapePassThrough)
{
    struct Record {
        qint64 id;
        QString remark;
    };
    std::optional<Record> got;
    QVariantList list;
    bus.addListener("bill.add", [&](const QVariant &p) { got = p.value<Record>(); });
    bus.addListener("category.delete", [&](const QVariant &p) { list = p.toList(); });

    bus.sendEvent("bill.add", QVariant::fromValue(Record { 1234567890123456789LL, "lunch" }));
    bus.sendEvent("category.delete", QVariantList { 15, 0 });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->id, 1234567890123456789LL);
    EXPECT_EQ(got->remark, "lunch");
    EXPECT_EQ(list, QVariantList({ 15, 0 }));
}

TEST_F(EventBusTest, SameHandlerTwiceRunsTwiceAndIsRemovedOnceAtATime)
{
    const auto a = recorder("a");
    bus.addListener("bill.edit", a);
    bus.addListener("bill.edit", recorder("b"));
    bus.addListener("bill.edit", a);
    bus.sendEvent("bill.edit");
    EXPECT_EQ(log, QStringList({ "a", "b", "a" }));

    log.clear();
    bus.removeListener("bill.edit", a);
    bus.sendEvent("bill.edit");
    EXPECT_EQ(log, QStringList({ "b", "a" }));
}

TEST_F(EventBusTest, RemovalIsByIdentityNotByBehaviour)
{
    bus.addListener("bill.edit", recorder("a"));
    bus.removeListener("bill.edit", recorder("a")); // an equal-looking but other object
    bus.sendEvent("bill.edit");
    EXPECT_EQ(log, QStringList({ "a" }));
}

TEST_F(EventBusTest, ListSurvivesItsLastRemovalUntilClearedByName)
{
    const auto a = recorder("a");
    bus.addListener("book.submit", a);
    bus.removeListener("book.submit", a);
    EXPECT_TRUE(bus.sendEvent("book.submit")) << "an empty list still counts";
    EXPECT_TRUE(log.isEmpty());

    bus.addListener("book.submit", a);
    bus.addListener("book.submit", recorder("b"));
    bus.removeListener("book.submit");
    EXPECT_FALSE(bus.sendEvent("book.submit"));
    EXPECT_TRUE(log.isEmpty());

    bus.addListener("book.submit", recorder("c"));
    EXPECT_TRUE(bus.sendEvent("book.submit"));
    EXPECT_EQ(log, QStringList({ "c" })) << "a new list, without the old handlers";
}

TEST_F(EventBusTest, MissingHandlerIsIgnored)
{
    bus.addListener("card.submit", EventListener());
    bus.addListener("card.submit", std::make_shared<const EventHandler>());
    EXPECT_EQ(bus.addListener("card.submit", EventHandler()), nullptr);
    EXPECT_FALSE(bus.sendEvent("card.submit")) << "no list is created for a missing handler";
}

TEST_F(EventBusTest, NestedSendIsDeliveredBeforeTheOuterOneGoesOn)
{
    bus.addListener("bill.add", [this](const QVariant &) {
        log << "outer-1 start";
        bus.sendEvent("asset.refresh_local");
        log << "outer-1 end";
    });
    bus.addListener("bill.add", recorder("outer-2"));
    bus.addListener("asset.refresh_local", recorder("inner"));
    bus.sendEvent("bill.add");
    EXPECT_EQ(log, QStringList({ "outer-1 start", "inner", "outer-1 end", "outer-2" }));
}

TEST_F(EventBusTest, ChangesDuringADeliveryTakeEffectWithTheNextOne)
{
    const auto late = recorder("late");
    const auto second = recorder("second");
    EventListener first;
    first = std::make_shared<const EventHandler>([&](const QVariant &) {
        log << "first";
        // Remove itself and the next handler, add a new one, all mid-walk.
        bus.removeListener("bill.delete", first);
        bus.removeListener("bill.delete", second);
        bus.addListener("bill.delete", late);
    });
    bus.addListener("bill.delete", first);
    bus.addListener("bill.delete", second);
    bus.addListener("bill.delete", recorder("third"));

    bus.sendEvent("bill.delete");
    EXPECT_EQ(log, QStringList({ "first", "second", "third" }));

    log.clear();
    bus.sendEvent("bill.delete");
    EXPECT_EQ(log, QStringList({ "third", "late" }));
}

TEST_F(EventBusTest, ClearingTheNameDuringADeliveryIsSafe)
{
    bus.addListener("account.change", [this](const QVariant &) { bus.removeListener("account.change"); });
    bus.addListener("account.change", recorder("b"));
    EXPECT_TRUE(bus.sendEvent("account.change", true));
    EXPECT_EQ(log, QStringList({ "b=true" }));
    EXPECT_FALSE(bus.sendEvent("account.change", true));
}

TEST_F(EventBusTest, DebouncedBurstIsDeliveredOnceWithTheLastPayload)
{
    bus.addListener("asset.detail_change_single", recorder("asset"));
    bus.sendEventDebounced("asset.detail_change_single", 1);
    bus.sendEventDebounced("asset.detail_change_single", 2);
    bus.sendEventDebounced("asset.detail_change_single", 3);
    EXPECT_TRUE(log.isEmpty()) << "nothing is delivered at once";

    pumpUntil(1);
    EXPECT_EQ(log, QStringList({ "asset=3" }));

    // The name can be debounced again afterwards.
    bus.sendEventDebounced("asset.detail_change_single");
    pumpUntil(2);
    EXPECT_EQ(log, QStringList({ "asset=3", "asset" }));
}

TEST_F(EventBusTest, EachNameHasItsOwnDebounce)
{
    bus.addListener("asset.refresh_local", recorder("local"));
    bus.addListener("asset.detail_change_single", recorder("single"));
    bus.sendEventDebounced("asset.refresh_local");
    bus.sendEventDebounced("asset.detail_change_single", 5);
    pumpUntil(2);
    log.sort();
    EXPECT_EQ(log, QStringList({ "local", "single=5" }));
}

// A bill moved from one account to another changes both: keyed by account,
// each is delivered once with its own last payload.
TEST_F(EventBusTest, KeyedDebouncesOfOneNameAreDeliveredApart)
{
    bus.addListener("asset.detail_change_single", recorder("single"));
    bus.sendEventDebounced("asset.detail_change_single", 1, "A");
    bus.sendEventDebounced("asset.detail_change_single", 2, "B");
    bus.sendEventDebounced("asset.detail_change_single", 3, "A");
    pumpUntil(2);
    log.sort();
    EXPECT_EQ(log, QStringList({ "single=2", "single=3" }));
}

TEST_F(EventBusTest, DebouncedSendReachesHandlersRegisteredMeanwhile)
{
    bus.sendEventDebounced("asset.refresh_local", 9);
    bus.addListener("asset.refresh_local", recorder("late"));
    pumpUntil(1);
    EXPECT_EQ(log, QStringList({ "late=9" }));
}

TEST(EventBusInstance, OneProcessWideBus)
{
    EXPECT_EQ(&eventBus(), &EventBus::instance());
}

} // namespace

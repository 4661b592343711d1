#include "core/eventbus/event_bus.h"
#include "ui/navigator/route.h"
#include "ui/v2/kit_fixture.h"
#include "ui/widget/sheet/listsheet/dovane_list_sheet.h"

#include <QPainter>
#include <QPointer>
#include <QTest>

#include <coroutine>
#include <deque>
#include <memory>

namespace {
// A step of a load that the test lets finish when it wants.
struct Latch {
    std::coroutine_handle<> waiter;
    bool open = false;
    void release()
    {
        open = true;
        if (auto h = std::exchange(waiter, {}))
            h.resume();
    }
    auto wait()
    {
        struct Awaiter {
            Latch *l;
            bool await_ready() const { return l->open; }
            void await_suspend(std::coroutine_handle<> h) { l->waiter = h; }
            void await_resume() const { }
        };
        return Awaiter { this };
    }
};

struct Step {
    Latch latch;
    std::optional<QList<QString>> list;
    std::optional<QList<QString>> asked; // what needRefresh was given
    bool refresh = false;
    void answer(std::optional<QList<QString>> l)
    {
        list = std::move(l);
        latch.release();
    }
    void answerRefresh(bool r)
    {
        refresh = r;
        latch.release();
    }
};
using Steps = std::deque<std::shared_ptr<Step>>;

const QString kReloadEvent = QStringLiteral("test.list_sheet_reload");

class ProbeSheet : public AbsListSheetWidget<QString> {
public:
    ProbeSheet(AbsListSheetOptions o, std::optional<QList<QString>> items = std::nullopt)
        : AbsListSheetWidget<QString>(std::move(o), std::move(items))
    {
    }
    Steps db, refresh, api;
    QList<int> tapped;

protected:
    EventMap initEventBus() override
    {
        EventMap m;
        m.emplace_back(kReloadEvent, [this](const QVariant &) { fireAndForget(reloadLocal(), "test"); });
        return m;
    }
    QCoro::Task<> reloadLocal() { co_await loadDataFromLocal(); }
    QCoro::Task<std::optional<QList<QString>>> loadFromDB() override
    {
        auto s = std::make_shared<Step>();
        db.push_back(s);
        co_await s->latch.wait();
        co_return s->list;
    }
    QCoro::Task<bool> needRefresh(std::optional<QList<QString>> local) override
    {
        auto s = std::make_shared<Step>();
        s->asked = local;
        refresh.push_back(s);
        co_await s->latch.wait();
        co_return s->refresh;
    }
    QCoro::Task<std::optional<QList<QString>>> loadFromAPI() override
    {
        auto s = std::make_shared<Step>();
        api.push_back(s);
        co_await s->latch.wait();
        co_return s->list;
    }
    void paintItem(QPainter &, const QRect &, int) const override { }
    QString itemLabel(int index) const override { return items().value(index); }
    void onItemTapped(int index) override { tapped << index; }
};

AbsListSheetOptions titled(QString title = QStringLiteral("Accounts"))
{
    AbsListSheetOptions o;
    o.title = title;
    return o;
}

class ListSheetTest : public KitFixture {
protected:
    ProbeSheet *open(ProbeSheet *sheet)
    {
        pushOverlay(home, OverlayKind::Sheet, sheet);
        QCoreApplication::processEvents();
        return sheet;
    }
};

QStringList shown(const ProbeSheet &s)
{
    return QStringList(s.items().begin(), s.items().end());
}
} // namespace

TEST_F(ListSheetTest, GivenItemsShowAtOnceAndNeverLoad)
{
    struct Case {
        QList<QString> given;
        bool emptyHint;
    };
    const Case cases[] = { { { "a", "b" }, false }, { {}, true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given.size());
        auto *sheet = open(new ProbeSheet(titled(), c.given));
        pumpEvents(5);
        EXPECT_TRUE(sheet->db.empty());
        EXPECT_FALSE(sheet->loadingShown());
        EXPECT_EQ(sheet->listView()->model()->rowCount(), c.given.size());
        ASSERT_NE(sheet->titleView(), nullptr);
        EXPECT_TRUE(sheet->titleView()->isVisible());
        EXPECT_EQ(sheet->emptyPlaceHolder()->isVisible(), c.emptyHint);
        nav->pop();
    }
}

TEST_F(ListSheetTest, LoadsLocalThenAsksThenShowsTheServerList)
{
    auto *sheet = open(new ProbeSheet(titled()));
    ASSERT_EQ(sheet->db.size(), 1u);
    // The first load shows the spinner over the empty hint.
    EXPECT_TRUE(sheet->loadingShown());
    EXPECT_TRUE(sheet->emptyPlaceHolder()->isVisible());

    sheet->db[0]->answer(QList<QString> { "local 1", "local 2" });
    EXPECT_EQ(shown(*sheet), QStringList({ "local 1", "local 2" }));
    EXPECT_FALSE(sheet->emptyPlaceHolder()->isVisible());
    ASSERT_EQ(sheet->refresh.size(), 1u);
    EXPECT_EQ(sheet->refresh[0]->asked, (QList<QString> { "local 1", "local 2" }));

    sheet->refresh[0]->answerRefresh(true);
    EXPECT_TRUE(sheet->loadingShown());
    ASSERT_EQ(sheet->api.size(), 1u);
    sheet->api[0]->answer(QList<QString> { "server" });
    EXPECT_EQ(shown(*sheet), QStringList({ "server" }));
    EXPECT_FALSE(sheet->loadingShown());
}

TEST_F(ListSheetTest, WhenNoRefreshIsNeededTheSpinnerEndsAndTheServerIsNotAsked)
{
    auto *sheet = open(new ProbeSheet(titled()));
    sheet->db[0]->answer(QList<QString> { "a" });
    EXPECT_TRUE(sheet->loadingShown());
    sheet->refresh[0]->answerRefresh(false);
    EXPECT_FALSE(sheet->loadingShown());
    EXPECT_FALSE(sheet->loading());
    EXPECT_TRUE(sheet->api.empty());
    EXPECT_EQ(shown(*sheet), QStringList({ "a" }));
}

TEST_F(ListSheetTest, NoneFromTheServerOrTheDatabaseLeavesTheRows)
{
    auto *sheet = open(new ProbeSheet(titled()));
    sheet->db[0]->answer(QList<QString> { "kept" });
    sheet->refresh[0]->answerRefresh(true);
    sheet->api[0]->answer(std::nullopt);
    EXPECT_EQ(shown(*sheet), QStringList({ "kept" }));
    EXPECT_FALSE(sheet->loadingShown());

    fireAndForget(sheet->loadData(), "test");
    sheet->db[1]->answer(std::nullopt);
    EXPECT_EQ(shown(*sheet), QStringList({ "kept" }));
    // The load goes on to ask whether to refresh; answered, it ends here
    // rather than staying suspended past the test.
    ASSERT_EQ(sheet->refresh.size(), 2u);
    sheet->refresh[1]->answerRefresh(false);
    EXPECT_EQ(shown(*sheet), QStringList({ "kept" }));
}

TEST_F(ListSheetTest, AnOlderLoadNeverOverwritesANewerOne)
{
    auto *sheet = open(new ProbeSheet(titled()));
    fireAndForget(sheet->loadData(), "test");
    ASSERT_EQ(sheet->db.size(), 2u);

    // The newer local list arrives first; the older one after it is dropped.
    sheet->db[1]->answer(QList<QString> { "new" });
    sheet->db[0]->answer(QList<QString> { "old" });
    EXPECT_EQ(shown(*sheet), QStringList({ "new" }));
    // Only the newer load goes on to ask about the server.
    ASSERT_EQ(sheet->refresh.size(), 1u);
    EXPECT_EQ(sheet->refresh[0]->asked, (QList<QString> { "new" }));

    // A newer load started while the server answers: the stale answer is
    // dropped and the spinner follows the newer load only.
    sheet->refresh[0]->answerRefresh(true);
    ASSERT_EQ(sheet->api.size(), 1u);
    fireAndForget(sheet->loadData(), "test");
    sheet->api[0]->answer(QList<QString> { "stale server" });
    EXPECT_EQ(shown(*sheet), QStringList({ "new" }));
    EXPECT_TRUE(sheet->loadingShown());
    sheet->db[2]->answer(QList<QString> { "newest" });
    sheet->refresh[1]->answerRefresh(false);
    EXPECT_EQ(shown(*sheet), QStringList({ "newest" }));
    EXPECT_FALSE(sheet->loadingShown());
}

TEST_F(ListSheetTest, ResultsAfterTheSheetClosedAreDropped)
{
    QPointer<ProbeSheet> sheet = open(new ProbeSheet(titled()));
    auto pending = sheet->db[0];
    nav->pop();
    pumpEvents(5);
    ASSERT_TRUE(sheet.isNull());
    pending->answer(QList<QString> { "late" });
    SUCCEED();
}

TEST_F(ListSheetTest, EventHandlersLiveAsLongAsTheSheet)
{
    QPointer<ProbeSheet> sheet = open(new ProbeSheet(titled(), QList<QString> { "a" }));
    ASSERT_TRUE(sheet->db.empty());
    eventBus().sendEvent(kReloadEvent);
    ASSERT_EQ(sheet->db.size(), 1u);
    sheet->db[0]->answer(QList<QString> { "from db" });
    EXPECT_EQ(shown(*sheet), QStringList({ "from db" }));
    // A local reload never touches the spinner or asks the server.
    EXPECT_TRUE(sheet->refresh.empty());
    EXPECT_FALSE(sheet->loadingShown());

    nav->pop();
    pumpEvents(5);
    ASSERT_TRUE(sheet.isNull());
    eventBus().sendEvent(kReloadEvent); // nobody left to hear it
}

TEST_F(ListSheetTest, RowsAreTappedByMouseAndByKey)
{
    auto *sheet = open(new ProbeSheet(titled(), QList<QString> { "a", "b", "c" }));
    ListSheetView *list = nav->findChild<ListSheetView *>("list_sheet_list");
    ASSERT_EQ(list, sheet->listView());
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
    // The clicked row becomes the current one; the keys go on from there.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(sheet->tapped, (QList<int> { 2, 1, 1 }));
    EXPECT_EQ(list->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(), "b");
}

TEST(ListSheetSizeFactors, DraggableSheetsOpenAtTheMinimumAndGrowOnlyAsFarAsTheirRows)
{
    struct Case {
        double screen, inset, header;
        int rows;
        double minF, maxF;
        ListSheetSizeFactors expected;
    };
    const Case cases[] = {
        { 1000, 34, 56, 3, 0.6, 1.0, { 0.6, 0.6, 0.6 } }, { 1000, 34, 56, 20, 0.6, 1.0, { 0.6, 0.6, 1.0 } },
        { 2000, 34, 56, 20, 0.6, 1.0, { 0.6, 0.6, (56 + 1120 + 34) / 2000.0 } },
        { 800, 0, 0, 10, 0.6, 1.0, { 0.6, 0.6, 0.7 } }, { 800, 0, 0, 10, 0.6, 0.65, { 0.6, 0.6, 0.65 } },
        { 800, 0, 0, 1, 0.01, 1.0, { 0.1, 0.1, 0.1 } },
        { 0, 0, 0, 0, 0.6, 1.0, { 0.6, 0.6, 1.0 } }, // no height, nothing to show
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen << " " << c.rows);
        const ListSheetSizeFactors f
            = listSheetSizeFactors(c.screen, c.inset, c.header, c.rows, c.minF, c.maxF);
        EXPECT_DOUBLE_EQ(f.initial, c.expected.initial);
        EXPECT_DOUBLE_EQ(f.minimum, c.expected.minimum);
        EXPECT_DOUBLE_EQ(f.maximum, c.expected.maximum);
    }
}

TEST_F(ListSheetTest, ADraggableSheetCountsItsTitleRow)
{
    AbsListSheetOptions o = titled();
    o.draggable = true;
    ProbeSheet withTitle(o, QList<QString>(20, "row"));
    o.title.reset();
    ProbeSheet bare(o, QList<QString>(10, "row"));
    EXPECT_DOUBLE_EQ(withTitle.sizeFactors(1000, 34).maximum, 1.0);
    EXPECT_DOUBLE_EQ(bare.sizeFactors(800).maximum, 0.7);
    const OverlayOptions overlay = bare.overlayOptions(QSize(400, 800));
    ASSERT_TRUE(overlay.sheetHeightRange);
    EXPECT_DOUBLE_EQ(overlay.sheetHeightRange->first, 0.6);
    EXPECT_DOUBLE_EQ(overlay.sheetHeightRange->second, 0.7);
}

TEST_F(ListSheetTest, ADraggableSheetIsDraggedTallerAsFarAsItsRowsNeed)
{
    AbsListSheetOptions o = titled();
    o.draggable = true;
    auto *sheet = new ProbeSheet(o, QList<QString>(8, "row"));
    Navigator *nav = Navigator::of(home);
    ASSERT_NE(nav, nullptr);
    const double screen = nav->height();
    Route *route = pushOverlay(home, OverlayKind::Sheet, sheet, sheet->overlayOptions(nav->size()));
    ASSERT_NE(route, nullptr);
    route->setProgress(1);
    QCoreApplication::processEvents();
    const ListSheetSizeFactors f = sheet->sizeFactors(screen);
    ASSERT_GT(f.maximum, f.minimum);
    EXPECT_NEAR(sheet->height(), f.initial * screen, 1);

    // Up by a little: the sheet follows; far up: it stops at what its rows need.
    QWidget *title = sheet->titleView();
    const QPoint grip(title->width() / 2, title->height() / 2);
    QTest::mousePress(title, Qt::LeftButton, {}, grip);
    QTest::mouseMove(title, grip - QPoint(0, 30));
    EXPECT_NEAR(sheet->sheetShare(), f.initial + 30 / screen, 0.01);
    QTest::mouseMove(title, grip - QPoint(0, 2000));
    QTest::mouseRelease(title, Qt::LeftButton, {}, grip - QPoint(0, 2000));
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(sheet->sheetShare(), f.maximum);
    EXPECT_NEAR(sheet->height(), f.maximum * screen, 1);

    // The keyboard moves it between its two ends.
    QTest::keyClick(sheet, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(sheet->sheetShare(), f.minimum);
    QTest::keyClick(sheet, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(sheet->sheetShare(), f.maximum);
}

/*
 * Tests a list that appends pages as it is scrolled, from its row model through its delegate to
 * the view. The model turns header and item counts plus two flags into rows whose last one tells
 * the state. The delegate sizes and paints those rows, and the view starts a load near the end of
 * the scroll range. Loads in the view tests hang on a gate object until the test opens it, so the
 * state during a load can be inspected.
 */
#include "support/await.h"
#include "ui/theme/theme_state.h"
#include "widgets/refresh_list_view.h"

#include <QCoro/QCoroSignal>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {
using Kind = RefreshListModel::RowKind;

// Stands in for a page request: calls counts the loads started, and a load stays pending until
// opened is emitted.
class Gate : public QObject {
    Q_OBJECT
public:
    int calls = 0;
    bool fail = false;
signals:
    void opened();
};

QCoro::Task<> waitGate(QPointer<Gate> gate)
{
    gate->calls++;
    // The flag is copied before suspending, so a load's outcome is fixed when it starts, and the
    // gate is not read again after resuming.
    const bool fail = gate->fail;
    co_await qCoro(gate.data(), &Gate::opened);
    if (fail)
        throw std::runtime_error("page load failed");
}

std::vector<Kind> kinds(const RefreshListModel &m)
{
    std::vector<Kind> out;
    for (int r = 0; r < m.rowCount(); ++r)
        out.push_back(m.kindAt(r));
    return out;
}

// Gives each kind of row its own height and each painted part its own colour, so a test can tell
// from a size or pixel which part it hit. An item row measures 40 plus the separator's 1.
void setUpPainters(RefreshListView &view)
{
    auto *d = view.listDelegate();
    d->item.height = [](int, int) { return 40; };
    d->item.paint
        = [](QPainter &p, const QRect &r, int, const QStyleOptionViewItem &) { p.fillRect(r, Qt::red); };
    d->header.height = [](int, int) { return 30; };
    d->header.paint
        = [](QPainter &p, const QRect &r, int, const QStyleOptionViewItem &) { p.fillRect(r, Qt::green); };
    d->empty.height = [](int, int) { return 100; };
    d->separator.height = 1;
    d->separator.paint = [](QPainter &p, const QRect &r) { p.fillRect(r, Qt::blue); };
    d->noMore.message = QStringLiteral("All shown");
}
} // namespace

TEST(RefreshListModel, RowsForEachCombinationOfCounts)
{
    struct Case {
        int headers, items;
        bool hasMore, loading;
        std::vector<Kind> expected;
    };
    // Without items the last row is Empty, whatever the flags say. With items it is Loading during
    // a load, otherwise Spacer if more can come and NoMore if not.
    const Case cases[] = {
        { 2, 0, true, false, { Kind::Header, Kind::Header, Kind::Empty } },
        { 2, 0, false, true, { Kind::Header, Kind::Header, Kind::Empty } },
        { 0, 2, true, false, { Kind::Item, Kind::Item, Kind::Spacer } },
        { 0, 2, false, false, { Kind::Item, Kind::Item, Kind::NoMore } },
        { 1, 2, true, true, { Kind::Header, Kind::Item, Kind::Item, Kind::Loading } },
        { 0, 0, false, false, { Kind::Empty } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.headers << "h " << c.items << "i");
        RefreshListModel m;
        m.setCounts(c.headers, c.items, c.hasMore);
        m.setLoading(c.loading);
        EXPECT_EQ(kinds(m), c.expected);
    }
    RefreshListModel m;
    m.setCounts(1, 3, true);
    // Row 0 is the header and gives its own index 0; rows 1 to 3 are items 0 to 2. Row 4 is the
    // closing spacer, which belongs to neither and gives -1.
    EXPECT_EQ(m.indexAt(0), 0);
    EXPECT_EQ(m.indexAt(1), 0);
    EXPECT_EQ(m.indexAt(3), 2);
    EXPECT_EQ(m.indexAt(4), -1);
}

TEST(RefreshListModel, AppendedPagesInsertRowsInsteadOfResetting)
{
    RefreshListModel m;
    m.setCounts(1, 20, true);
    int resets = 0, inserted = 0;
    QObject::connect(&m, &QAbstractItemModel::modelReset, [&] { ++resets; });
    // The signal's first and last rows are both inclusive, hence the plus one.
    QObject::connect(&m, &QAbstractItemModel::rowsInserted,
        [&](const QModelIndex &, int a, int b) { inserted += b - a + 1; });
    m.setCounts(1, 40, false);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(inserted, 20);
    // 1 header, 40 items and 1 closing row. Only 20 rows were inserted, so the closing row is
    // carried over and changes from Spacer to NoMore.
    EXPECT_EQ(m.rowCount(), 42);
    EXPECT_EQ(m.kindAt(41), Kind::NoMore);
}

TEST(RefreshListDelegate, LastRowSizesAndPainting)
{
    ThemeState::instance().setThemeId("white");
    RefreshListView view;
    setUpPainters(view);
    auto *d = view.listDelegate();
    auto *m = view.listModel();
    QStyleOptionViewItem opt;
    opt.rect = QRect(0, 0, 300, 0);

    m->setCounts(0, 2, true);
    // The spacer has no height, but the item above still carries a separator.
    EXPECT_EQ(d->sizeHint(opt, m->index(2)).height(), 0);
    EXPECT_EQ(d->sizeHint(opt, m->index(1)).height(), 41);
    m->setLoading(true);
    EXPECT_EQ(d->sizeHint(opt, m->index(2)).height(), 56);

    QImage img(300, 56, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        opt.rect = img.rect();
        d->paint(&p, opt, m->index(2));
    }
    int inked = 0;
    // The box is centred in 300 by 56: x starts at (300 - 24) / 2 = 138 and y at (56 - 24) / 2 =
    // 16.
    for (int y = 16; y < 40; ++y)
        for (int x = 138; x < 162; ++x)
            inked += img.pixel(x, y) != 0xFFFFFFFFu;
    EXPECT_GT(inked, 0) << "spinner drawn in its 24 by 24 box";
    // Level with the spinner's middle but far to its left, so it must still be background.
    EXPECT_EQ(img.pixel(20, 28), 0xFFFFFFFFu);

    m->setLoading(false);
    m->setCounts(0, 2, false);
    EXPECT_EQ(d->noMore.text(), "--- All shown ---");
    opt.rect = QRect(0, 0, 300, 0);
    const int h = d->sizeHint(opt, m->index(2)).height();
    EXPECT_EQ(h, d->noMore.height());
    QImage line(300, h, QImage::Format_ARGB32);
    line.fill(Qt::white);
    {
        QPainter p(&line);
        opt.rect = line.rect();
        d->paint(&p, opt, m->index(2));
    }
    int textInk = 0, marginInk = 0;
    for (int x = 0; x < 300; ++x) {
        for (int y = 0; y < h; ++y) {
            // Counts ink in the top and bottom 16 pixel rows apart from ink between them, over the
            // full width, so stray drawing at any x is caught.
            const bool ink = line.pixel(x, y) != 0xFFFFFFFFu;
            (y < 16 || y >= h - 16 ? marginInk : textInk) += ink;
        }
    }
    EXPECT_GT(textInk, 0);
    EXPECT_EQ(marginInk, 0) << "16 of empty space above and below";

    // An item row: its painter below, the separator along its bottom.
    opt.rect = QRect(0, 0, 300, 41);
    QImage row(300, 41, QImage::Format_ARGB32);
    row.fill(Qt::white);
    {
        QPainter p(&row);
        d->paint(&p, opt, m->index(0));
    }
    EXPECT_EQ(row.pixel(10, 10), QColor(Qt::red).rgba());
    // In a row 41 high, y = 40 is the last pixel line, just below the 40 of the item.
    EXPECT_EQ(row.pixel(10, 40), QColor(Qt::blue).rgba());
}

// Holds a shown view with 50 items and a gated loader. At 41 per row the content is 2050 high
// against a view of 400, which leaves ample room to scroll.
class RefreshListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = new RefreshListView();
        setUpPainters(*view);
        view->resize(300, 400);
        view->setCounts(0, 50, true);
        view->setOnLoadMore([g = QPointer<Gate>(&gate)]() { return waitGate(g); });
        view->show();
        pumpEvents(5);
    }
    // The pointer clears itself when a test deletes the view, and deleting null does nothing, so
    // the view is not freed twice.
    void TearDown() override { delete view.data(); }

    QPointer<RefreshListView> view;
    Gate gate;
};

TEST_F(RefreshListViewTest, ScrollingToWithin200OfTheEndLoadsOncePerLoad)
{
    QScrollBar *bar = view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 400);
    // One pixel outside the threshold: 201 from the end starts nothing, while 200 does.
    bar->setValue(bar->maximum() - 201);
    EXPECT_EQ(gate.calls, 0);
    bar->setValue(bar->maximum() - 200);
    EXPECT_EQ(gate.calls, 1);
    EXPECT_TRUE(view->isLoading());
    EXPECT_EQ(view->listModel()->kindAt(50), Kind::Loading);
    // The scroll moves nearer the end during a load, and the count must stay at 1.
    bar->setValue(bar->maximum());
    EXPECT_EQ(gate.calls, 1);
    // Finishing the load does not add items by itself. The counts are unchanged and more is still
    // to come, so the Loading row turns back into a Spacer.
    emit gate.opened();
    pumpEvents(5);
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(view->listModel()->kindAt(50), Kind::Spacer);
    // The next page arrives; scrolling near the new end loads again.
    view->setCounts(0, 100, true);
    pumpEvents(5);
    bar->setValue(bar->maximum());
    EXPECT_EQ(gate.calls, 2);
    emit gate.opened();
    pumpEvents(5);
}

TEST_F(RefreshListViewTest, NothingMoreToComeLoadsNothing)
{
    view->setCounts(0, 50, false);
    pumpEvents(5);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    EXPECT_EQ(gate.calls, 0);
    EXPECT_EQ(view->listModel()->kindAt(50), Kind::NoMore);
}

TEST_F(RefreshListViewTest, ContentThatFitsLoadsNothingUntilThePositionChanges)
{
    // Three items take 123 of the 400 pixels, so there is no scroll range, and setting the counts
    // must not start a load by itself.
    view->setCounts(0, 3, true);
    pumpEvents(5);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(gate.calls, 0);
}

TEST_F(RefreshListViewTest, AFailedLoadLeavesTheListIdleAndReachesTheCaller)
{
    gate.fail = true;
    // Calling loadMore directly hands the task to the test, which can then see the exception. The
    // loading flag is already set before the task is awaited.
    auto task = view->loadMore();
    EXPECT_TRUE(view->isLoading());
    // awaitTask holds the test until the load ends, so the gate has to be opened from the event
    // loop.
    QTimer::singleShot(0, &gate, [this] { emit gate.opened(); });
    EXPECT_THROW(awaitTask(std::move(task)), std::runtime_error);
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(view->listModel()->kindAt(50), Kind::Spacer);
    // The next scroll near the end tries again.
    gate.fail = false;
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    // The failed load was the first call; the second proves that the failure did not leave the
    // view stuck as loading.
    EXPECT_EQ(gate.calls, 2);
    emit gate.opened();
    pumpEvents(5);
}

TEST_F(RefreshListViewTest, ThePageLeavingDuringALoadIsSafe)
{
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    ASSERT_EQ(gate.calls, 1);
    // The view goes while its load is suspended, and the gate outlives it. Opening the gate
    // afterwards is the moment when a load still using the view would touch freed memory.
    delete view.data();
    emit gate.opened();
    pumpEvents(5);
    EXPECT_TRUE(view.isNull());
}

TEST_F(RefreshListViewTest, ClicksNameTheItemNotTheRow)
{
    view->setCounts(1, 5, false);
    pumpEvents(5);
    int clicked = -1, header = -1;
    QObject::connect(view, &RefreshListView::itemClicked, [&](int i) { clicked = i; });
    QObject::connect(view, &RefreshListView::headerClicked, [&](int i) { header = i; });
    // With one header, row 3 is item 3 - 1 = 2, while row 0 reports header 0. Emitting clicked
    // directly leaves mouse positions out of the test.
    emit view->clicked(view->listModel()->index(3));
    emit view->clicked(view->listModel()->index(0));
    EXPECT_EQ(clicked, 2);
    EXPECT_EQ(header, 0);
}

#include "refresh_list_view_test.moc"

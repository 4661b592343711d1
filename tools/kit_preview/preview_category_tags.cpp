// Pictures of the category choosers and the tag chips. The sheets read a
// scratch database of this run, seeded with sample rows, so they show what
// they show in the app; nothing here reaches a server.
#include "common/records/category.h"
#include "common/records/tag.h"
#include "core/category/manage_presenter.h"
#include "core/database/database.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/kv/kv_keys.h"
#include "core/tags/tag_manage_presenter.h"
#include "database/tag_dao.h"
#include "preview_registry.h"
#include "ui/category/category_item.h"
#include "ui/category/category_manage_item.h"
#include "ui/category/choose/choose_category_sheet_v2.h"
#include "ui/category/choose/choose_category_sheet_widget.h"
#include "ui/tags/select/bill_tags_select_widget.h"
#include "ui/tags/select/select_tags_list_tile.h"
#include "ui/tags/tag_group_with_list_widget.h"
#include "ui/tags/tag_widget.h"
#include "ui/theme/theme_state.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The task is taken by value so that it lives in the coroutine's own frame while it is suspended.
// The flag and the loop belong to waitFor(). The flag is set before quit() because a quit() sent
// to a loop that is not yet running has no lasting effect.
QCoro::Task<> runThenQuit(QCoro::Task<> task, bool *done, QEventLoop *loop)
{
    co_await std::move(task);
    *done = true;
    loop->quit();
}

void waitFor(QCoro::Task<> task)
{
    QEventLoop loop;
    bool done = false;
    // A QCoro task starts running as soon as it is called, so it may already be finished when this
    // line returns.
    auto driver = runThenQuit(std::move(task), &done, &loop);
    // If the task finished without suspending, its quit() came before exec() and is lost. Entering
    // the loop anyway would then wait out the full five seconds.
    if (!done) {
        // Puts a limit on the wait. With the loop as its context, the timer is dropped when the
        // loop is destroyed.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// Builds a row whose keys serve both as columns for the insert in seed() and as input for
// Category::fromJson in the board below. The sort value equals the id, so rows sort in the order
// of their ids, and a parent above 0 makes the level 2.
Json cat(qint64 id, const char *name, qint64 parent = -1, const char *icon = "")
{
    return Json { { "id", id }, { "name", name }, { "type", 0 }, { "sort", int(id) }, { "icon", icon },
        { "userid", "u10001" }, { "parentid", parent }, { "editable", 1 }, { "level", parent > 0 ? 2 : 1 },
        { "bookid", -1 } };
}

// A null group or colour leaves that field as Tag sets it, so a tag without a group differs from
// one in a group with an empty id.
Tag tag(const char *id, const char *name, const char *group, const char *color = nullptr, int status = 1)
{
    Tag t;
    t.id = QString::fromUtf8(id);
    t.name = QString::fromUtf8(name);
    if (group)
        t.groupid = QString::fromUtf8(group);
    if (color)
        t.color = QString::fromUtf8(color);
    t.status = status;
    return t;
}

// Other functions pick these tags by position, so the order matters: 0 and 1 belong to g1, 2, 3
// and 5 to g2, and 4 has no group. Tags 1, 4 and 5 have no colour.
QList<Tag> sampleTags()
{
    return { tag("t1", "Coffee", "g1", "E8590C"), tag("t2", "Lunch with the team", "g1"),
        tag("t3", "Taxi", "g2", "1C7ED6"), tag("t4", "Gift", "g2", "AE3EC9"),
        tag("t5", "Travel 2024", nullptr), tag("t6", "Rent", "g2") };
}

QCoro::Task<> saveTags(std::vector<TagGroup> groups)
{
    // The temporary TagDao lives until the awaited call has finished, as it belongs to the same
    // full expression. The groups were taken by value and are moved on from here.
    co_await TagDao().saveAllTags(std::move(groups));
}

// A scratch data directory with sample categories and tags, made once.
void seed()
{
    static QTemporaryDir dir;
    static bool done = false;
    if (done)
        return;
    // Set before the work, because waitFor() runs an event loop that could lead back into seed().
    done = true;
    // The currency previews may have opened the scratch directory first.
    if (!qEnvironmentVariableIsSet("DOVANE_DATA_DIR")) {
        // The variable has to be set before KV::init() and before the database is used below. If
        // it is already set, both steps are skipped and this function's own directory goes unused.
        qputenv("DOVANE_DATA_DIR", dir.path().toUtf8());
        KV::init();
    }
    // Fresh downloads: the choosers stay on the local rows.
    recordExpire(KVKeys::getCategoryRefreshTime(-1, 0));
    recordExpire(TagManagePresenterImpl::kRefreshKey);
    // Gives three roots: 1 with children 2 and 3, 4 with child 5, and 6 without any.
    std::vector<Json> rows { cat(1, "餐饮", -1, ""), cat(2, "早餐", 1), cat(3, "午餐", 1),
        cat(4, "Transport"), cat(5, "Taxi", 4), cat(6, "Shopping") };
    // The rows are captured by value, so the job does not depend on this function's variables.
    // Waiting here means the rows are stored before a chooser reads them.
    waitFor(DBProvider::db().run<void>([rows](SqlConnection &c) {
        for (const Json &r : rows)
            c.insert(QStringLiteral("category"), r, true);
    }));
    TagGroup daily;
    daily.id = QStringLiteral("g1");
    daily.name = QStringLiteral("Daily");
    TagGroup trips;
    trips.id = QStringLiteral("g2");
    trips.name = QStringLiteral("Trips");
    trips.sort = 1;
    // Left without id or name, this group holds the one tag that has no groupid.
    TagGroup none;
    QList<Tag> all = sampleTags();
    // The lists follow the groupid of each tag: t1 and t2 go to g1, then t3, t4 and t6 to g2.
    daily.tags = QList<Tag> { all[0], all[1] };
    trips.tags = QList<Tag> { all[2], all[3], all[5] };
    none.tags = QList<Tag> { all[4] };
    waitFor(saveTags({ daily, trips, none }));
}

// Waits a fixed 300 ms while events are handled, without checking whether loading has finished. A
// sheet that needs longer is pictured as it stands. The widget is returned so that callers can
// wrap their result in one expression.
QWidget *settle(QWidget *w)
{
    // The sheets load after their first frame.
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    return w;
}

QWidget *chooserSheet()
{
    seed();
    auto *sheet
        = new ChooseCategorySheetWidget(QStringLiteral("Select Category"), -1, 2, 0, {}, { {}, true });
    return settle(sheet);
}

QWidget *chooserSheetRoots()
{
    seed();
    // The 4 is the id of Transport, under which the seeded Taxi row already sits. The third
    // argument is 1 here where the full chooser passes 2.
    auto *sheet
        = new ChooseCategorySheetWidget(QStringLiteral("Move \"Taxi\" to"), -1, 1, 0, {}, { { 4 }, false });
    return settle(sheet);
}

QWidget *chooserSheetV2()
{
    seed();
    return settle(new ChooseCategorySheetV2(QStringLiteral("Select Category"), -1, 2, 0, {}));
}

// Grid items and icons in their states.
class CategoryItemsBoard : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const AppTheme &theme = currentTheme();
        // The categories come straight from cat(), so this board needs no seeded database. value()
        // relies on fromJson accepting such a row.
        Category food = Category::fromJson(cat(1, "餐饮")).value();
        // A JSON row names only its parent, so the child list has to be filled by hand.
        food.subList = QList<Category> { Category::fromJson(cat(2, "早餐", 1)).value() };
        Category shop = Category::fromJson(cat(6, "Shopping")).value();
        const Category breakfast = Category::fromJson(cat(2, "早餐", 1)).value();
        const CategoryItemLook looks[] = {
            categoryItemForSelect(food, 0, false),
            categoryItemForSelect(food, 0, true),
            categoryItemForSelect(shop, 1, false),
            categoryItemForSelect(shop, 1, true),
            categoryItemForSelect(food, 0, true, std::nullopt, breakfast),
        };
        // Cells are 72 wide and 80 apart, which leaves gaps of 8. The five start at 8, 88, 168,
        // 248 and 328, and the last ends at 400, inside the width of 420.
        double x = 8;
        for (const CategoryItemLook &look : looks) {
            paintCategoryGridItem(p, QRectF(x, 8, 72, 64), look, theme);
            x += 80;
        }
        // The first icon is drawn without any category, the second with one, so both cases can be
        // compared.
        paintCategoryIconInBill(p, QPointF(16, 90), std::nullopt, 0);
        paintCategoryIconInBill(p, QPointF(56, 90), shop, 1);
    }
    QSize sizeHint() const override { return { 420, 130 }; }
};

QWidget *tagChips()
{
    auto *w = new QWidget();
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(16, 16, 16, 16);
    const QList<Tag> tags = sampleTags();
    // Each size gets its own row, with one chip per style and then an extra one in style 3.
    for (int size : { 1, 2, 3 }) {
        auto *row = new QWidget(w);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        for (int style : { 0, 1, 2, 3, 4 }) {
            TagChipOptions o;
            o.size = size;
            o.style = style;
            // Even styles show Coffee, which has a colour, and odd styles the longer "Lunch with
            // the team", which has none.
            line->addWidget(new TagWidget(tags[style % 2 == 0 ? 0 : 1], nullptr, o, row));
        }
        TagChipOptions none;
        none.size = size;
        none.style = 3;
        line->addWidget(new TagWidget(tags[5], nullptr, none, row));
        line->addStretch(1);
        column->addWidget(row);
    }
    auto *faint = new QWidget(w);
    auto *line = new QHBoxLayout(faint);
    line->setContentsMargins(0, 0, 0, 0);
    for (double opacity : { 0.6, 0.3 }) {
        TagChipOptions o;
        o.style = 4;
        o.outlineOpacity = opacity;
        // These chips get a click callback, while the others on this page get nullptr.
        line->addWidget(new TagWidget(
            tags[2], [](const Tag &) {}, o, faint));
    }
    TagChipOptions narrow;
    narrow.style = 2;
    auto *cut = new TagWidget(tags[1], nullptr, narrow, faint);
    // Overrides the width the chip would ask for, so the long tag name has to fit into 80 pixels.
    cut->setFixedWidth(80);
    line->addWidget(cut);
    line->addStretch(1);
    column->addWidget(faint);
    return w;
}

QWidget *tagGroups()
{
    auto *w = new QWidget();
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    const QList<Tag> tags = sampleTags();
    TagGroup trips;
    trips.id = QStringLiteral("g2");
    trips.name = QStringLiteral("Trips");
    // The last two tags carry the groupid g1; they are added here to make the list longer. The
    // group is built in memory, so the stored tags play no part.
    trips.tags = QList<Tag> { tags[2], tags[3], tags[5], tags[1], tags[0] };
    column->addWidget(new TagGroupWithListWidget(
        trips, [](const TagGroup &) {}, [](const Tag &) {}, [](const TagGroup &) {}, w));
    // A group with no id, name or tags shows how the widget looks when empty.
    TagGroup none;
    column->addWidget(new TagGroupWithListWidget(
        none, [](const TagGroup &) {}, [](const Tag &) {}, [](const TagGroup &) {}, w));
    SelectTagsListTile::Options tile;
    tile.showArrow = true;
    tile.shape = buildRoundCorner(false, false, 8);
    column->addWidget(new SelectTagsListTile({ tags[0], tags[2] }, tile, w));
    // Uses the same options as the tile above but no tags, which gives the empty state.
    column->addWidget(new SelectTagsListTile({}, tile, w));
    column->addStretch(1);
    return w;
}

QWidget *tagSelectSheet(bool filter)
{
    seed();
    BillTagsSelectOptions o;
    o.fromFilter = filter;
    // The match mode is set only for the filter form; the plain form leaves it without a value.
    o.initMatchMode = filter ? std::optional(TagMatchMode::all) : std::nullopt;
    // These are new copies, but their ids t1 and t4 match the rows that seed() stored.
    const QList<Tag> chosen { sampleTags()[0], sampleTags()[3] };
    return settle(buildBillTagsSelectSheet(chosen, o));
}

// Management rows: one expanded root with its subcategories, one collapsed.
QWidget *manageRows()
{
    auto *board = new QWidget;
    board->setObjectName(QStringLiteral("category_manage_board"));
    // A plain child widget does not paint a background by default; with this it fills itself from
    // its palette.
    board->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(board);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    auto make = [](qint64 id, const char *name, QList<Category> subs) {
        Category c(0);
        c.id = id;
        c.name = QString::fromUtf8(name);
        if (!subs.isEmpty())
            c.subList = subs;
        return c;
    };
    QList<Category> subs;
    // Only the first element spells out its type; the other brace lists are converted to the same
    // pair.
    for (const auto &[id, name] :
        { std::pair<qint64, const char *> { 11, "Breakfast" }, { 12, "Lunch" }, { 13, "Dinner" } }) {
        // make() sets neither parent nor level, so both are added here. The parent 1 is the id
        // given to Food below.
        Category s = make(id, name, {});
        s.parentId = 1;
        s.level = 2;
        subs << s;
    }
    column->addWidget(buildCategoryItemForManage(board, make(1, "Food", subs), true, {}, {}, {}));
    column->addWidget(buildCategoryItemForManage(board, make(2, "Transport", {}), false, {}, {}, {}));
    column->addStretch(1);
    return board;
}

// tagSelectSheet takes an argument, so it is wrapped in lambdas, one for each form. Seeding
// happens inside the functions that need it, not while this table is built.
static PreviewRegistrar reg({
    { "category_manage_rows", manageRows, { 420, 330 } },
    { "category_chooser", chooserSheet, { 420, 480 } },
    { "category_chooser_roots", chooserSheetRoots, { 420, 360 } },
    { "category_chooser_v2", chooserSheetV2, { 420, 480 } },
    { "category_items", [] { return static_cast<QWidget *>(new CategoryItemsBoard()); }, { 420, 140 } },
    { "category_tag_chips", tagChips, { 520, 260 } },
    { "category_tag_groups", tagGroups, { 420, 400 } },
    { "category_tag_select", [] { return tagSelectSheet(false); }, { 420, 520 } },
    { "category_tag_select_filter", [] { return tagSelectSheet(true); }, { 420, 520 } },
});

} // namespace

#include "core/functions.h"
#include "core/iconlist/icon_list_loader.h"
#include "support/presenter_fixture.h"

namespace {

CategoryIcon entry(const char *group, const char *name, const char *icon = "i")
{
    CategoryIcon c;
    if (*group)
        c.groupName = QString::fromUtf8(group);
    c.name = QString::fromUtf8(name);
    c.icon = QString::fromUtf8(icon);
    return c;
}

QStringList groupNames(const IconListLoader &l)
{
    QStringList out;
    for (const CategoryIconGroup &g : l.groups())
        out << g.header.groupName.value_or(QString());
    return out;
}

QStringList names(const QList<CategoryIcon> &icons)
{
    QStringList out;
    for (const CategoryIcon &c : icons)
        out << c.name.value_or(QString());
    return out;
}

TEST(IconListArrange, SplitsTheFlatListAtHeaders)
{
    struct Case {
        const char *what;
        QList<CategoryIcon> list;
        QString search;
        QStringList groups;
        QList<QStringList> icons;
        QStringList found;
    };
    const QList<Case> cases {
        { "icons before the first header belong to no group",
            { entry("", "lost"), entry("Food", "h1"), entry("", "rice"), entry("", "tea"), entry("Car", "h2"),
                entry("", "bus") },
            {}, { "Food", "Car" }, { { "rice", "tea" }, { "bus" } }, {} },
        { "a header without icons is still a group", { entry("Food", "h1"), entry("Car", "h2") }, {},
            { "Food", "Car" }, { {}, {} }, {} },
        { "a search shows the flat list and no groups", { entry("Food", "h1"), entry("", "rice") }, "r", {},
            {}, { "h1", "rice" } },
        { "nothing", {}, {}, {}, {}, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto a = IconListLoader::arrange(c.list, c.search);
        QStringList groups;
        QList<QStringList> icons;
        for (const CategoryIconGroup &g : a.groups) {
            groups << *g.header.groupName;
            icons << names(g.icons);
        }
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(icons, c.icons);
        EXPECT_EQ(names(a.searchResult), c.found);
    }
}

TEST(IconListTaps, OnlyAnotherIconThanTheLastIsReported)
{
    IconListLoader loader(QStringLiteral("a"));
    EXPECT_FALSE(loader.acceptTap(QStringLiteral("a"))); // the icon the picker held
    EXPECT_TRUE(loader.acceptTap(QStringLiteral("b")));
    EXPECT_FALSE(loader.acceptTap(QStringLiteral("b")));
    EXPECT_TRUE(loader.acceptTap(QStringLiteral("a")));
    IconListLoader fresh;
    EXPECT_TRUE(fresh.acceptTap(QStringLiteral("a")));
}

class IconListLoaderTest : public PresenterFixture {
protected:
    void putIcon(const char *group, const char *name)
    {
        Json row { { "name", name }, { "icon", "http://x/" + std::string(name) + ".png" } };
        if (*group)
            row["groupname"] = group;
        putRow(QStringLiteral("category_icon"), row);
    }
    void seedLocal()
    {
        putIcon("本地", "h");
        putIcon("", "rice");
        putIcon("其他", "h2");
        putIcon("", "bus");
    }
    int iconRequests() const { return int(server.requestsTo("/category/iconlist").size()); }
    bool refreshDue() const
    {
        return isExpired(CategoryIconPresenter::kRefreshKey, CategoryIconPresenter::kRefreshLimitMs);
    }
};

TEST_F(IconListLoaderTest, AnEmptyTableAsksTheServerAtOnce)
{
    recordExpire(CategoryIconPresenter::kRefreshKey); // fresh, yet the table is empty
    IconListLoader loader;
    awaitTask(loader.initData());
    EXPECT_EQ(iconRequests(), 1);
    EXPECT_EQ(groupNames(loader), QStringList { "日常" }); // the stand-in's list
    EXPECT_FALSE(refreshDue());
}

TEST_F(IconListLoaderTest, AFilledTableAsksTheServerOnlyAfterTwoHours)
{
    seedLocal();
    recordExpire(CategoryIconPresenter::kRefreshKey);
    advanceMs(3600000);
    {
        IconListLoader loader;
        awaitTask(loader.initData());
        EXPECT_EQ(iconRequests(), 0);
        EXPECT_EQ(groupNames(loader), (QStringList { "本地", "其他" }));
        EXPECT_EQ(names(loader.gridIcons()), QStringList { "rice" });
    }
    advanceMs(2 * 3600000);
    IconListLoader loader;
    awaitTask(loader.initData());
    EXPECT_EQ(iconRequests(), 1);
    EXPECT_EQ(groupNames(loader), QStringList { "日常" });
}

TEST_F(IconListLoaderTest, AFailedRefreshKeepsTheLocalIconsAndAsksAgainNextTime)
{
    seedLocal();
    server.setFault("/category/iconlist", PeerFault::Http500, 1);
    IconListLoader loader;
    int changes = 0;
    QObject::connect(&loader, &IconListLoader::changed, [&] { ++changes; });
    awaitTask(loader.initData());
    EXPECT_EQ(iconRequests(), 1);
    EXPECT_EQ(changes, 1); // the local list only
    EXPECT_EQ(groupNames(loader), (QStringList { "本地", "其他" }));
    EXPECT_TRUE(refreshDue());
    EXPECT_EQ(rowsOf(QStringLiteral("category_icon")).size(), 4u);
}

TEST_F(IconListLoaderTest, TheLatestLoadWinsWhateverFinishesLast)
{
    seedLocal();
    recordExpire(CategoryIconPresenter::kRefreshKey);
    IconListLoader loader;
    awaitTask(loader.initData());
    server.setFault("/category/iconlist", PeerFault::Delay, 1, 400);
    auto refresh = loader.refreshData();
    awaitTask(loader.search(QStringLiteral("ric")));
    awaitTask(std::move(refresh));
    // The server's list came back after the search and is not shown.
    EXPECT_TRUE(loader.groups().isEmpty());
    EXPECT_EQ(names(loader.searchResult()), QStringList { "rice" });
    // A blank search shows the groups again.
    awaitTask(loader.search(QString()));
    EXPECT_FALSE(loader.groups().isEmpty());
}

TEST_F(IconListLoaderTest, AReloadWithFewerGroupsFallsBackToTheFirst)
{
    seedLocal();
    recordExpire(CategoryIconPresenter::kRefreshKey);
    IconListLoader loader;
    awaitTask(loader.initData());
    loader.setGroupIndex(1);
    EXPECT_EQ(names(loader.gridIcons()), QStringList { "bus" });
    awaitTask(loader.refreshData());
    EXPECT_EQ(loader.groupIndex(), 0);
    EXPECT_EQ(groupNames(loader), QStringList { "日常" });
}

} // namespace

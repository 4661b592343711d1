#include "core/category/manage_presenter.h"

#include "bean/bill.h"
#include "core/eventbus/event_bus.h"
#include "core/kv/kv_keys.h"
#include "support/presenter_fixture.h"

namespace {

class ManagePresenterTest : public PresenterFixture {
protected:
    Json cat(qint64 id, int type, qint64 book = 5, qint64 parent = -1, const char *name = "餐饮") const
    {
        return Json { { "id", id }, { "name", name }, { "type", type }, { "sort", int(id) },
            { "icon", "food" }, { "userid", toStd(uid) }, { "parentid", parent }, { "editable", 1 },
            { "level", parent > 0 ? 2 : 1 }, { "bookid", book } };
    }
    void putBill(qint64 id, qint64 cate, qint64 book)
    {
        Bill b;
        b.id = id;
        b.cateid = cate;
        b.bookId = book;
        b.money = 10;
        b.userid = uid;
        putRow(QStringLiteral("user_bill"), b.toDbJson());
    }
    void serverHas(const Json &c) { peer->putItem(uid, "categories", c); }

    // Local roots of a book and type as "id[sub,sub]" texts.
    QStringList localTree(qint64 book, int type)
    {
        ManagePresenter p;
        const Result<QList<Category>> roots = awaitTask(p.loadList(book, type));
        EXPECT_TRUE(roots.ok());
        QStringList out;
        for (const Category &r : roots.value()) {
            QString s = QString::number(*r.id);
            if (r.subList && !r.subList->isEmpty()) {
                QStringList subs;
                for (const Category &c : *r.subList)
                    subs << QString::number(*c.id);
                s += QLatin1Char('[') + subs.join(QLatin1Char(',')) + QLatin1Char(']');
            }
            out << s;
        }
        return out;
    }

    static bool stamped(qint64 book, int type)
    {
        return KV::getUserInt(KVKeys::getCategoryRefreshTime(book, type)).has_value();
    }
};

TEST_F(ManagePresenterTest, FirstDownloadStoresBothTypesAndStampsThem)
{
    serverHas(cat(1, 0));
    serverHas(cat(2, 0));
    serverHas(cat(3, 0, 5, 1, "早餐"));
    serverHas(cat(4, 7)); // a type the client does not know
    ManagePresenter p;
    EXPECT_TRUE(ManagePresenter::needRefresh(5, 0));

    const Result<CategoryTypeLists> r = awaitTask(p.refresh(5, -1));
    ASSERT_TRUE(r.ok());
    // Roots, the subcategory nested in its root as the server sends it.
    ASSERT_EQ(r.value().expense.size(), 2);
    EXPECT_EQ(r.value().expense[0].getSubListCount(), 1);
    EXPECT_TRUE(r.value().income.isEmpty());
    EXPECT_TRUE(last("category/listv2").formField(QStringLiteral("t")).isNull());
    EXPECT_EQ(localTree(5, 0), (QStringList { "1[3]", "2" }));
    EXPECT_TRUE(rowsOf(QStringLiteral("category"), QStringLiteral("id=4")).empty());
    // Both keys, even without an income category.
    EXPECT_TRUE(stamped(5, 0));
    EXPECT_TRUE(stamped(5, 1));
    EXPECT_FALSE(ManagePresenter::needRefresh(5, 0));
}

TEST_F(ManagePresenterTest, TheLocalCopyIsDueAgainAfterADay)
{
    ManagePresenter p;
    awaitTask(p.refresh(5, 1));
    EXPECT_FALSE(ManagePresenter::needRefresh(5, 1));
    EXPECT_TRUE(ManagePresenter::needRefresh(5, 0));
    advanceMs(3600000);
    EXPECT_FALSE(ManagePresenter::needRefresh(5, 1));
    advanceMs(86400000 - 3600000);
    EXPECT_FALSE(ManagePresenter::needRefresh(5, 1));
    advanceMs(1);
    EXPECT_TRUE(ManagePresenter::needRefresh(5, 1));
}

TEST_F(ManagePresenterTest, AFailedDownloadKeepsTheLocalRowsAndStampsNothing)
{
    serverHas(cat(1, 0));
    ManagePresenter p;
    ASSERT_TRUE(awaitTask(p.refresh(5, 0)).ok());
    const qint64 stamp = *KV::getUserInt(KVKeys::getCategoryRefreshTime(5, 0));
    advanceMs(86400001);
    serverHas(cat(2, 0));

    peer->failNext("category/listv2", ApiFault::EmptyMessage);
    const Result<CategoryTypeLists> refused = awaitTask(p.refresh(5, 0));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().kind, Failure::Kind::Server);
    server.setFault("/category/listv2", PeerFault::Http500, 1);
    EXPECT_FALSE(awaitTask(p.refresh(5, 0)).ok());

    EXPECT_EQ(localTree(5, 0), QStringList { "1" });
    EXPECT_EQ(KV::getUserInt(KVKeys::getCategoryRefreshTime(5, 0)), stamp);
    EXPECT_TRUE(ManagePresenter::needRefresh(5, 0));
}

TEST_F(ManagePresenterTest, ACategoryDeletedOnTheServerLeavesWithTheNextDownload)
{
    serverHas(cat(1, 0));
    serverHas(cat(2, 0));
    ManagePresenter p;
    awaitTask(p.refresh(5, 0));
    // Another device deletes category 2.
    awaitTask(CategoryAPI().deleteCategory(uid, 2, -1));
    awaitTask(p.refresh(5, 0));
    EXPECT_EQ(localTree(5, 0), QStringList { "1" });
}

TEST_F(ManagePresenterTest, DeletingMovesTheBillsToTheCategoryThatTakesThemOver)
{
    serverHas(cat(1, 0));
    serverHas(cat(2, 0));
    ManagePresenter p;
    awaitTask(p.refresh(5, 0));
    putBill(71, 2, 5);
    putBill(72, 1, 5);
    int refreshes = 0;
    auto listener = eventBus().addListener(
        QStringLiteral("bill.main_refresh_local"), [&](const QVariant &) { ++refreshes; });

    ASSERT_TRUE(awaitTask(p.deleteCategory(2, 1, 6)).ok());
    EXPECT_EQ(localTree(5, 0), QStringList { "1" });
    const auto moved = rowsOf(QStringLiteral("user_bill"), QStringLiteral("id=71"));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0]["cateid"], 1);
    EXPECT_EQ(moved[0]["bookid"], 6);
    EXPECT_EQ(rowsOf(QStringLiteral("user_bill"), QStringLiteral("id=72"))[0]["bookid"], 5);
    EXPECT_EQ(last("category/deletev2").formField(QStringLiteral("newcateid")), QStringLiteral("1"));
    EXPECT_EQ(refreshes, 1);

    // A category the server no longer has ("v" 0) stays locally; its bills
    // still move, to none.
    putBill(73, 1, 5);
    putRow(QStringLiteral("category"), cat(9, 0));
    ASSERT_TRUE(awaitTask(p.deleteCategory(9, -1, std::nullopt)).ok());
    EXPECT_EQ(rowsOf(QStringLiteral("category"), QStringLiteral("id=9")).size(), 1u);
    EXPECT_TRUE(last("category/deletev2").formField(QStringLiteral("newcateid")).isNull());

    // A refused delete changes nothing.
    peer->failNext("category/deletev2", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(p.deleteCategory(1, -1, std::nullopt)).ok());
    EXPECT_EQ(localTree(5, 0), (QStringList { "1", "9" }));
    EXPECT_EQ(rowsOf(QStringLiteral("user_bill"), QStringLiteral("id=73"))[0]["cateid"], 1);
    eventBus().removeListener(QStringLiteral("bill.main_refresh_local"), listener);
}

TEST_F(ManagePresenterTest, SubmitAndReorderWriteWhatTheServerAccepted)
{
    ManagePresenter p;
    int updates = 0;
    auto listener = eventBus().addListener(QStringLiteral("category.update"), [&](const QVariant &v) {
        EXPECT_EQ(v.toInt(), 1);
        ++updates;
    });
    ASSERT_TRUE(awaitTask(p.submit(5, -1, -1, QStringLiteral("工资"), QStringLiteral("pay"), 1)).ok());
    ASSERT_TRUE(awaitTask(p.submit(5, -1, -1, QStringLiteral("奖金"), QStringLiteral("gift"), 1)).ok());
    EXPECT_EQ(updates, 2);
    QList<Category> roots = awaitTask(p.loadList(5, 1)).value();
    ASSERT_EQ(roots.size(), 2);
    std::reverse(roots.begin(), roots.end());
    const qint64 first = *roots[0].id;
    ASSERT_TRUE(awaitTask(p.reOrder(roots, 1, true)).ok());
    EXPECT_EQ(*awaitTask(p.loadList(5, 1)).value().front().id, first);

    peer->failNext("category/submitv2", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(p.submit(5, -1, -1, QStringLiteral("x"), QStringLiteral("x"), 1)).ok());
    EXPECT_EQ(awaitTask(p.loadList(5, 1)).value().size(), 2);
    EXPECT_EQ(updates, 2);
    eventBus().removeListener(QStringLiteral("category.update"), listener);
}

TEST_F(ManagePresenterTest, ARowThatCannotBeWrittenAfterTheServersSuccessFailsAndForcesASync)
{
    ManagePresenter p;
    int updates = 0;
    auto listener
        = eventBus().addListener(QStringLiteral("category.update"), [&](const QVariant &) { ++updates; });
    failWritesOn(QStringLiteral("category"));
    const Done done = awaitTask(p.submit(5, -1, -1, QStringLiteral("工资"), QStringLiteral("pay"), 1));
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.failure().kind, Failure::Kind::Table);
    EXPECT_EQ(updates, 0);
    EXPECT_TRUE(pumpUntil([&] { return syncForced(); }));
    eventBus().removeListener(QStringLiteral("category.update"), listener);
}

TEST_F(ManagePresenterTest, ACategoryTheServerAcceptedIsStoredWhenThePageClosesFirst)
{
    int updates = 0;
    auto listener
        = eventBus().addListener(QStringLiteral("category.update"), [&](const QVariant &) { ++updates; });
    auto *p = new ManagePresenter;
    server.setFault("/category/submitv2", PeerFault::Delay, 1, 300);
    auto saving = p->submit(5, -1, -1, QStringLiteral("工资"), QStringLiteral("pay"), 1);
    ASSERT_TRUE(pumpUntil([&] { return !server.requestsTo("/category/submitv2").isEmpty(); }));
    delete p; // the page went away while the reply was on its way
    EXPECT_TRUE(awaitTask(std::move(saving)).cancelled());
    EXPECT_EQ(localTree(5, 1).size(), 1);
    EXPECT_EQ(updates, 1);
    eventBus().removeListener(QStringLiteral("category.update"), listener);
}

TEST_F(ManagePresenterTest, SignedOutTheDefaultBookIsTheLocalUsers)
{
    putRow(QStringLiteral("category"), [&] {
        Json c = cat(1, 0, -1);
        c["userid"] = "u10001";
        return c;
    }());
    putRow(QStringLiteral("category"), cat(2, 0, -1));
    signOutLocally();
    EXPECT_EQ(localTree(-1, 0), QStringList { "1" });
}

TEST_F(ManagePresenterTest, OnlyTheLatestOfOverlappingDownloadsIsStored)
{
    serverHas(cat(1, 0));
    ManagePresenter p;
    server.setFault("/category/listv2", PeerFault::Delay, 1, 400);
    auto slow = p.refresh(5, 0);
    pumpEvents(100);
    serverHas(cat(2, 0));
    ASSERT_TRUE(awaitTask(p.refresh(5, 0)).ok());
    const Result<CategoryTypeLists> late = awaitTask(std::move(slow));
    ASSERT_FALSE(late.ok());
    EXPECT_TRUE(late.cancelled());
    EXPECT_EQ(localTree(5, 0), (QStringList { "1", "2" }));
}

} // namespace

/*
 * Checks how tag groups travel from the server into the bill_tags8 table and out to a view, for
 * the managing and the selecting presenter. The fixture plays the server: serverHas sets the list
 * and stamps its change time, and the tag/list handler compares that stamp with the lasttime a
 * request carries. Tests move the clock, await a load and compare the recorded calls, the last
 * request, the stored rows and the saved refresh time. serverHas has to come before the load that
 * should see its list.
 */
#include "core/tags/tag_manage_presenter.h"

#include "core/tags/tag_select_presenter.h"
#include "database/tag_dao.h"
#include "support/presenter_fixture.h"

#include <atomic>

namespace {

// Turns each callback into one string with its source in front, so a single list comparison checks
// content, order and number of calls.
class RecordingTagView : public TagManageView {
public:
    void onGetDataFromCache(QList<TagGroup> groups) override
    {
        calls << QStringLiteral("cache:") + text(groups);
    }
    void onGetDataFromApi(QList<TagGroup> groups) override { calls << QStringLiteral("api:") + text(groups); }

    // "g1(t1,t2) (t3)": groups with their tags; the ungrouped group has no id.
    static QString text(const QList<TagGroup> &groups)
    {
        QStringList out;
        for (const TagGroup &g : groups) {
            QStringList tags;
            for (const Tag &t : g.tags.value_or(QList<Tag>()))
                tags << t.id;
            out << g.id + QLatin1Char('(') + tags.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        return out.join(QLatin1Char(' '));
    }
    QStringList calls;
};

class TagPresenterTest : public PresenterFixture {
protected:
    void SetUp() override
    {
        PresenterFixture::SetUp();
        // The server answers nothing for a time after its last change.
        peer->addOperation("tag/list", [this](const PeerRequest &r, const QString &) {
            // A time of 0 skips this branch and gets the whole list. With a change at 5000, a
            // request with 5000 gets an empty list and one with 4999 gets everything.
            const qint64 since = r.formField(QStringLiteral("lasttime")).toLongLong();
            if (since > 0 && since >= changedAt.load())
                return apiOk(Json { { "list", Json::array() } });
            return apiOk(Json { { "list", groups.get() } });
        });
    }

    // The id serves as the name too, which lets the keyword tests match on ids. Status 1 is a tag
    // in use, 2 an archived one.
    Json tag(const char *id, const char *group, int status = 1) const
    {
        return Json { { "id", id }, { "groupid", group ? Json(group) : Json(nullptr) }, { "name", id },
            { "sort", 0 }, { "userid", toStd(uid) }, { "status", status }, { "createtime", 1 } };
    }
    Json group(const char *id, std::vector<Json> tags, int sort = 0) const
    {
        return Json { { "id", id }, { "name", id }, { "userid", toStd(uid) }, { "sort", sort },
            { "createtime", 1 }, { "tags", Json(tags) } };
    }
    void serverHas(std::vector<Json> list)
    {
        // The list goes in before its stamp, and the stamp is the clock's present time: a refresh
        // time saved at or after it counts as up to date.
        groups.set(Json(list));
        changedAt = clock->clock->nowMs();
    }
    int asked() const { return int(server.requestsTo("/tag/list").size()); }

    PeerReply groups;
    std::atomic<qint64> changedAt { 0 };
    RecordingTagView view;
};

TEST_F(TagPresenterTest, FirstOpeningReportsTheEmptyCopyThenTheFullDownload)
{
    serverHas({ group("g1", { tag("t1", "g1"), tag("t2", "g1", 2) }), group("g2", { tag("t3", "g2", 2) }),
        group("", { tag("t4", nullptr, 2) }) });
    advanceMs(1000);
    TagManagePresenterImpl presenter(1, &view);
    ASSERT_TRUE(awaitTask(presenter.loadAuto(false)).ok());
    // A group whose tags are all archived stays, empty; the ungrouped one
    // holding only archived tags does not.
    EXPECT_EQ(view.calls, (QStringList { "cache:", "api:g1(t1) g2()" }));
    EXPECT_EQ(last("tag/list").formField(QStringLiteral("lasttime")), QStringLiteral("0"));
    // Every status is stored.
    EXPECT_EQ(rowsOf(QStringLiteral("bill_tags8")).size(), 4u);
    EXPECT_EQ(KV::getUserInt(TagManagePresenterImpl::kRefreshKey), kStart + 1000);

    // The first argument picks tags by status: 1 showed t1 alone, while 2 shows t2, t3 and t4 from
    // the rows the first load stored.
    TagManagePresenterImpl archive(2, &view);
    view.calls.clear();
    awaitTask(archive.loadFromCache());
    EXPECT_EQ(view.calls, (QStringList { "cache:g1(t2) g2(t3) (t4)" }));
}

TEST_F(TagPresenterTest, NothingChangedRenewsTheTimeAndKeepsTheCachedList)
{
    serverHas({ group("g1", { tag("t1", "g1") }) });
    advanceMs(1000);
    TagManagePresenterImpl presenter(1, &view);
    awaitTask(presenter.loadAuto(false));
    advanceMs(5000);
    view.calls.clear();
    // The request carries kStart + 1000, which is not before the change at kStart, so the peer
    // sends an empty list. That comes back as a success without a value and must not be taken for
    // a user who has no tags.
    const Result<std::optional<QList<TagGroup>>> r = awaitTask(presenter.loadFromAPI(false));
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.value().has_value());
    EXPECT_TRUE(view.calls.isEmpty());
    EXPECT_EQ(last("tag/list").formField(QStringLiteral("lasttime")), QString::number(kStart + 1000));
    EXPECT_EQ(KV::getUserInt(TagManagePresenterImpl::kRefreshKey), kStart + 6000);
}

TEST_F(TagPresenterTest, AFailedDownloadKeepsEverythingSoTheNextOneAsksFromTheOldTime)
{
    serverHas({ group("g1", { tag("t1", "g1") }) });
    advanceMs(1000);
    TagManagePresenterImpl presenter(1, &view);
    awaitTask(presenter.loadAuto(true));
    const auto stamp = KV::getUserInt(TagManagePresenterImpl::kRefreshKey);
    advanceMs(1000);
    serverHas({});
    // Either fault must leave the view, the refresh time and the row as they were. Had the time
    // moved on to kStart + 2000, it would equal the change time and the peer would report nothing
    // new.
    for (ApiFault fault : { ApiFault::EmptyMessage, ApiFault::NoCode }) {
        view.calls.clear();
        peer->failNext("tag/list", fault);
        EXPECT_FALSE(awaitTask(presenter.loadAuto(true)).ok());
        EXPECT_TRUE(view.calls.isEmpty());
        EXPECT_EQ(KV::getUserInt(TagManagePresenterImpl::kRefreshKey), stamp);
        EXPECT_EQ(rowsOf(QStringLiteral("bill_tags8")).size(), 1u);
    }
    awaitTask(presenter.loadFromAPI(false));
    EXPECT_EQ(last("tag/list").formField(QStringLiteral("lasttime")), QString::number(*stamp));
    // The forced download of a user without tags removes the local ones.
    view.calls.clear();
    awaitTask(presenter.loadAuto(true));
    EXPECT_EQ(view.calls, QStringList { "api:" });
    EXPECT_TRUE(rowsOf(QStringLiteral("bill_tags8")).empty());
}

TEST_F(TagPresenterTest, OnlyTheLatestOfOverlappingLoadsIsShown)
{
    serverHas({ group("g1", { tag("t1", "g1") }) });
    TagManagePresenterImpl presenter(1, &view);
    // Holds the first reply for 400 ms, so the older load is still waiting when the newer one
    // starts about 100 ms later.
    server.setFault("/tag/list", PeerFault::Delay, 1, 400);
    auto slow = presenter.loadAuto(true);
    pumpEvents(100);
    serverHas({ group("g2", { tag("t2", "g2") }) });
    awaitTask(presenter.loadAuto(true));
    awaitTask(std::move(slow));
    EXPECT_EQ(view.calls, QStringList { "api:g2(t2)" });
    // The older load must not overwrite the table either, not just the view.
    const auto stored = rowsOf(QStringLiteral("bill_tags8"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["id"], "t2");
}

class TagSelectPresenterTest : public TagPresenterTest {
protected:
    // The callback uses shown, which is constructed after presenter, so it may run only once the
    // fixture is complete.
    TagSelectPresenter presenter { [this](QList<TagGroup> g, QString keyword) {
        shown << RecordingTagView::text(g) + QStringLiteral(" /") + keyword;
    } };
    QStringList shown;
};

TEST_F(TagSelectPresenterTest, LocalFirstThenTheServerWhenOlderThanAnHour)
{
    serverHas({ group("g1", { tag("t1", "g1"), tag("ab", "g1"), tag("t3", "g1", 2) }) });
    advanceMs(1000);
    awaitTask(presenter.loadData(QString(), 1));
    EXPECT_EQ(shown, (QStringList { " /", "g1(t1,ab) /" }));
    EXPECT_EQ(asked(), 1);

    shown.clear();
    // Exactly 3600000 ms after the download still counts as fresh, so asked stays 1. The keyword A
    // finds ab, so case does not matter.
    advanceMs(3600000);
    awaitTask(presenter.loadData(QStringLiteral("A"), 1));
    EXPECT_EQ(shown, QStringList { "g1(ab) /A" });
    EXPECT_EQ(asked(), 1);

    // Past the hour the server's list replaces the keyword's.
    shown.clear();
    advanceMs(1);
    // t3 is the only archived tag and does not match A, so the local answer is an empty g1; the
    // server's list then comes with an empty keyword.
    awaitTask(presenter.loadData(QStringLiteral("A"), 2));
    EXPECT_EQ(shown, (QStringList { "g1() /A", "g1(t3) /" }));
    EXPECT_EQ(asked(), 2);

    // A failed refresh leaves the local list alone.
    shown.clear();
    advanceMs(3600001);
    peer->failNext("tag/list", ApiFault::EmptyMessage);
    awaitTask(presenter.loadData(QString(), 1));
    EXPECT_EQ(shown, QStringList { "g1(t1,ab) /" });
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(TagSelectPresenterTest, ANewTagIsStoredAfterTheSheetClosedAndAFailedRowForcesASync)
{
    server.setFault("/tag/submittag", PeerFault::Delay, 1, 300);
    auto sheet = std::make_unique<TagSelectPresenter>([](QList<TagGroup>, QString) {});
    // The reply is held for 300 ms, so the task is still waiting when its presenter is destroyed.
    // It must finish and store the tag without that object.
    auto making = sheet->submitTag(QStringLiteral("茶"));
    sheet.reset(); // the sheet closes before the reply
    EXPECT_TRUE(awaitTask(std::move(making)).ok());
    ASSERT_EQ(rowsOf(QStringLiteral("bill_tags8")).size(), 1u);
    server.clearFaults();

    // The local row cannot be written, so the result is a failure of kind Table. The forced sync
    // is waited for separately, because it may come after the task has ended.
    failWritesOn(QStringLiteral("bill_tags8"));
    const Result<Tag> unstored = awaitTask(presenter.submitTag(QStringLiteral("咖啡")));
    EXPECT_FALSE(unstored.ok());
    EXPECT_EQ(unstored.failure().kind, Failure::Kind::Table);
    EXPECT_TRUE(pumpUntil([this] { return syncForced(); }, 5000));
}

TEST_F(TagSelectPresenterTest, ANewTagIsStoredLocally)
{
    const Result<Tag> made = awaitTask(presenter.submitTag(QStringLiteral("咖啡")));
    ASSERT_TRUE(made.ok());
    const auto rows = rowsOf(QStringLiteral("bill_tags8"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "咖啡");
}

} // namespace

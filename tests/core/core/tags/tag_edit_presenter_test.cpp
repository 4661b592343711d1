#include "core/config/user_api_configs.h"
#include "core/settings/user_switches.h"
#include "core/tags/tag_edit_presenter.h"

#include "core/eventbus/event_bus.h"
#include "core/home_page/home_switch_providers.h"
#include "core/tags/tag_manage_presenter.h"
#include "core/tags/tag_providers.h"
#include "support/presenter_fixture.h"

namespace {

class TagEditPresenterTest : public PresenterFixture {
protected:
    // A null group makes a tag without one. Status 1 puts it in the tag list, status 2 in the
    // archive.
    Json tag(const char *id, const char *group, int status = 1, int sort = 0) const
    {
        return Json { { "id", id }, { "groupid", group ? Json(group) : Json(nullptr) }, { "name", id },
            { "sort", sort }, { "userid", toStd(uid) }, { "color", "2e98ff" }, { "status", status },
            { "createtime", 1 } };
    }
    Json group(const char *id, int sort) const
    {
        return Json { { "id", id }, { "name", id }, { "userid", toStd(uid) }, { "sort", sort },
            { "createtime", 1 } };
    }
    // Server and local copy alike.
    void has(const std::string &list, const QString &table, Json row)
    {
        // Both sides get the same row, so an edit finds it on the server and its effect can be
        // seen locally without a pull.
        peer->putItem(uid, list, row);
        putRow(table, row);
    }
    // "g1(t1,t2) g2() (t3)" of the local copy for one status.
    QString local(qint64 status)
    {
        // Reads the cache only, so the string shows what was stored locally and not what the
        // server would answer. Tags without a group come under an empty id, as in "(t3)", and a
        // group with no tags of that status still shows as "g2()".
        TagManagePresenterImpl p(status);
        QStringList out;
        for (const TagGroup &g : awaitTask(p.loadFromCache()).value()) {
            QStringList tags;
            for (const Tag &t : g.tags.value_or(QList<Tag>()))
                tags << t.id;
            out << g.id + QLatin1Char('(') + tags.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        return out.join(QLatin1Char(' '));
    }
    // The two lists' reload states added together; only differences between two readings mean
    // anything.
    int reloads() const { return refreshTagListProvider().state() + refreshArchiveTagProvider().state(); }
};

TEST_F(TagEditPresenterTest, GroupsAreAddedRenamedAndDeletedWithTheirTagsKept)
{
    TagEditPresenter p;
    const Result<TagGroup> added = awaitTask(p.submitGroup(std::nullopt, QStringLiteral("家庭")));
    ASSERT_TRUE(added.ok());
    // The id comes from the result of adding; the rename below needs it to change this group
    // instead of adding another.
    const QString g = added.value().id;
    EXPECT_TRUE(awaitTask(p.groupExists(QStringLiteral("家庭"))).value());
    ASSERT_TRUE(awaitTask(p.submitGroup(g, QStringLiteral("孩子"))).ok());
    // The old name is free again, and the single group counted next shows the rename made no
    // second one.
    EXPECT_FALSE(awaitTask(p.groupExists(QStringLiteral("家庭"))).value());
    EXPECT_EQ(awaitTask(p.groups()).value().size(), 1);

    const Result<Tag> t
        = awaitTask(p.submitTag(std::nullopt, g, QStringLiteral("学费"), QStringLiteral("dc0083")));
    ASSERT_TRUE(t.ok());
    EXPECT_TRUE(awaitTask(p.tagExists(QStringLiteral("学费"), g)).value());
    // The same name in no group is another tag.
    EXPECT_FALSE(awaitTask(p.tagExists(QStringLiteral("学费"), std::nullopt)).value());
    // Read after the group and the tag were added, so only the deletions below can move it.
    const int before = reloads();

    // The fault is used up by one call, so the same deletion succeeds when it is repeated below.
    peer->failNext("tag/deletegroup", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(p.deleteGroup(added.value())).ok());
    EXPECT_EQ(local(1), g + QStringLiteral("(") + t.value().id + QStringLiteral(")"));
    EXPECT_EQ(reloads(), before);

    ASSERT_TRUE(awaitTask(p.deleteGroup(added.value())).ok());
    // The tag stays, without a group.
    EXPECT_EQ(local(1), QStringLiteral("(") + t.value().id + QStringLiteral(")"));
    // Two more in the sum, which fits one reload of the tag list and one of the archive.
    EXPECT_EQ(reloads(), before + 2);
}

TEST_F(TagEditPresenterTest, ArchiveAndRestoreMoveATagBetweenTheLists)
{
    has("tag_groups", QStringLiteral("bill_tag_groups"), group("g1", 0));
    has("tags", QStringLiteral("bill_tags8"), tag("t1", "g1", 1, 0));
    has("tags", QStringLiteral("bill_tags8"), tag("t2", "g1", 1, 1));
    TagEditPresenter p;
    const Result<Tag> archived = awaitTask(p.archiveTag(QStringLiteral("t1")));
    ASSERT_TRUE(archived.ok());
    EXPECT_EQ(archived.value().status, 2);
    EXPECT_EQ(local(1), QStringLiteral("g1(t2)"));
    EXPECT_EQ(local(2), QStringLiteral("g1(t1)"));

    // The tag is archived by now, so the same call would restore it. Refused, it must leave the
    // tag in the archive.
    peer->failNext("tag/archivetag", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(p.archiveTag(QStringLiteral("t1"))).ok());
    EXPECT_EQ(local(2), QStringLiteral("g1(t1)"));

    // archiveTag switches between the two states: t1 went from status 1 to 2 on the first call and
    // returns to 1 here, in its old place before t2.
    ASSERT_TRUE(awaitTask(p.archiveTag(QStringLiteral("t1"))).ok());
    EXPECT_EQ(local(1), QStringLiteral("g1(t1,t2)"));
    EXPECT_EQ(local(2), QStringLiteral("g1()"));

    // Edited, a tag keeps its id and status.
    ASSERT_TRUE(awaitTask(p.submitTag(QStringLiteral("t2"), QStringLiteral("g1"), QStringLiteral("新"),
                              QStringLiteral("ff8000")))
                    .ok());
    const auto rows = rowsOf(QStringLiteral("bill_tags8"), QStringLiteral("id='t2'"));
    // Exactly one row with this id: the edit changed t2 in place and did not add a copy.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "新");
    EXPECT_EQ(rows[0]["color"], "ff8000");
}

TEST_F(TagEditPresenterTest, DeletingFromTheTagListTellsTheBillListsAndFromTheArchiveNot)
{
    has("tags", QStringLiteral("bill_tags8"), tag("t1", nullptr));
    has("tags", QStringLiteral("bill_tags8"), tag("t2", nullptr, 2));
    int billReloads = 0;
    // The listener writes to a local counter through a reference, so it is removed at the end of
    // the test, before the counter goes.
    auto listener = eventBus().addListener(
        QStringLiteral("bill.main_refresh_local"), [&](const QVariant &) { ++billReloads; });
    TagEditPresenter p;
    peer->failNext("tag/deletetag", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(p.deleteTag(QStringLiteral("t1"), true)).ok());
    EXPECT_EQ(local(1), QStringLiteral("(t1)"));
    ASSERT_TRUE(awaitTask(p.deleteTag(QStringLiteral("t1"), true)).ok());
    // One event for two attempts: the refused deletion sent none.
    EXPECT_EQ(billReloads, 1);
    ASSERT_TRUE(awaitTask(p.deleteTag(QStringLiteral("t2"), false)).ok());
    // The flag false marks a deletion from the archive, which leaves the count where it was.
    EXPECT_EQ(billReloads, 1);
    EXPECT_TRUE(rowsOf(QStringLiteral("bill_tags8")).empty());
    eventBus().removeListener(QStringLiteral("bill.main_refresh_local"), listener);
}

TEST_F(TagEditPresenterTest, AnOrderIsStoredOnlyWhenTheServerTookIt)
{
    has("tag_groups", QStringLiteral("bill_tag_groups"), group("g1", 0));
    has("tag_groups", QStringLiteral("bill_tag_groups"), group("g2", 1));
    has("tags", QStringLiteral("bill_tags8"), tag("t1", "g1", 1, 0));
    // t2 is archived but sits between t1 and t3, so an order made from the visible tags alone
    // would leave it out.
    has("tags", QStringLiteral("bill_tags8"), tag("t2", "g1", 2, 1));
    has("tags", QStringLiteral("bill_tags8"), tag("t3", "g1", 1, 2));
    TagEditPresenter p;
    struct Case {
        const char *what;
        bool groups;
        QStringList order;
        QString status1, status2;
    };
    // The cases build on each other: the groups case expects t3 before t1 because the tags case
    // has already stored that order.
    const QList<Case> cases {
        // Archived tags of the group are part of the order.
        { "tags", false, { "t3", "t2", "t1" }, "g1(t3,t1) g2()", "g1(t2) g2()" },
        { "groups", true, { "g2", "g1" }, "g2() g1(t3,t1)", "g2() g1(t2)" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The list as the previous case left it, for the tags case "g1(t1,t3) g2()". A refused
        // order must leave exactly this.
        const QString before1 = local(1);
        const QByteArray path = c.groups ? "tag/reordergroup" : "tag/reordertag";
        peer->failNext(path, ApiFault::EmptyMessage);
        EXPECT_FALSE(awaitTask(c.groups ? p.reorderGroups(c.order) : p.reorderTags(c.order)).ok());
        EXPECT_EQ(local(1), before1);
        ASSERT_TRUE(awaitTask(c.groups ? p.reorderGroups(c.order) : p.reorderTags(c.order)).ok());
        Json ids = Json::array();
        for (const QString &id : c.order)
            ids.push_back(toStd(id));
        // The ids travel as a JSON array in one form field, in the order given and with the
        // archived t2 included.
        EXPECT_EQ(parseJsonOrDiscarded(last(path).formField(QStringLiteral("v"))), ids);
        EXPECT_EQ(local(1), c.status1);
        EXPECT_EQ(local(2), c.status2);
    }
}

TEST_F(TagEditPresenterTest, TheTagSwitchNeedsASignedInUser)
{
    // The provider is shared by the whole process, so the test compares with the value it finds
    // instead of assuming one.
    SwitchProvider &tagSwitch = HomeSwitchProviders::instance().billTagSwitchProvider;
    const bool before = tagSwitch.value();
    ASSERT_TRUE(TagEditPresenter::toggleBillTagSwitch());
    EXPECT_EQ(tagSwitch.value(), !before);
    // The toggle returns before its request has gone out, so events are pumped until the server
    // has seen it, and only then is the user signed out.
    EXPECT_TRUE(pumpUntil([&] { return !server.requestsTo("/user/updateconfig").isEmpty(); }));
    signOutLocally();
    EXPECT_FALSE(TagEditPresenter::toggleBillTagSwitch());
    // The refused toggle must not move the value, which stays where the first toggle put it.
    EXPECT_EQ(tagSwitch.value(), !before);
}

TEST_F(TagEditPresenterTest, ATagSwitchTheServerRefusesGoesBackAsTheSettingsRowDoes)
{
    SwitchProvider &tagSwitch = HomeSwitchProviders::instance().billTagSwitchProvider;
    const bool before = tagSwitch.value();
    peer->failNext("/user/updateconfig", ApiFault::EmptyMessage, 1, 500);
    ASSERT_TRUE(TagEditPresenter::toggleBillTagSwitch());
    // The new value shows before the server has answered; the refusal only arrives while events
    // are pumped below.
    EXPECT_EQ(tagSwitch.value(), !before);
    // Waits for both the end of the pending request and the return of the old value, so the stored
    // setting is read only once the change has been undone.
    ASSERT_TRUE(pumpUntil([&] { return UserSwitches::pending() == 0 && tagSwitch.value() == before; }, 5000));
    EXPECT_EQ(UserApiConfigs::isTagEnabled(), before) << "the stored value is put back too";
}

} // namespace

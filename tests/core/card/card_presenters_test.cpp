/*
 * Runs the card list, submit and ordering presenters against the fixture's test server and the
 * local user_card table. The fixture class records what the list presenter tells its view and
 * counts card.submit events, so a test can compare requests sent, rows stored, view calls and
 * announcements. Several tests make the server refuse or delay an answer, and two delete a
 * presenter while its request is under way, to check that storing does not depend on the page.
 * Tasks are awaited before their results are read; work left in the background is polled for with
 * a time limit.
 */
#include "core/card/card_manage_presenter_impl.h"
#include "core/card/submit_card_presenter_impl.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "support/presenter_fixture.h"

namespace {

class RecordingCardView : public ICardManageView {
public:
    void onGetList(bool afterServer) override { lists.push_back(afterServer); }
    // Answers from the presenter's own list, so it follows whatever is shown at the moment; until
    // SetUp sets the pointer it reports "not empty".
    bool isEmptyList() const override { return presenter && presenter->shownCards().empty(); }
    void onDelete() override { ++deletes; }

    CardManagePresenterImpl *presenter = nullptr;
    std::vector<bool> lists;
    int deletes = 0;
};

class CardPresentersTest : public PresenterFixture {
protected:
    // The base SetUp runs first. The bus is a singleton that outlives the test and its listener
    // captures this, so the returned handle is kept for TearDown to remove.
    void SetUp() override
    {
        PresenterFixture::SetUp();
        view.presenter = &presenter;
        submits = EventBus::instance().addListener(
            QStringLiteral("card.submit"), [this](const QVariant &) { ++cardSubmits; });
    }
    void TearDown() override
    {
        EventBus::instance().removeListener(QStringLiteral("card.submit"), submits);
        PresenterFixture::TearDown();
    }

    // A card as the server sends it, with sort 0 and null owner, remark and images. createtime
    // grows with the id: card 1 gets 1700000001, card 2 gets 1700000002.
    Json serverCard(qint64 id, int type, const char *no = "6222") const
    {
        return Json { { "id", id }, { "userid", toStd(uid) }, { "type", type }, { "cardno", no },
            { "bank", "CMB" }, { "owner", nullptr }, { "remark", nullptr }, { "createtime", 1700000000 + id },
            { "sort", 0 }, { "images", nullptr } };
    }
    void localCard(qint64 id, int type, int sort = 0)
    {
        Json row = serverCard(id, type);
        row["sort"] = sort;
        putRow(QStringLiteral("user_card"), row);
    }
    // Counts the list requests seen so far, so callers compare it with an earlier reading.
    int listCalls() const { return int(server.requestsTo("/usercard/mycards").size()); }

    QList<qint64> shownIds() const
    {
        QList<qint64> ids;
        for (const Card &c : presenter.shownCards())
            ids << c.id.value_or(-1);
        return ids;
    }

    // Declared before the presenter, which is given its address: members are destroyed in reverse
    // order, so the view is still there when the presenter goes.
    RecordingCardView view;
    CardManagePresenterImpl presenter { &view };
    EventListener submits;
    int cardSubmits = 0;
};

TEST_F(CardPresentersTest, ServerIsAskedWhenEmptyOrStale)
{
    const QString key = QString::fromLatin1(CardManagePresenterImpl::kRefreshKey);
    struct Case {
        const char *name;
        bool localCards;
        std::optional<qint64> ageMs; // none: never fetched
        bool asksServer;
    };
    // An empty list asks the server even when the saved time is fresh. With cards present the
    // saved age decides: 7,200,000 ms, two hours, is still fresh and 7,200,001 is stale; no saved
    // time counts as stale.
    const std::vector<Case> cases = {
        { "empty list, fresh time", false, 0, true },
        { "cards, never fetched", true, std::nullopt, true },
        { "cards, one hour old", true, 3'600'000, false },
        { "cards, exactly two hours old", true, 7'200'000, false },
        { "cards, a millisecond more", true, 7'200'001, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows and the saved time are cleared for each case, or the case before would influence
        // this one.
        awaitTask(DBProvider::db().run<void>(
            [](SqlConnection &s) { s.remove(QStringLiteral("user_card"), QString(), {}); }));
        if (c.localCards)
            localCard(1, 0);
        // Without an age the key stays absent, which is the never-fetched case.
        KV::removeUser(key);
        if (c.ageMs)
            KV::saveUserInt(key, nowMs() - *c.ageMs);
        const int before = listCalls();
        awaitTask(presenter.refreshAuto());
        EXPECT_EQ(listCalls() - before, c.asksServer ? 1 : 0);
    }
}

TEST_F(CardPresentersTest, TypeTabsCountInOrderOfFirstCardAndDeletionFallsBackToAll)
{
    // Type 2 comes first because card 1 has it. The tabs are then -1 with all three cards, 2 with
    // cards 1 and 3, and 0 with card 2.
    for (const Json &c : { serverCard(1, 2), serverCard(2, 0), serverCard(3, 2) })
        peer->putItem(uid, "cards", c);
    awaitTask(presenter.refreshByUser());
    EXPECT_EQ(view.lists, std::vector<bool> { true });
    ASSERT_TRUE(presenter.typeCounts());
    EXPECT_EQ(*presenter.typeCounts(), (std::vector<std::pair<int, int>> { { -1, 3 }, { 2, 2 }, { 0, 1 } }));
    // The server's order, stored in the background.
    EXPECT_EQ(shownIds(), (QList<qint64> { 1, 2, 3 }));
    // Waits for all three rows so that the deletion below does not overlap the background write.
    pumpUntil([this] { return rowsOf(QStringLiteral("user_card")).size() == 3; }, 2000);

    // Card 2 is the only one of type 0, so deleting it empties the tab in use; the selection goes
    // back to -1 and cards 1 and 3 are shown.
    presenter.changeType(0);
    EXPECT_EQ(shownIds(), QList<qint64> { 2 });
    EXPECT_TRUE(awaitTask(presenter.deleteCard(presenter.shownCards().front())));
    EXPECT_EQ(presenter.currentType(), -1);
    EXPECT_EQ(shownIds(), (QList<qint64> { 1, 3 }));
    EXPECT_EQ(*presenter.typeCounts(), (std::vector<std::pair<int, int>> { { -1, 2 }, { 2, 2 } }));
    EXPECT_EQ(view.deletes, 1);

    // A refused delete keeps the card.
    peer->failNext("/usercard/delete", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(presenter.deleteCard(presenter.shownCards().front())));
    EXPECT_EQ(shownIds(), (QList<qint64> { 1, 3 }));
    EXPECT_EQ(view.deletes, 1);

    // Deleting the last: no cards, no tabs.
    awaitTask(presenter.deleteCard(presenter.shownCards().front()));
    awaitTask(presenter.deleteCard(presenter.shownCards().front()));
    EXPECT_TRUE(presenter.shownCards().empty());
    // The counts are present but empty: the -1 entry goes too instead of staying with a count of
    // 0.
    EXPECT_TRUE(presenter.typeCounts()->empty());
}

TEST_F(CardPresentersTest, RefreshFailureAndSignedOut)
{
    localCard(1, 0);
    peer->failNext("/usercard/mycards", ApiFault::EmptyMessage);
    awaitTask(presenter.refreshByUser());
    // The view is told even though the request failed.
    EXPECT_EQ(view.lists, std::vector<bool> { true });
    EXPECT_TRUE(presenter.shownCards().empty()); // a forced refresh reads no local rows

    view.lists.clear();
    signOutLocally();
    const int before = listCalls();
    awaitTask(presenter.refreshByUser());
    awaitTask(presenter.refreshAuto());
    // Neither refresh sends a request without a signed-in user.
    EXPECT_EQ(listCalls(), before);
    // The forced one ends its spinner; the automatic one shows the empty user's (no) cards.
    EXPECT_EQ(view.lists, (std::vector<bool> { true, false }));
    EXPECT_TRUE(presenter.shownCards().empty());
}

TEST_F(CardPresentersTest, SubmitStoresTheServersCardThenAnnounces)
{
    struct EditorView : SubmitCardView {
        void onSubmitFinished(bool ok) override { results.push_back(ok); }
        std::vector<bool> results;
    } editor;
    SubmitCardPresenterImpl submit(&editor);
    Card card;
    // The card goes in with id -1; a positive id in the row shows that the server's answer was
    // stored and not this object.
    card.id = -1;
    card.userid = uid;
    card.cardno = QStringLiteral("6222021234567890");
    awaitTask(submit.startSubmit(card));
    EXPECT_EQ(editor.results, std::vector<bool> { true });
    EXPECT_EQ(cardSubmits, 1);
    const std::vector<Json> rows = rowsOf(QStringLiteral("user_card"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_GT(rows[0]["id"].get<qint64>(), 0); // the server's id
    // The card's images were never set; they are sent as an explicit null in the JSON of field v.
    EXPECT_EQ(
        last("usercard/submit").formField(QStringLiteral("v")).contains(QStringLiteral("\"images\":null")),
        true);

    peer->failNext("/usercard/submit", ApiFault::EmptyMessage);
    awaitTask(submit.startSubmit(card));
    // A refusal reaches the editor as false and raises no event, so the count stays at 1.
    EXPECT_EQ(editor.results, (std::vector<bool> { true, false }));
    EXPECT_EQ(cardSubmits, 1);
}

// The server's card is stored whether or not the editor is still open; a
// card the server took but this device could not store is said so, forces a
// sync and is not announced.
TEST_F(CardPresentersTest, AnAcceptedCardIsStoredAfterTheEditorClosedOrSaidSoWhenItCannotBe)
{
    struct EditorView : SubmitCardView {
        void onSubmitFinished(bool ok) override { results.push_back(ok); }
        std::vector<bool> results;
    } editor;
    Card card;
    card.id = -1;
    card.userid = uid;
    card.cardno = QStringLiteral("6222021234567890");

    // The delay holds the answer back so that the page can be deleted while the request is under
    // way.
    server.setFault("/usercard/submit", PeerFault::Delay, 1, 300);
    auto *page = new SubmitCardPresenterImpl(&editor);
    auto submit = page->startSubmit(card);
    // Waits until the server has the request; deleting the page earlier would leave open whether
    // anything was sent.
    ASSERT_TRUE(pumpUntil([this] { return !server.requestsTo("/usercard/submit").isEmpty(); }, 3000));
    delete page;
    awaitTask(std::move(submit));
    // The editor is not called once its presenter is gone, yet the row is stored and the event
    // raised.
    EXPECT_TRUE(editor.results.empty());
    EXPECT_EQ(rowsOf(QStringLiteral("user_card")).size(), 1u);
    EXPECT_EQ(cardSubmits, 1);

    // From here the server accepts the card but the local write fails.
    failWritesOn(QStringLiteral("user_card"));
    QStringList shown;
    setToastSink([&shown](const ToastRequest &r) { shown << r.text; });
    SubmitCardPresenterImpl again(&editor);
    awaitTask(again.startSubmit(card));
    // The sink captures the local list by reference, so it is removed before that list goes out of
    // scope.
    setToastSink({});
    // The editor closes: the server holds the card, a second send would add another.
    EXPECT_EQ(editor.results, std::vector<bool> { true });
    EXPECT_EQ(shown.size(), 1);
    // Still the one event from the first half.
    EXPECT_EQ(cardSubmits, 1);
    EXPECT_TRUE(pumpUntil([this] { return syncForced(); }, 3000));
}

// The list or the ordering page closes before the server answers: the
// deletion and the order are stored all the same, and the order touches no
// other field of a card edited since the page read it.
TEST_F(CardPresentersTest, DeletionAndOrderOutliveTheirPageAndKeepOtherFields)
{
    for (const Json &c : { serverCard(1, 0), serverCard(2, 0), serverCard(3, 0) })
        peer->putItem(uid, "cards", c);
    localCard(1, 0, 0);
    localCard(2, 0, 1);
    localCard(3, 0, 2);
    // Copies as the pages would hold them, read before the edit. The indexes below count on the
    // rows coming back as cards 1, 2, 3.
    std::vector<Card> held;
    for (const Json &r : rowsOf(QStringLiteral("user_card")))
        held.push_back(*Card::fromJson(r));
    // Card 3 is edited elsewhere after the pages read it.
    Json edited = serverCard(3, 0);
    edited["bank"] = "ICBC";
    edited["sort"] = 2;
    putRow(QStringLiteral("user_card"), edited);

    server.setFault("/usercard/delete", PeerFault::Delay, 1, 300);
    auto *list = new CardManagePresenterImpl;
    auto removal = list->deleteCard(held[0]);
    ASSERT_TRUE(pumpUntil([this] { return !server.requestsTo("/usercard/delete").isEmpty(); }, 3000));
    delete list;
    // The task reports false once its page is gone, although the row was deleted.
    EXPECT_FALSE(awaitTask(std::move(removal)));
    EXPECT_TRUE(rowsOf(QStringLiteral("user_card"), QStringLiteral("id = ?"), { 1 }).empty());

    server.setFault("/usercard/reorder", PeerFault::Delay, 1, 300);
    auto *sorter = new CardSortPresenter;
    // Position gives the new sort: card 3 gets 0 and card 2 gets 1.
    auto order = sorter->save({ held[2], held[1] });
    ASSERT_TRUE(pumpUntil([this] { return !server.requestsTo("/usercard/reorder").isEmpty(); }, 3000));
    delete sorter;
    EXPECT_FALSE(awaitTask(std::move(order)));
    const std::vector<Json> three = rowsOf(QStringLiteral("user_card"), QStringLiteral("id = ?"), { 3 });
    ASSERT_EQ(three.size(), 1u);
    // Card 3 moves from 2 to 0 while its bank stays ICBC. The copy handed to save still says CMB,
    // so writing whole cards would undo the edit.
    EXPECT_EQ(three[0]["sort"], 0);
    EXPECT_EQ(three[0]["bank"], "ICBC");
    EXPECT_EQ(rowsOf(QStringLiteral("user_card"), QStringLiteral("id = ?"), { 2 }).front()["sort"], 1);
    // One event for the deletion and the order together.
    EXPECT_EQ(cardSubmits, 1);
}

TEST_F(CardPresentersTest, OrderIsStoredOnlyWhenTheServerTookIt)
{
    localCard(1, 0, 0);
    localCard(2, 0, 1);
    localCard(3, 0, 2);
    // These copies all carry sort 0, so the new order can come only from their position in the
    // list.
    std::vector<Card> moved;
    for (qint64 id : { 3, 1, 2 }) {
        Card c = *Card::fromJson(serverCard(id, 0));
        moved.push_back(c);
    }
    CardSortPresenter sort;
    peer->failNext("/usercard/reorder", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(sort.save(moved)));
    const auto sorts = [this] {
        QList<std::pair<qint64, int>> out;
        for (const Json &r : rowsOf(QStringLiteral("user_card"), QString(), {}))
            out << std::make_pair(r["id"].get<qint64>(), r["sort"].get<int>());
        // Sorted by id so that the comparison does not depend on the order of the rows.
        std::sort(out.begin(), out.end());
        return out;
    };
    // After the refusal the rows keep their old sort and nothing is announced.
    EXPECT_EQ(sorts(), (QList<std::pair<qint64, int>> { { 1, 0 }, { 2, 1 }, { 3, 2 } }));
    EXPECT_EQ(cardSubmits, 0);

    EXPECT_TRUE(awaitTask(sort.save(moved)));
    EXPECT_EQ(last("usercard/reorder").formField(QStringLiteral("v")), QStringLiteral("[3,1,2]"));
    // Positions in [3,1,2] become the sort values: card 3 gets 0, card 1 gets 1, card 2 gets 2.
    EXPECT_EQ(sorts(), (QList<std::pair<qint64, int>> { { 1, 1 }, { 2, 2 }, { 3, 0 } }));
    EXPECT_EQ(cardSubmits, 1);
}

} // namespace

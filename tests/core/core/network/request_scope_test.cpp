/*
 * Checks that a server request belongs to the page whose presenter posted it: closing the page
 * cancels the request, so its late reply causes no toast and no reaction. The presenter posts
 * through serverResult and counts a reaction if it still exists afterwards. The fixture delays the
 * reply, which gives the tests time to delete a page in between. Requests of other pages, and
 * those posted outside a presenter, have to run on undisturbed.
 */
#include "core/network/request_scope.h"

#include "core/network/common_request.h"
#include "core/network/parser/value_parsers.h"
#include "core/network/request_origin.h"
#include "core/presenter/presenter.h"
#include "core/startup/first_frame_gate.h"
#include "support/api_fixture.h"

#include <QPointer>

#include <memory>

namespace {

// The logic of a page that saves a note and reacts to the outcome.
class NotePresenter : public Presenter {
public:
    NotePresenter(QObject *page, std::shared_ptr<int> reactions)
        : Presenter(page)
        , _reactions(std::move(reactions))
    {
    }

    QCoro::Task<Result<EmptyValue>> save()
    {
        // Deleting the page also deletes this presenter while save() is suspended. The guard lives
        // in the coroutine and must be taken before the co_await, since members may be touched
        // afterwards only once it has been checked.
        QPointer<NotePresenter> self = this;
        // The post is passed as a function so that serverResult can run it while the owner's scope
        // is current; a request posted beforehand would not belong to the page.
        Result<EmptyValue> r = co_await serverResult(
            [] { return CommonRequest(QStringLiteral("note"), QStringLiteral("save")).post(EmptyParser()); });
        if (!self)
            co_return r;
        ++*_reactions; // the page shows the outcome
        co_return r;
    }

private:
    // Shared with the test, so the count can still be read after the presenter is gone.
    std::shared_ptr<int> _reactions;
};

class RequestScopeTest : public ApiFixture {
protected:
    static constexpr int kReplyDelayMs = 400;

    void answerLate(const Json &envelope)
    {
        // The envelope is captured by value because the handler runs after answerLate has
        // returned.
        server.route("/note/save", [envelope](const PeerRequest &) { return PeerResponse::json(envelope); });
        server.setFault("/note/save", PeerFault::Delay, -1, kReplyDelayMs);
    }

    // Runs the event loop until the stand-in has the request.
    void waitUntilReceived()
    {
        pumpUntil([&] { return !server.requestsTo("/note/save").isEmpty(); }, 2000);
        // ASSERT in a helper leaves the helper only, so the calling test goes on after this
        // failure.
        ASSERT_FALSE(server.requestsTo("/note/save").isEmpty()) << "the request never reached the stand-in";
    }
};

TEST_F(RequestScopeTest, APageClosedMidRequestHearsNothingOfTheLateReply)
{
    struct Case {
        const char *what;
        Json envelope;
        bool closeMidRequest;
        QStringList toasts;
        int reactions;
    };
    const Case cases[] = {
        { "failure, page open", Json { { "ec", 500 }, { "em", "boom" } }, false, { "boom" }, 1 },
        { "failure, page closed", Json { { "ec", 500 }, { "em", "boom" } }, true, {}, 0 },
        { "success with a message, page open", Json { { "ec", 200 }, { "em", "saved" } }, false, { "saved" },
            1 },
        { "success with a message, page closed", Json { { "ec", 200 }, { "em", "saved" } }, true, {}, 0 },
    };
    signIn();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        toasts.clear();
        server.clearLog();
        answerLate(c.envelope);
        auto reactions = std::make_shared<int>(0);
        auto *page = new QObject;
        auto *presenter = new NotePresenter(page, reactions);
        auto saving = presenter->save();
        waitUntilReceived();
        // The request has to be at the server by now, so this covers an abort in flight and not a
        // request that was never sent.
        if (c.closeMidRequest)
            delete page;
        const Result<EmptyValue> r = awaitTask(std::move(saving));
        // Whatever the stand-in still sends arrives at a closed connection.
        pumpEvents(kReplyDelayMs + 200);
        EXPECT_EQ(toasts, c.toasts);
        EXPECT_EQ(*reactions, c.reactions);
        EXPECT_EQ(r.cancelled(), c.closeMidRequest);
        EXPECT_EQ(signOuts, 0);
        if (!c.closeMidRequest)
            delete page;
    }
}

TEST_F(RequestScopeTest, OnlyTheRequestsOfTheClosedOwnerAreAborted)
{
    signIn();
    answerLate(Json { { "ec", 200 }, { "em", "" } });
    auto kept = std::make_shared<int>(0);
    auto gone = std::make_shared<int>(0);
    auto *stays = new QObject;
    auto *closes = new QObject;
    auto keptSave = (new NotePresenter(stays, kept))->save();
    auto goneSave = (new NotePresenter(closes, gone))->save();
    // Waits for both requests, so that closing one owner could hit the other's request if the two
    // were not kept apart.
    pumpUntil([&] { return server.requestsTo("/note/save").size() >= 2; }, 2000);
    delete closes;
    EXPECT_TRUE(awaitTask(std::move(goneSave)).cancelled());
    const Result<EmptyValue> r = awaitTask(std::move(keptSave));
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(*kept, 1);
    EXPECT_EQ(*gone, 0);
    EXPECT_TRUE(toasts.isEmpty());
    delete stays;
}

TEST_F(RequestScopeTest, ARequestPostedAfterTheScopedOneIsNotTheOwners)
{
    signIn();
    answerLate(Json { { "ec", 500 }, { "em", "late" } });
    auto *page = new QObject;
    auto reactions = std::make_shared<int>(0);
    auto scoped = (new NotePresenter(page, reactions))->save();
    // Posted directly after the presenter's request: the scope was current
    // only while that one was posted.
    auto direct = CommonRequest(QStringLiteral("note"), QStringLiteral("save")).post(EmptyParser());
    pumpUntil([&] { return server.requestsTo("/note/save").size() >= 2; }, 2000);
    delete page;
    EXPECT_TRUE(awaitTask(std::move(scoped)).cancelled());
    const auto r = awaitTask(std::move(direct));
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.ec, 500);
    EXPECT_EQ(toasts, QStringList { "late" });
    EXPECT_EQ(*reactions, 0);
}

// A page's background load that waits for the home's first rows and whose
// page closes before they show is never sent, as if it had been aborted.
TEST_F(RequestScopeTest, ALoadWaitingForTheFirstRowsOfAClosedPageIsNotSent)
{
    signIn();
    answerLate(Json { { "ec", 500 }, { "em", "late" } });
    // The gate is shared by the whole process, so the destructor reopens it even when the test
    // leaves early.
    struct Reopen {
        ~Reopen() { FirstFrameGate::instance().open(); }
    } reopen;
    FirstFrameGate::instance().close(60'000);
    auto *page = new QObject;
    auto reactions = std::make_shared<int>(0);
    auto *presenter = new NotePresenter(page, reactions);
    auto saving = BackgroundRequests::run([presenter] { return presenter->save(); });
    // The order matters: the page goes while the load is still held back. Opening the gate first
    // would let the request go out.
    delete page;
    FirstFrameGate::instance().open();
    EXPECT_TRUE(awaitTask(std::move(saving)).cancelled());
    // Leaves time for a wrongly sent request to arrive before the log is checked.
    pumpEvents(50);
    EXPECT_TRUE(server.requestsTo("/note/save").isEmpty());
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(*reactions, 0);
}

} // namespace

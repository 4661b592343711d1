#include "peer/stand_in_server.h"
#include "support/await.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <gtest/gtest.h>

namespace {

struct Reply {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
};

// The address and the body are taken by value, so they live in the coroutine while it waits. The
// manager is only pointed to and has to outlive the request.
QCoro::Task<Reply> post(QNetworkAccessManager *nam, QString url, QByteArray body, int timeoutMs = 5000)
{
    QNetworkRequest req { QUrl(url) };
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // Sent in reverse alphabetical order, so a log that sorted its headers would be noticed.
    req.setRawHeader("Zeta", "1");
    req.setRawHeader("Alpha", "2");
    req.setTransferTimeout(timeoutMs);
    std::unique_ptr<QNetworkReply> reply(nam->post(req, body));
    co_await reply.get();
    co_return Reply { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->error(),
        reply->readAll() };
}

class StandInServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        server.route("/echo", [](const PeerRequest &r) {
            return PeerResponse::json({ { "ec", 200 }, { "data", r.formField("name").toStdString() } });
        });
    }
    StandInServer server;
    QNetworkAccessManager nam;
};

TEST_F(StandInServerTest, ServesRoutesAndLogsHeadersInOrder)
{
    // %2B arrives as a plus sign. The field appears twice: the route sees the first value, while
    // the log keeps both.
    const Reply r = awaitTask(post(&nam, server.baseUrl() + "/echo", "name=a%2Bb&name=second"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(parseJsonOrDiscarded(r.body)["data"], "a+b"); // first value wins

    const auto log = server.requestsTo("/echo");
    ASSERT_EQ(log.size(), 1);
    const auto names = log[0].headerNames();
    EXPECT_LT(names.indexOf("Zeta"), names.indexOf("Alpha"));
    EXPECT_EQ(log[0].formFields().size(), 2);
}

TEST_F(StandInServerTest, UnknownRouteIs404)
{
    EXPECT_EQ(awaitTask(post(&nam, server.baseUrl() + "/nope", "")).status, 404);
}

TEST_F(StandInServerTest, InjectedFaults)
{
    // The count of 1 is spent by the first request, so the second gets the normal reply.
    server.setFault("/echo", PeerFault::Http500, 1);
    EXPECT_EQ(awaitTask(post(&nam, server.baseUrl() + "/echo", "")).status, 500);
    EXPECT_EQ(awaitTask(post(&nam, server.baseUrl() + "/echo", "")).status, 200); // used up

    // The star applies the fault to whichever route is asked next.
    server.setFault("*", PeerFault::NotJson, 1);
    EXPECT_TRUE(
        parseJsonOrDiscarded(awaitTask(post(&nam, server.baseUrl() + "/echo", "")).body).is_discarded());

    server.setFault("/echo", PeerFault::ResetMidReply, 1);
    EXPECT_NE(awaitTask(post(&nam, server.baseUrl() + "/echo", "")).error, QNetworkReply::NoError);

    // The server waits 2000 ms and the client gives up after 200, so the request ends in the
    // client's own time-out.
    server.setFault("/echo", PeerFault::Delay, 1, 2000);
    EXPECT_EQ(awaitTask(post(&nam, server.baseUrl() + "/echo", "", 200)).error,
        QNetworkReply::OperationCanceledError); // the client's time-out
}

TEST_F(StandInServerTest, ControlEndpointSetsFaultsAndResets)
{
    awaitTask(
        post(&nam, server.baseUrl() + "/__control/fault", R"({"path":"/echo","fault":"http500","times":1})"));
    EXPECT_EQ(awaitTask(post(&nam, server.baseUrl() + "/echo", "")).status, 500);
    awaitTask(post(&nam, server.baseUrl() + "/__control/reset", ""));
    // An empty log means that the reset request itself is not left in it either.
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace

/*
 * Drives API requests from their fields and headers to the parsed result against local servers,
 * and checks both what went over the wire and what the user gets to see. The fixture collects
 * shown messages in toasts and counts sign-outs in signOuts; tests that look at several replies
 * clear the messages in between. Faults are armed on the server just before the request they
 * should hit. Requests without a time-out of their own share one HTTP client that keeps its base
 * address, so a new host only counts once that client is dropped.
 */
#include "core/network/api_request_helper.h"
#include "core/network/common_request.h"
#include "core/network/parser/value_parsers.h"
#include "core/network/request_origin.h"
#include "core/startup/first_frame_gate.h"
#include "support/api_fixture.h"

#include <QTcpServer>
#include <QTimer>

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Adds two shortcuts to the shared fixture: a route with a reply of the test's choosing, and a
// post whose parser needs no data, so that only code, message and side effects matter.
class RequestProtocolTest : public ApiFixture {
protected:
    // A route that answers a fixed envelope, so replies can be shaped freely.
    void answer(const QByteArray &path, const Json &envelope)
    {
        // The envelope is copied into the route, so a caller's temporary may go away. Setting the
        // same path again changes the reply for the next case.
        server.route("/" + path, [envelope](const PeerRequest &) { return PeerResponse::json(envelope); });
    }

    APIResult<EmptyValue> postEmpty(const QString &module, const QString &action, bool silent = false)
    {
        // The request object stays alive until the awaited reply is in, as awaitTask does not
        // return before that.
        CommonRequest r(module, action);
        r.setSilent(silent);
        return awaitTask(r.post(EmptyParser()));
    }
};

TEST_F(RequestProtocolTest, HeadersGoInTheSpecifiedOrderAndTheServerAcceptsTheSignature)
{
    signIn();
    const auto result = awaitTask(CommonRequest(QStringLiteral("client"), QStringLiteral("checkfeedback2"))
                                      .userId(heldUser())
                                      .post(StringValueParser()));
    // Stops here if the signature was refused, as the header checks below would then say little.
    ASSERT_EQ(result.ec, 200) << "the stand-in refused the signature";

    const PeerRequest r = last("client/checkfeedback2");
    const QList<QByteArray> expected = { "Accept", "VS", "VSN", "devid", "os", "osvs", "Pkg", "Devbrand",
        "Devname", "Mk", "Ctrl", "Act", "Reqidv2", "Tok", "Clang", "CRegion", "utoken", "timezoneoffset" };
    // The HTTP client adds headers of its own; only the names in the expected list are kept, in
    // the order they arrived.
    QList<QByteArray> ours;
    for (const QByteArray &name : r.headerNames())
        if (expected.contains(name))
            ours << name;
    EXPECT_EQ(ours, expected);

    EXPECT_EQ(r.header("Accept"), "application/json");
    EXPECT_EQ(r.header("VS"), "42");
    EXPECT_EQ(r.header("VSN"), "4.5.7%20beta");
    EXPECT_EQ(r.header("devid"), "dev-1");
    // Header values are UTF-8 with percent escapes: the space becomes %20 and each of the three
    // Chinese characters becomes three escaped bytes.
    EXPECT_EQ(r.header("osvs"), "Windows%2011%20%E4%B8%93%E4%B8%9A%E7%89%88");
    EXPECT_EQ(r.header("Devbrand"), "Acme%20%E7%89%8C");
    EXPECT_EQ(r.header("Devname"), "Model%20(X)"); // parentheses stay as a URI component
    EXPECT_EQ(r.header("Ctrl"), "client");
    EXPECT_EQ(r.header("Act"), "checkfeedback2");
    EXPECT_EQ(r.header("Clang"), "zh");
    EXPECT_EQ(r.header("CRegion"), "CN");
    EXPECT_EQ(r.header("utoken"), heldToken()->toUtf8());
    // Seconds east of UTC: 8 hours times 3600 gives 28800.
    EXPECT_EQ(r.header("timezoneoffset"), "28800");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(RequestProtocolTest, SignedValuesMatchAKnownVector)
{
    // Both results depend on the signing constants as well as on the inputs, so a change of those
    // settings breaks this vector too. The token is computed from the id, so an error in the id
    // shows up in both checks.
    const SigningConstants k = SigningConstants::fromDeploySettings();
    const QString id = Security::buildRequestId(k, QStringLiteral("com.test.pkg"), 1700000000000,
        QStringLiteral("42"), QStringLiteral("account"), QStringLiteral("login"));
    EXPECT_EQ(id, QStringLiteral("60bda5902d79e623b40dee4478a5e519"));
    EXPECT_EQ(Security::buildRequestToken(k, id, QStringLiteral("account"), QStringLiteral("login")),
        QStringLiteral("4dffea585ebd1b7946740b9530b4d556"));
}

TEST_F(RequestProtocolTest, RequestIdFollowsTheMillisecond)
{
    // With the clock held still, two separate requests for the same action get the same id; a
    // single millisecond more must change it.
    auto clock = std::make_shared<ManualClock>(1700000000000);
    Clock::setInstance(clock);
    const CommonRequest r(QStringLiteral("book"), QStringLiteral("list"));
    // Reads the header from the built list without sending anything, so no network time can slip
    // in.
    auto reqId = [&](const CommonRequest &req) {
        for (const auto &h : req.buildHeaders(ApiEnvironment::current(), nowMs()))
            if (h.first == "Reqidv2")
                return h.second;
        return QByteArray();
    };
    const QByteArray first = reqId(r);
    EXPECT_EQ(reqId(CommonRequest(QStringLiteral("book"), QStringLiteral("list"))), first);
    clock->advanceMs(1);
    EXPECT_NE(reqId(r), first);
}

TEST_F(RequestProtocolTest, SignedOutRequestsCarryNoTokenAndNoFr)
{
    const auto result = postEmpty(QStringLiteral("client"), QStringLiteral("init"));
    EXPECT_EQ(result.ec, 200);
    const PeerRequest r = last("client/init");
    EXPECT_FALSE(r.headerNames().contains("utoken"));
    // Without a session neither the token header nor the field naming the user may be there, not
    // even empty.
    EXPECT_FALSE(fieldNames(r).contains(QStringLiteral("fr")));
}

TEST_F(RequestProtocolTest, LocaleSubtagsAreCanonicalAndRegionIsLeftOutWithoutCountry)
{
    struct Case {
        QString language, country;
        QByteArray clang, cregion; // empty: header absent
    };
    // The outdated codes iw and BU go out as he and MM; a locale without a country must send no
    // region header at all.
    const Case cases[] = {
        { QStringLiteral("iw"), QStringLiteral("IL"), "he", "IL" },
        { QStringLiteral("my"), QStringLiteral("BU"), "my", "MM" },
        { QStringLiteral("en"), QString(), "en", "" },
    };
    for (const Case &c : cases) {
        // The fixture's locale is read when the request goes out, so changing it here is enough
        // for the next post.
        language = c.language;
        country = c.country;
        postEmpty(QStringLiteral("client"), QStringLiteral("init"));
        const PeerRequest r = last("client/init");
        EXPECT_EQ(r.header("Clang"), c.clang);
        // Looks for the name itself, since the value check that follows would not tell a missing
        // header from an empty one.
        EXPECT_EQ(r.headerNames().contains("CRegion"), !c.cregion.isEmpty()) << c.country.toStdString();
        EXPECT_EQ(r.header("CRegion"), c.cregion);
    }
}

TEST_F(RequestProtocolTest, RequestSpecificTimeZoneTakesThePlaceOfTheCommonOne)
{
    CommonRequest r(QStringLiteral("budget"), QStringLiteral("list"));
    // Five hours behind UTC: minus 5 times 3600 is -18000. The later 3600 must neither replace it
    // nor add a second header.
    r.header(-18000).header(3600); // the first value stays
    const Headers h = r.buildHeaders(ApiEnvironment::current(), 0);
    int count = 0;
    for (int i = 0; i < h.size(); ++i) {
        if (h[i].first != "timezoneoffset")
            continue;
        ++count;
        EXPECT_EQ(h[i].second, "-18000");
        EXPECT_EQ(h[i - 1].first, "CRegion"); // keeps its place after the locale
    }
    EXPECT_EQ(count, 1);
}

TEST_F(RequestProtocolTest, FieldValuesArePercentEncodedByUsAndArriveIntact)
{
    signIn();
    // Chosen to break a careless encoder: separators of the form format, a percent sign,
    // multi-byte text, an emoji outside the basic plane and marks that encoders treat differently.
    const QString values[] = { QStringLiteral("a+b"), QStringLiteral("x&y=z"), QStringLiteral("中文 备注"),
        QStringLiteral("😀 ok"), QStringLiteral("100%"), QStringLiteral("a*b-c._~!'()") };
    CommonRequest req(QStringLiteral("client"), QStringLiteral("checkfeedback2"));
    int i = 0;
    for (const QString &v : values)
        req.param(QStringLiteral("f%1").arg(i++), v);
    ASSERT_EQ(awaitTask(req.post(EmptyParser())).ec, 200);

    const PeerRequest r = last("client/checkfeedback2");
    i = 0;
    for (const QString &v : values)
        EXPECT_EQ(r.formField(QStringLiteral("f%1").arg(i++)), v);
    // The raw bytes are compared because decoding alone would accept several spellings: a real
    // plus must be %2B while a space is a plus. The last two values are covered by the round trip
    // only.
    EXPECT_TRUE(r.body.startsWith(
        "f0=a%2Bb&f1=x%26y%3Dz&f2=%E4%B8%AD%E6%96%87+%E5%A4%87%E6%B3%A8&f3=%F0%9F%98%80+ok&"))
        << r.body.constData();
}

TEST_F(RequestProtocolTest, FieldRulesOrderFirstValueWinsAndValueTexts)
{
    signIn();
    CommonRequest req(QStringLiteral("client"), QStringLiteral("checkfeedback2"));
    // An empty name and a missing optional value drop the field, whereas an empty text is sent as
    // an empty value. The big number has more digits than a double can hold, so it shows that
    // integers are not passed through one.
    req.userId(heldUser())
        .param(QStringLiteral(""), QStringLiteral("dropped"))
        .param(QStringLiteral("none"), std::optional<QString>())
        .param(QStringLiteral("dup"), QStringLiteral("first"))
        .param(QStringLiteral("dup"), QStringLiteral("second"))
        .param(QStringLiteral("yes"), true)
        .param(QStringLiteral("no"), false)
        .param(QStringLiteral("big"), qint64(1234567890123456789))
        .param(QStringLiteral("whole"), 100.0)
        .param(QStringLiteral("frac"), 2.8)
        .param(QStringLiteral("nulljson"), Json(nullptr))
        .param(QStringLiteral("list"), Json::array({ 1, "a" }))
        .param(QStringLiteral("empty"), QString());
    ASSERT_EQ(awaitTask(req.post(EmptyParser())).ec, 200);

    const PeerRequest r = last("client/checkfeedback2");
    // A repeated name keeps its first place and value, and the session's user is added as the last
    // field.
    EXPECT_EQ(fieldNames(r),
        (QStringList {
            "uid", "dup", "yes", "no", "big", "whole", "frac", "nulljson", "list", "empty", "fr" }));
    EXPECT_EQ(r.formField("dup"), "first");
    EXPECT_EQ(r.formField("yes"), "true");
    EXPECT_EQ(r.formField("no"), "false");
    EXPECT_EQ(r.formField("big"), "1234567890123456789");
    EXPECT_EQ(r.formField("whole"), "100.0");
    EXPECT_EQ(r.formField("frac"), "2.8");
    EXPECT_EQ(r.formField("nulljson"), "null");
    EXPECT_EQ(r.formField("list"), R"([1,"a"])");
    EXPECT_EQ(r.formField("empty"), "");
    EXPECT_EQ(r.formField("fr"), heldUser());
}

TEST_F(RequestProtocolTest, AnFrSetByTheOperationIsNotRepeated)
{
    signIn();
    CommonRequest req(QStringLiteral("client"), QStringLiteral("checkfeedback2"));
    // Set by hand, the field stays where the operation put it, ahead of the user id, and is not
    // added again at the end.
    req.param(QStringLiteral("fr"), heldUser()).userId(heldUser());
    awaitTask(req.post(EmptyParser()));
    EXPECT_EQ(fieldNames(last("client/checkfeedback2")), (QStringList { "fr", "uid" }));
}

TEST_F(RequestProtocolTest, SuccessEnvelopeMessageDataKeyAndPaging)
{
    // The paging flag sits inside the data object beside the payload, so it is read even though
    // the parser only takes the user part.
    const Json data { { "user", { { "id", "u1" }, { "name", "Amy" } } }, { "other", 1 }, { "hasmore", 1 } };
    answer("x/user", Json { { "ec", 200 }, { "em", "保存成功" }, { "data", data } });
    const auto result = awaitTask(
        CommonRequest(QStringLiteral("x"), QStringLiteral("user")).post(UserParser(QStringLiteral("user"))));
    EXPECT_TRUE(result.isSuccess());
    ASSERT_TRUE(result.data.has_value());
    EXPECT_EQ(result.data->name, QStringLiteral("Amy"));
    EXPECT_EQ(result.json, data); // the whole data object, not the part parsed
    EXPECT_EQ(result.hasMore, true);
    EXPECT_EQ(toasts, QStringList { "保存成功" });

    toasts.clear();
    // Silence also holds back the message of a successful reply.
    CommonRequest silent(QStringLiteral("x"), QStringLiteral("user"));
    silent.setSilent(true);
    awaitTask(silent.post(UserParser(QStringLiteral("user"))));
    EXPECT_TRUE(toasts.isEmpty());

    struct Paging {
        Json data;
        std::optional<bool> hasMore;
    };
    // Three states: 0 is false, 1 is true, and a reply without the flag leaves the value unset, so
    // a caller can tell no more pages from not said.
    const Paging paging[] = { { Json { { "hasmore", 0 } }, false },
        { Json { { "list", Json::array() } }, std::nullopt }, { Json { { "hasmore", 1 } }, true } };
    for (const Paging &p : paging) {
        answer("x/page", Json { { "ec", 200 }, { "data", p.data } });
        EXPECT_EQ(
            awaitTask(CommonRequest(QStringLiteral("x"), QStringLiteral("page")).post(EmptyParser())).hasMore,
            p.hasMore);
    }
}

TEST_F(RequestProtocolTest, ServerCodesGiveTheirResultsAndToasts)
{
    signIn();
    const QString retry = QStringLiteral("Request failed, please try again later");
    struct Case {
        const char *name;
        Json envelope;
        bool silent;
        int ec;
        QString em;
        QStringList toasts;
    };
    // An empty or missing message is replaced by the retry text in the result as well as in the
    // toast. With code 8888 the message is itself JSON: the toast shows only the inner text, the
    // result keeps the raw string. Silence removes the toast and leaves the result alone.
    const Case cases[] = {
        { "empty message", Json { { "ec", 500 }, { "em", "" } }, false, 500, retry, { retry } },
        { "empty message, silent", Json { { "ec", 500 } }, true, 500, retry, {} },
        { "server message", Json { { "ec", 403 }, { "em", "没有权限" } }, false, 403,
            QStringLiteral("没有权限"), { QStringLiteral("没有权限") } },
        { "8888 inner message", Json { { "ec", 8888 }, { "em", R"({"code":40002,"msg":"密码错误"})" } },
            false, 8888, QStringLiteral(R"({"code":40002,"msg":"密码错误"})"),
            { QStringLiteral("密码错误") } },
        { "8888 silent", Json { { "ec", 8888 }, { "em", R"({"code":40002,"msg":"密码错误"})" } }, true, 8888,
            QStringLiteral(R"({"code":40002,"msg":"密码错误"})"), {} },
    };
    for (const Case &c : cases) {
        toasts.clear();
        answer("x/code", c.envelope);
        CommonRequest req(QStringLiteral("x"), QStringLiteral("code"));
        req.setSilent(c.silent);
        const auto result = awaitTask(req.post(StringValueParser()));
        EXPECT_EQ(result.ec, c.ec) << c.name;
        EXPECT_EQ(result.em, c.em) << c.name;
        EXPECT_FALSE(result.data.has_value()) << c.name;
        EXPECT_FALSE(result.json.has_value()) << c.name;
        EXPECT_EQ(toasts, c.toasts) << c.name;
    }
    // The session was live throughout, so this shows that none of these codes ends it.
    EXPECT_EQ(signOuts, 0);
}

TEST_F(RequestProtocolTest, MalformedRepliesAreLocalFailuresWithTheFormatToastEvenWhenSilent)
{
    signIn();
    struct Case {
        const char *name;
        ApiFault fault;
    };
    // Replies the app cannot make sense of: they count as local failures with code -1 and no
    // message, whatever code the server sent.
    const Case cases[] = {
        { "8888 whose message is not JSON", ApiFault::InnerNotJson },
        { "envelope without ec", ApiFault::NoCode },
        { "success without the required data", ApiFault::NoData },
    };
    for (const Case &c : cases) {
        toasts.clear();
        peer->failNext("client/checkfeedback2", c.fault);
        CommonRequest req(QStringLiteral("client"), QStringLiteral("checkfeedback2"));
        // Silence does not cover a malformed reply; its toast must still appear.
        req.userId(heldUser()).setSilent(true);
        const auto result = awaitTask(req.post(StringValueParser()));
        EXPECT_EQ(result.ec, -1) << c.name;
        EXPECT_FALSE(result.em.has_value()) << c.name;
        ASSERT_EQ(toasts.size(), 1) << c.name;
        EXPECT_TRUE(toasts[0].startsWith(QStringLiteral("Request failed: "))) << c.name;
    }

    toasts.clear();
    // Here the whole body is no JSON, one level below the broken envelopes above.
    server.setFault("/client/checkfeedback2", PeerFault::NotJson, 1);
    EXPECT_EQ(postEmpty(QStringLiteral("client"), QStringLiteral("checkfeedback2"), true).ec, -1);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts[0].startsWith(QStringLiteral("Request failed: ")));
}

TEST_F(RequestProtocolTest, TransportFailuresGiveMinusOneAndTheirToasts)
{
    signIn();
    const QString connection = QStringLiteral("Request failed. Please check your internet connection.");
    struct Case {
        const char *name;
        std::function<void()> arm;
        bool silent;
        QStringList toasts;
    };
    // HTTP errors and time-outs are shown even for silent requests, while a lost connection
    // respects silence. The delay of 26 shortened seconds and a bit lies just past the shared
    // client's 25.
    const Case cases[] = {
        { "HTTP 404", [&] { peer->failNext("client/checkfeedback2", ApiFault::Http404); }, true,
            { QStringLiteral("Request failed: (type=null) url=client/checkfeedback2,statusCode=404") } },
        { "HTTP 500", [&] { server.setFault("/client/checkfeedback2", PeerFault::Http500, 1); }, true,
            { QStringLiteral("Request failed: (type=null) url=client/checkfeedback2,statusCode=500") } },
        { "reset mid-reply", [&] { server.setFault("/client/checkfeedback2", PeerFault::ResetMidReply, 1); },
            false, { connection } },
        { "reset mid-reply, silent",
            [&] { server.setFault("/client/checkfeedback2", PeerFault::ResetMidReply, 1); }, true, {} },
        // Dropped every time: the client may retry a dropped request once by itself.
        { "dropped", [&] { server.setFault("/client/checkfeedback2", PeerFault::DropRequest); }, false,
            { connection } },
        { "delay past the time-out",
            [&] { server.setFault("/client/checkfeedback2", PeerFault::Delay, 1, 26 * kMsPerSecond + 500); },
            true,
            { QStringLiteral("Request failed: Connection timed out(type=receiveTimeout) "
                             "url=client/checkfeedback2,statusCode=null") } },
    };
    for (const Case &c : cases) {
        toasts.clear();
        // Armed right before the request, so a fault meant for one case is not used up by another.
        c.arm();
        const auto result = postEmpty(QStringLiteral("client"), QStringLiteral("checkfeedback2"), c.silent);
        EXPECT_EQ(result.ec, -1) << c.name;
        EXPECT_FALSE(result.data.has_value()) << c.name;
        EXPECT_EQ(toasts, c.toasts) << c.name;
        // The drop fault has no count and would stay on for the next case without this.
        server.clearFaults();
    }
}

TEST_F(RequestProtocolTest, AnUnreachableHostIsAConnectionFailure)
{
    // Started and stopped only to get a local address on which nobody listens any more.
    StandInServer gone;
    ASSERT_TRUE(gone.start());
    host = gone.baseUrl();
    gone.stop();
    // The shared client keeps the address it was built with; dropping it lets the request take the
    // new host.
    ApiHttpClient::dropShared();
    EXPECT_EQ(postEmpty(QStringLiteral("client"), QStringLiteral("init")).ec, -1);
    EXPECT_EQ(
        toasts, QStringList { QStringLiteral("Request failed. Please check your internet connection.") });
}

TEST_F(RequestProtocolTest, LongRequestsUseTheirOwnClientAndLateTimeoutsStaySilent)
{
    // Between the shared 25-second and the dedicated 60-second time-out.
    const int between = 40 * kMsPerSecond;
    // 40 lies between the two limits, so the same delay must succeed with the longer time-out and
    // fail with the shared one.
    server.setFault("/client/init", PeerFault::Delay, 1, between);
    CommonRequest req(QStringLiteral("client"), QStringLiteral("init"));
    EXPECT_EQ(awaitTask(req.post(EmptyParser(), 60)).ec, 200);
    EXPECT_FALSE(ApiHttpClient::hasShared()); // the shared client was neither used nor built

    // The first fault was used up by one request, so it is armed again for the run without a
    // time-out of its own.
    server.setFault("/client/init", PeerFault::Delay, 1, between);
    EXPECT_EQ(awaitTask(req.post(EmptyParser())).ec, -1);
    EXPECT_TRUE(ApiHttpClient::hasShared());
    EXPECT_EQ(toasts.size(), 1);
}

// A request without fields has an empty body; it went out all the same, so
// its time-out is one of receiving, for both clients.
TEST_F(RequestProtocolTest, ReceiveTimeoutOfAFieldlessRequest)
{
    // The same request object is posted twice: once through the shared client and once with a
    // time-out of its own.
    CommonRequest req(QStringLiteral("client"), QStringLiteral("init"));
    server.setFault("/client/init", PeerFault::Delay, 1, 26 * kMsPerSecond + 500);
    EXPECT_EQ(awaitTask(req.post(EmptyParser())).ec, -1);
    EXPECT_EQ(toasts,
        QStringList { QStringLiteral("Request failed: Connection timed out(type=receiveTimeout) "
                                     "url=client/init,statusCode=null") });
    EXPECT_EQ(last("client/init").body, QByteArray());

    // A receive time-out more than 60 s after the start shows nothing.
    toasts.clear();
    // The app's idea of elapsed time comes from this clock, so the 70 seconds pass at once while
    // the real wait stays short.
    auto clock = std::make_shared<ManualClock>(1700000000000);
    Clock::setInstance(clock);
    // Fires from the event loop while the reply is outstanding, so the jump falls between the
    // start of the request and its time-out.
    QTimer::singleShot(200, [clock] { clock->advanceMs(70000); });
    server.setFault("/client/init", PeerFault::Delay, 1, 61 * kMsPerSecond + 500);
    EXPECT_EQ(awaitTask(req.post(EmptyParser(), 60)).ec, -1);
    EXPECT_TRUE(toasts.isEmpty());
}

// A host that takes connections but never reads them: the request's
// headers fit the socket buffers, a large body does not.
TEST_F(RequestProtocolTest, ABodyThatNeverFinishesSendingIsASendTimeoutEvenLate)
{
    QTcpServer stalled;
    ASSERT_TRUE(stalled.listen(QHostAddress::LocalHost));
    // The system still completes connections for a listening socket, so the client believes it is
    // connected while nobody ever reads.
    stalled.pauseAccepting();
    host = QStringLiteral("http://127.0.0.1:%1").arg(stalled.serverPort());

    auto clock = std::make_shared<ManualClock>(1700000000000);
    Clock::setInstance(clock);
    QTimer::singleShot(200, [clock] { clock->advanceMs(70000); });
    // 24 MiB, one byte for each character, so that the body cannot vanish into the socket buffers
    // and count as sent.
    const QString payload(24 * 1024 * 1024, QLatin1Char('a'));
    CommonRequest req(QStringLiteral("import"), QStringLiteral("submit"));
    req.value(payload);
    EXPECT_EQ(awaitTask(req.post(EmptyParser(), 60), 30000).ec, -1);
    // The clock says 70 seconds have gone by, which would hide a receive time-out; a send time-out
    // is shown all the same.
    EXPECT_EQ(toasts,
        QStringList { QStringLiteral("Request failed: Connection timed out(type=sendTimeout) "
                                     "url=import/submit,statusCode=null") });
}

TEST_F(RequestProtocolTest, DeadTokenSignsOutOnceAcrossSeveralReplies)
{
    signIn();
    // Only the server forgets the token. The app still holds it and learns of its end from the
    // replies.
    peer->killToken(*heldToken());
    // QCoro tasks begin running when they are created, so all three are under way with the same
    // token before the first refusal is handled.
    std::vector<QCoro::Task<APIResult<EmptyValue>>> tasks;
    for (int i = 0; i < 3; ++i)
        tasks.push_back(CommonRequest(QStringLiteral("book"), QStringLiteral("list")).post(EmptyParser()));
    for (auto &t : tasks) {
        const auto result = awaitTask(std::move(t));
        EXPECT_EQ(result.ec, 8888);
    }
    // The first refusal ends the session; the other two name a token that is no longer held and
    // must not sign out again.
    EXPECT_EQ(signOuts, 1);
    EXPECT_EQ(toasts.size(), 3); // each reply still shows its message
    EXPECT_FALSE(heldToken().has_value());
}

// The server words a sign-in refusal in Chinese only; the reader sees it in the app's language.
TEST_F(RequestProtocolTest, SignInRefusalsShowTheAppsOwnText)
{
    // The same reply is used for both halves; only whether a session is held decides the text and
    // the sign-out.
    const Json refusal { { "ec", 8888 }, { "em", R"({"code":40005,"msg":"请先登录"})" } };
    answer("x/code", refusal);
    EXPECT_EQ(
        awaitTask(CommonRequest(QStringLiteral("x"), QStringLiteral("code")).post(EmptyParser())).ec, 8888);
    EXPECT_EQ(toasts, QStringList { QStringLiteral("Please log in first") });
    EXPECT_EQ(signOuts, 0);

    // With a session held, the refusal means that it has ended: the text changes and the user is
    // signed out.
    signIn();
    toasts.clear();
    answer("x/code", refusal);
    EXPECT_EQ(
        awaitTask(CommonRequest(QStringLiteral("x"), QStringLiteral("code")).post(EmptyParser())).ec, 8888);
    EXPECT_EQ(toasts, QStringList { QStringLiteral("Your sign-in has expired, please sign in again") });
    EXPECT_EQ(signOuts, 1);
}

TEST_F(RequestProtocolTest, DeadTokenForAnEarlierSessionLeavesTheNewOneSignedIn)
{
    signIn();
    peer->failNext("book/list", ApiFault::DeadToken);
    // Left pending on purpose: it belongs to the first session, while its refusal is handled
    // during the second.
    auto pending = CommonRequest(QStringLiteral("book"), QStringLiteral("list")).post(EmptyParser());
    signIn(QStringLiteral("ben@example.com")); // another session before the reply lands
    EXPECT_EQ(awaitTask(std::move(pending)).ec, 8888);
    // The refusal concerns a token the app no longer holds, so it must not touch the session that
    // replaced it.
    EXPECT_EQ(signOuts, 0);
    EXPECT_TRUE(heldToken().has_value());
}

TEST_F(RequestProtocolTest, ErrorCallbackTakesOverListedInnerCodesOnly)
{
    signIn();
    QStringList handled;
    // A code listed with a null function still counts as taken over, it just does nothing; 40005
    // relies on that below.
    auto callback
        = buildOnRequestErrorMultiple({ ErrorCodeHandler { 40006, [&](const QString &m) { handled << m; } },
            ErrorCodeHandler { 40005, nullptr } });

    peer->failNext("book/list", ApiFault::DeadToken);
    CommonRequest req(QStringLiteral("book"), QStringLiteral("list"));
    req.setOnRequestError(callback);
    EXPECT_EQ(awaitTask(req.post(EmptyParser())).ec, 8888);
    EXPECT_EQ(signOuts, 0); // taken over: no sign-out, no toast
    EXPECT_TRUE(toasts.isEmpty());

    answer("x/bound", Json { { "ec", 8888 }, { "em", R"({"code":40006,"msg":"已绑定其他账号"})" } });
    CommonRequest bound(QStringLiteral("x"), QStringLiteral("bound"));
    bound.setOnRequestError(callback);
    EXPECT_EQ(awaitTask(bound.post(EmptyParser())).ec, 8888);
    // Only the inner text reaches the function. The earlier dead-token reply left nothing here,
    // since it went to the entry without a function.
    EXPECT_EQ(handled, QStringList { QStringLiteral("已绑定其他账号") });
    EXPECT_TRUE(toasts.isEmpty());

    // Not in the list, so the callback declines and the usual toast appears.
    answer("x/other", Json { { "ec", 8888 }, { "em", R"({"code":40099,"msg":"别的错误"})" } });
    CommonRequest other(QStringLiteral("x"), QStringLiteral("other"));
    other.setOnRequestError(callback);
    awaitTask(other.post(EmptyParser()));
    EXPECT_EQ(toasts, QStringList { QStringLiteral("别的错误") });

    // Codes other than 8888 are never taken over.
    EXPECT_FALSE(callback(500, QStringLiteral(R"({"code":40006,"msg":"x"})")));
    // False means not taken over, which leaves an unreadable inner message to the ordinary
    // handling.
    EXPECT_FALSE(callback(8888, QStringLiteral("not json")));
}

TEST_F(RequestProtocolTest, HostChangeReachesTheNextRequest)
{
    postEmpty(QStringLiteral("client"), QStringLiteral("init"));
    StandInServer second;
    ASSERT_TRUE(second.start());
    // Gives the second server the same API behaviour as the first, so the last post is answered
    // there.
    ApiPeer secondPeer(second, SigningConstants::fromDeploySettings(), QStringLiteral("com.test.pkg"));
    host = second.baseUrl();
    postEmpty(QStringLiteral("client"), QStringLiteral("init"));
    EXPECT_TRUE(second.requests().isEmpty()); // the shared client keeps its base address
    ApiHttpClient::dropShared();
    postEmpty(QStringLiteral("client"), QStringLiteral("init"));
    EXPECT_EQ(second.requestsTo("/client/init").size(), 1);
    // The first post and the one made after the host changed but before the client was dropped.
    EXPECT_EQ(server.requestsTo("/client/init").size(), 2);
}

} // namespace

namespace {

// A server that answers too much, too slowly or never: the app ends the
// request, says why, and holds no more than the operation can need.
TEST_F(RequestProtocolTest, AServerAnsweringTooMuchTooSlowlyOrNeverIsCutOff)
{
    signIn();
    const QString tooLarge = QStringLiteral("The server's answer is too large.");
    // The status shows how far the answer got: 200 when the headers had come and the body dragged
    // on, null when nothing came at all.
    const auto timedOut = [](const char *status) {
        return QStringLiteral("Request failed: Connection timed out(type=receiveTimeout) "
                              "url=client/checkfeedback2,statusCode=%1")
            .arg(QLatin1String(status));
    };
    // The filler alone has the given size and the envelope comes on top, so cap plus 1024 is
    // certain to exceed the cap.
    const auto padded = [](qsizetype bytes) {
        return Json { { "ec", 200 }, { "data", { { "pad", std::string(size_t(bytes), 'x') } } } };
    };
    // Asked of the code for this operation instead of written as a number, since the limit depends
    // on module and action.
    const qint64 cap = AbsRequest::replyCapBytes(QStringLiteral("client"), QStringLiteral("checkfeedback2"));
    struct Case {
        const char *name;
        std::function<void()> arm;
        QStringList toasts;
    };
    const Case cases[] = {
        { "announced beyond the cap", [&] { answer("client/checkfeedback2", padded(cap + 1024)); },
            { tooLarge } },
        { "a chunked answer without end",
            [&] { server.setFault("/client/checkfeedback2", PeerFault::Endless, 1); }, { tooLarge } },
        // Each byte comes well within the transfer time-out; the whole would
        // take minutes.
        { "a byte at a time",
            [&] {
                answer("client/checkfeedback2", padded(600));
                server.setFault("/client/checkfeedback2", PeerFault::Trickle, 1, 10 * kMsPerSecond);
            },
            { timedOut("200") } },
        { "never", [&] { server.setFault("/client/checkfeedback2", PeerFault::Silent, 1); },
            { timedOut("null") } },
    };
    for (const Case &c : cases) {
        // Each case must show exactly one message, so those of the case before are cleared.
        toasts.clear();
        c.arm();
        // Megabytes on a busy machine: only the cases about time keep the
        // shortened time-outs.
        ApiHttpClient::setMsPerSecondForTest(c.toasts.contains(tooLarge) ? 1000 : kMsPerSecond);
        const auto result = postEmpty(QStringLiteral("client"), QStringLiteral("checkfeedback2"));
        EXPECT_EQ(result.ec, -1) << c.name;
        EXPECT_EQ(toasts, c.toasts) << c.name;
        server.clearFaults();
    }

    // A pull page may be larger than other answers, and is parsed whole.
    toasts.clear();
    // Back to full seconds, so that a large answer is not cut off by a shortened time-out.
    ApiHttpClient::setMsPerSecondForTest(1000);
    // The very size refused for the other operation has to pass here, which shows that the cap
    // differs by operation.
    answer("syncv2/pull", padded(cap + 1024));
    const auto pulled = postEmpty(QStringLiteral("syncv2"), QStringLiteral("pull"));
    EXPECT_EQ(pulled.ec, 200);
    ASSERT_TRUE(pulled.json.has_value());
    // The length of the filler proves that nothing was cut off on the way to the parser.
    EXPECT_EQ(pulled.json->at("pad").get<std::string>().size(), size_t(cap + 1024));
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char('|')).toStdString();
}

TEST_F(RequestProtocolTest, BackgroundRequestsOfTheStartWaitForTheFirstRowsAndTheUsersDoNot)
{
    signIn();
    answer("client/checkfeedback2", Json { { "ec", 200 }, { "data", "" } });
    // The gate is shared by the whole process. Opening it in a destructor makes sure later tests
    // do not find it closed, however this one ends.
    struct Reopen {
        ~Reopen() { FirstFrameGate::instance().open(); }
    } reopen;
    // The deadline in milliseconds is far away, so during this part only the explicit open can
    // release the background request.
    FirstFrameGate::instance().close(60'000);
    // Takes a function instead of a finished task, so the request is created inside the background
    // scope and is held back by the gate.
    auto background = BackgroundRequests::run([] {
        return CommonRequest(QStringLiteral("client"), QStringLiteral("checkfeedback2")).post(EmptyParser());
    });
    // Asked by the user while the gate is closed: sent and answered at once.
    const auto asked = postEmpty(QStringLiteral("client"), QStringLiteral("checkfeedback2"));
    EXPECT_EQ(asked.ec, 200);
    // One request has arrived, and it is the user's: the background one was started earlier but is
    // still waiting.
    EXPECT_EQ(server.requestsTo("/client/checkfeedback2").size(), 1);

    FirstFrameGate::instance().open();
    EXPECT_EQ(awaitTask(std::move(background)).ec, 200);
    EXPECT_EQ(server.requestsTo("/client/checkfeedback2").size(), 2);

    // A start that never shows rows still sends once the deadline passed.
    FirstFrameGate::instance().close(50);
    auto late = BackgroundRequests::run([] {
        return CommonRequest(QStringLiteral("client"), QStringLiteral("checkfeedback2")).post(EmptyParser());
    });
    EXPECT_EQ(awaitTask(std::move(late)).ec, 200);
    // Passing the deadline opens the gate itself; it does not merely let one request through.
    EXPECT_TRUE(FirstFrameGate::instance().isOpen());
}

} // namespace

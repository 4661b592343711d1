/*
 * Checks how import files are submitted and their results confirmed or discarded, along with two
 * calls of the auto-record client. Requests are compared in a table; error handling, slow replies
 * and incomplete data are tested with routes and faults set before the call.
 */
#include "core/network/api/auto_record_api.h"
#include "core/network/api/import_api.h"
#include "core/network/api_request_helper.h"
#include "support/wire_cases.h"

namespace {

class ImportApisTest : public ApiFixture { };

TEST_F(ImportApisTest, SubmitAndConfirmOnTheWire)
{
    const QString uid = signIn();
    // confirmResult serves both answers on one path: true is sent as "1" and false as "0" in "v".
    const WireCase cases[] = {
        { "submit without book or account",
            [&] {
                // The two -1 values are treated differently: the book is sent as "-1", while the
                // account at the end leaves out "assetid".
                run(ImportAPI().submit(
                    uid, -1, QStringLiteral("k/1.csv"), QStringLiteral("账单.csv"), 3, -1));
            },
            "import/submitfile",
            { { "uid", uid }, { "bookid", "-1" }, { "v", "k/1.csv" }, { "pt", "3" },
                { "filename", "账单.csv" } } },
        { "submit into an account",
            [&] { run(ImportAPI().submit(uid, 5, QStringLiteral("k"), QStringLiteral("a.xlsx"), 3, 8)); },
            "import/submitfile",
            { { "uid", uid }, { "bookid", "5" }, { "v", "k" }, { "pt", "3" }, { "filename", "a.xlsx" },
                { "assetid", "8" } } },
        { "confirm", [&] { run(ImportAPI().confirmResult(uid, 11, true)); }, "import/confirmresult",
            { { "uid", uid }, { "v", "1" }, { "did", "11" } } },
        { "discard", [&] { run(ImportAPI().confirmResult(uid, 11, false)); }, "import/confirmresult",
            { { "uid", uid }, { "v", "0" }, { "did", "11" } } },
        { "delete pack", [&] { run(ImportAPI().deletePack(uid, 11)); }, "import/deletepack",
            { { "uid", uid }, { "did", "11" } } },
        { "platforms", [&] { run(ImportAPI().platforms(uid)); }, "import/platforms", { { "uid", uid } } },
        { "shortcut", [&] { run(AutoRecordAPI().getShortcutsUrlV2(uid)); }, "autorecord/shortcutsv2",
            { { "uid", uid } } },
    };
    for (const WireCase &c : cases) {
        c.call();
        expectWire(server, c);
    }
}

TEST_F(ImportApisTest, SubmitTakesItsErrorHandlerAndWaitsLonger)
{
    const QString uid = signIn();
    server.route("/import/submitfile",
        [](const PeerRequest &) { return apiRefuse(8001, QStringLiteral("文件格式不支持")); });
    QString shown;
    // The handler writes to shown through a reference, so shown has to outlive the awaited call.
    const auto refused
        = awaitTask(ImportAPI().submit(uid, -1, QStringLiteral("k"), QStringLiteral("f"), 1, -1,
            buildOnRequestErrorMultiple({ ErrorCodeHandler { 8001, [&](const QString &m) { shown = m; } },
                ErrorCodeHandler { 8002, {} } })));
    // The code 8001 picks the handler, but the result carries 8888. A caller that must tell
    // refusals apart has to do so in a handler, not by ec.
    EXPECT_EQ(refused.ec, 8888);
    EXPECT_EQ(shown, QStringLiteral("文件格式不支持"));
    // The matching handler takes over the message, so no toast appears as well.
    EXPECT_TRUE(toasts.isEmpty());

    // Slower than the shared client allows, within the import's own time-out.
    server.setFault("/import/confirmresult", PeerFault::Delay, 1, 40 * kMsPerSecond);
    server.route("/import/confirmresult", [](const PeerRequest &) {
        return apiOk(Json { { "cates",
            Json::array({ Json::object(), Json { { "name", "x" } },
                Json { { "id", 7 }, { "name", "Food" }, { "type", 0 } } }) } });
    });
    const auto confirmed = awaitTask(ImportAPI().confirmResult(uid, 11, true));
    ASSERT_EQ(confirmed.ec, 200);
    // One of three entries survives: the empty object and the one with nothing but a name are
    // skipped without failing the reply.
    EXPECT_EQ(confirmed.data->cates.size(), 1);
}

TEST_F(ImportApisTest, StatusWithoutUsageGivesNoData)
{
    const QString uid = signIn();
    const auto status = awaitTask(AutoRecordAPI().getStatus(uid));
    EXPECT_TRUE(status.isSuccess());
    // Success does not promise data here, so a caller has to test both before reading the status.
    EXPECT_FALSE(status.data.has_value());
}

} // namespace

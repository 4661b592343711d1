/*
 * Drives the book, bill and batch-edit clients against a test server and checks both directions:
 * the path and form fields a call sends, and the values its reply turns into. Table cases pair a
 * lambda that makes the call with the request expected from it; the lambda runs first and
 * expectWire then looks at what the server received. Other tests read replies, either from the
 * server's own state, so that a book saved early can be shared and deleted later, or from a route
 * installed before the call. Signing in comes first, because its uid goes into most calls.
 */
#include "core/network/api/bill_api.h"
#include "core/network/api/bill_batch_api.h"
#include "core/network/api/book_api.h"
#include "support/wire_cases.h"

namespace {

class BookBillApiTest : public ApiFixture { };

TEST_F(BookBillApiTest, BookOperationsOnTheWire)
{
    const QString uid = signIn();
    // A case holds a label, the call, the path without its leading slash, and the form fields with
    // numbers written as text. The "fr" field of signed-in requests is not listed here, but a test
    // that compares formFields() itself has to include it.
    const WireCase cases[] = {
        { "list", [&] { run(BookAPI().list(uid, -1)); }, "book/list", { { "uid", uid }, { "t", "-1" } } },
        { "copy", [&] { run(BookAPI().copy(uid, 7)); }, "book/copy", { { "uid", uid }, { "v", "7" } } },
        { "reorder",
            [&] {
                // The ids share one field as a JSON array in the order given, so 2, 1 arrives as
                // [2,1].
                run(BookAPI().reorder(uid, { 2, 1 }));
            },
            "book/reorder", { { "uid", uid }, { "v", "[2,1]" } } },
        { "visible", [&] { run(BookAPI().changeVisible(uid, 7)); }, "book/visible",
            { { "uid", uid }, { "bookid", "7" } } },
        { "config", [&] { run(BookAPI().saveConfig(uid, 7, std::nullopt)); }, "book/config",
            { { "uid", uid }, { "did", "7" }, { "v", R"({"range":null})" } } },
        { "clear", [&] { run(BookAPI().clearBook(uid, -1, 1700000000, 1700086399)); }, "data/clearbook",
            { { "uid", uid }, { "bookid", "-1" }, { "start", "1700000000" }, { "end", "1700086399" } } },
        { "quit", [&] { run(BookAPI().removeMember(uid, 7, uid)); }, "book/quit",
            { { "uid", uid }, { "bookid", "7" }, { "v", uid } } },
        { "merge", [&] { run(BookAPI().migrateBook(uid, 7, 8)); }, "data/mergebookv2",
            { { "uid", uid }, { "bookid", "7" }, { "did", "8" } } },
        { "types, no uid", [&] { run(BookAPI().typeList()); }, "book/typeList", {} },
        { "covers, no uid", [&] { run(BookAPI().coverList()); }, "settings/headimages", {} },
    };
    for (const WireCase &c : cases) {
        // The request must have been made before expectWire can compare it.
        c.call();
        expectWire(server, c);
    }
    EXPECT_EQ(*awaitTask(BookAPI().coverList()).data, (QList<QString> { "cover/a.png", "cover/b.png" }));
    const auto types = awaitTask(BookAPI().typeList());
    // Asserted rather than expected, because front() on an empty list is undefined.
    ASSERT_EQ(types.data->size(), 1);
    EXPECT_EQ(types.data->front().type, 0);
    EXPECT_EQ(types.data->front().name, QStringLiteral("日常"));
}

TEST_F(BookBillApiTest, MembersAreRecordsAndUnreadableOnesAreSkipped)
{
    const QString uid = signIn();
    server.route("/book/members", [](const PeerRequest &) {
        // The three entries are a full member, an empty object and a member without a name.
        return apiOk(Json { { "list",
            Json::array({ Json { { "pkey", "7u1" }, { "id", "u1" }, { "name", "Amy" }, { "bookid", 7 } },
                Json::object(), Json { { "pkey", "7u2" }, { "id", "u2" }, { "bookid", 7 } } }) } });
    });
    const auto members = awaitTask(BookAPI().members(uid, 7));
    ASSERT_TRUE(members.isSuccess());
    // Two of three remain: the empty object is dropped, while the missing name does not cost u2
    // its place. The at(0) and at(1) reads below depend on this size.
    ASSERT_EQ(members.data->size(), 2);
    EXPECT_EQ(members.data->at(0).id, QStringLiteral("u1"));
    EXPECT_EQ(members.data->at(0).name, QStringLiteral("Amy"));
    EXPECT_EQ(members.data->at(1).bookId, 7);
}

TEST_F(BookBillApiTest, BooksAreSavedSharedAndDeleted)
{
    const QString owner = signIn();
    // The name is trimmed, so " 旅行 " becomes 旅行. An absent cover or range is still sent as null,
    // while an absent type or book id leaves its key out.
    const Json values = BookAPI::bookValues(
        QStringLiteral(" 旅行 "), std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(values.dump(), R"({"name":"旅行","cover":null,"range":null})");
    const auto saved = awaitTask(BookAPI().submit(owner, values));
    ASSERT_EQ(saved.ec, 200);
    ASSERT_TRUE(saved.data.has_value());
    // The values sent held no book id, so the one in the reply is kept and later expectations are
    // built from it instead of a fixed number.
    const qint64 bookId = saved.data->bookId;
    EXPECT_EQ(saved.data->name, QStringLiteral("旅行"));
    EXPECT_EQ(saved.data->userid, owner);
    EXPECT_EQ(
        BookAPI::bookValues(QStringLiteral("x"), QStringLiteral("c.png"), 2, bookId, QStringLiteral("5"))
            .dump(),
        R"({"name":"x","cover":"c.png","type":2,"bookid":)" + std::to_string(bookId) + R"(,"range":"5"})");

    const auto code = awaitTask(BookAPI().getInviteCode(owner, bookId));
    ASSERT_TRUE(code.data.has_value());
    // From here on a second user is signed in; owner still holds the first uid, which the
    // ownership check below needs.
    signIn(QStringLiteral("friend@example.com"));
    const QString member = heldUser();
    const auto joined = awaitTask(BookAPI().joinBookByCode(member, *code.data));
    ASSERT_EQ(joined.ec, 200);
    // Joining yields the owner's book under its old id and still owned by the first user, not a
    // copy for the member.
    EXPECT_EQ(joined.data->bookId, bookId);
    EXPECT_TRUE(joined.data->isBookOwner(owner));
    const auto books = awaitTask(BookAPI().list(member, -1));
    ASSERT_EQ(books.data->size(), 1);
    EXPECT_EQ(books.data->front().bookId, bookId);
    EXPECT_EQ(awaitTask(BookAPI().joinBookByCode(member, QStringLiteral("bogus"))).ec, 8888);

    // The member sends the delete and the result is read from the member's list, so the empty list
    // speaks for that user's view alone.
    EXPECT_EQ(awaitTask(BookAPI().deleteBook(member, bookId)).ec, 200);
    EXPECT_TRUE(awaitTask(BookAPI().list(member, -1)).data->isEmpty());
}

TEST_F(BookBillApiTest, MergeIsSilent)
{
    const QString uid = signIn();
    // The fault is set before the call and hits the first merge; the second one below gets its
    // routed reply.
    peer->failNext("data/mergebookv2", ApiFault::EmptyMessage, 1, 500);
    EXPECT_EQ(awaitTask(BookAPI().migrateBook(uid, 1, 2)).ec, 500);
    // An empty toasts list means the failure reached the caller through ec and no message was
    // shown.
    EXPECT_TRUE(toasts.isEmpty());
    server.route("/data/mergebookv2", [](const PeerRequest &) {
        return apiOk(Json { { "billCount", 12 } });
    });
    // The reply names billCount alone, and the two counts it leaves out read as 0.
    EXPECT_EQ(awaitTask(BookAPI().migrateBook(uid, 1, 2)).data, (MergeBookResult { 12, 0, 0 }));
}

TEST_F(BookBillApiTest, RefundAndBatchValues)
{
    const QString uid = signIn();
    // Unlike bookValues, this leaves out the key of an absent value instead of writing null. The
    // third argument, two blanks, counts as absent too.
    const Json refund = BillAPI::refundValues(100.0, 1700000000, QStringLiteral("  "), std::nullopt, 3,
        { QStringLiteral("img/1.jpg") }, std::nullopt, std::nullopt);
    EXPECT_EQ(refund.dump(), R"({"money":100.0,"time":1700000000,"assetid":3,"images":["img/1.jpg"]})");
    server.route("/bill/refund2", [](const PeerRequest &) {
        // Ids of this size are beyond 2^53, where a double no longer holds every integer. The ids
        // ending in 789 and 790 would become the same double, so the exact checks below show that
        // they stay integers on the way out and back.
        const Json bill { { "id", 1234567890123456790 }, { "userid", "u" }, { "type", 20 },
            { "money", 100.0 }, { "status", 1 }, { "time", 1700000000 } };
        return apiOk(Json { { "list", Json::array({ bill }) } });
    });
    const auto refunded = awaitTask(BillAPI().refund(uid, 1234567890123456789, refund));
    ASSERT_EQ(refunded.ec, 200);
    ASSERT_EQ(refunded.data->size(), 1);
    EXPECT_EQ((*refunded.data)[0].id, 1234567890123456790);
    EXPECT_EQ((*refunded.data)[0].type, Bill::Refund);
    // The whole list is compared, so the order of the fields counts, and "fr" follows the call's
    // own fields.
    EXPECT_EQ(last("bill/refund2").formFields(),
        (QList<F> { { "uid", uid }, { "did", "1234567890123456789" },
            { "v", QString::fromStdString(refund.dump()) }, { "fr", uid } }));

    struct Case {
        Json values;
        const char *text;
    };
    // A given category wins over a given book: 4 alone produces "book":4, but 9 and 4 together
    // produce "category":9 and no book key. Absent values leave no key.
    const Case cases[] = {
        { BillBatchAPI::modifyValues(
              std::nullopt, std::nullopt, std::nullopt, 1700000000, std::nullopt, std::nullopt),
            R"({"time":1700000000})" },
        { BillBatchAPI::modifyValues(std::nullopt, 4, std::nullopt, std::nullopt, std::nullopt, std::nullopt),
            R"({"book":4})" },
        { BillBatchAPI::modifyValues(9, 4, QStringLiteral("备注"), std::nullopt, QStringList { "t1" }, 2),
            R"({"category":9,"remark":"备注","tags":["t1"],"flag":2})" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.values.dump(), c.text);

    // The 19-digit id must appear digit for digit in the billIds text.
    run(BillBatchAPI().modify(uid, { 1234567890123456789, 2 }, cases[0].values));
    EXPECT_EQ(last("billbatch/modify").formFields(),
        (QList<F> { { "uid", uid }, { "billIds", "[1234567890123456789,2]" },
            { "values", R"({"time":1700000000})" }, { "fr", uid } }));
    run(BillBatchAPI().deleteV2(uid, { 5 }));
    EXPECT_EQ(last("billbatch/deletev2").formField("billIds"), "[5]");
}

} // namespace

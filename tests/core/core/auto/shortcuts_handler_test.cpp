#include "common/deploy/deploy_settings.h"
#include "core/async/fire_and_forget.h"
#include "core/auto/auto_inbox.h"
#include "core/auto/shortcuts_handler.h"
#include "core/core/auto/auto_test_support.h"
#include "core/eventbus/event_bus.h"
#include "core/kv/kv.h"
#include "core/methodchannel/desktop_native_runner.h"
#include "core/methodchannel/native_call_handler.h"
#include "core/startup/service_wiring.h"
#include "core/upload/file_upload_log.h"
#include "core/upload/file_upload_processor.h"
#include "core/upload/image_upload_trace_recorder.h"
#include "core/upload/qiniu_file_uploader.h"
#include "core/upload/upload_token_cache.h"
#include "peer/storage_peer.h"
#include "support/presenter_fixture.h"
#include "utils/money/dv_money_formatter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>

#include <gtest/gtest.h>

namespace {

// A payload on the real local channel, handled by the app's own handler and
// written to a database of the test's own.
class ShortcutsHandlerTest : public PresenterFixture {
protected:
    // kStart is in milliseconds, as the saveTime of a log link shows, while bill times are in
    // seconds.
    static constexpr qint64 kNow = kStart / 1000;

    // The base SetUp comes first because the rows below need its database and uid. The channel is
    // opened last, when the data, the recorder and the handler it will call are all in place.
    void SetUp() override
    {
        PresenterFixture::SetUp();
        ServiceWiring::install();
        // The old value is kept so that TearDown can put it back; the environment is shared by the
        // whole process and would otherwise leak into later tests.
        oldDataDir = qgetenv("DOVANE_DATA_DIR");
        qputenv("DOVANE_DATA_DIR", dir.path().toUtf8());
        // Shared with NativeRunner, so the tests can read the recorded calls, clear them or set an
        // answer while the app code is using the same object.
        native = std::make_shared<RecordingNativeRunner>();
        NativeRunner::setInstance(native);
        // The starting balances, 100 for account 701 and 50 for account 702, are the base of the
        // balance sums in the tests below.
        for (const auto &[id, name, money] :
            { std::tuple { 701, "现金", 100.0 }, std::tuple { 702, "工资卡", 50.0 } })
            putRow(QStringLiteral("user_asset"),
                Json { { "id", id }, { "userid", toStd(uid) }, { "name", name }, { "icon", "" },
                    { "money", money }, { "incount", 1 }, { "type", 1 }, { "stype", 12 },
                    { "createtime", 1700000000 }, { "status", 0 }, { "sort", 0 } });
        putRow(QStringLiteral("user_book2"),
            Json { { "bookid", 9001 }, { "userid", toStd(uid) }, { "name", "日常账本" },
                { "createtime", 1700000000 }, { "sort", 0 }, { "visible", 1 }, { "membercount", 1 } });
        // The signed-in user's only category, with bookid -1. Bills with no book and bills in book
        // 9001 both accept it.
        putRow(QStringLiteral("category"),
            Json { { "id", 5 }, { "name", "餐饮" }, { "type", 0 }, { "sort", 0 }, { "icon", "" },
                { "userid", toStd(uid) }, { "parentid", -1 }, { "level", 1 }, { "editable", 1 },
                { "bookid", -1 } });
        // The payload tests name these ids in tagIds. A tag id without a row of this user is
        // refused, so a new id used in a test needs a row here first.
        for (const char *tag : { "12", "34", "56" })
            putRow(QStringLiteral("bill_tags8"),
                Json { { "id", tag }, { "name", std::string("t") + tag }, { "userid", toStd(uid) } });
        // Takes the place of the upload: it notes the path, deletes the local file and returns
        // "auto/" plus the file name as the key. The path is a by-value parameter, so it lives in
        // the coroutine's own frame. The lambda holds this, which is why TearDown must clear it
        // before the fixture goes away.
        ShortcutsHandler::setImageUploaderForTest(
            [this](QString path) -> QCoro::Task<std::optional<QString>> {
                uploaded << path;
                QFile::remove(path);
                co_return QStringLiteral("auto/") + QFileInfo(path).fileName();
            });
        NativeCallHandler::Hooks hooks;
        hooks.receiveAutoShortcuts = [](QString text) -> QCoro::Task<AutoResult> {
            // A fresh handler for each payload, so whatever makes payloads take turns cannot live
            // in one handler object. It and the text sit in this coroutine's frame and therefore
            // outlast the awaited call.
            ShortcutsHandler handler;
            auto receive = handler.receiveDovaneAutoShortcuts(text);
            co_return co_await std::move(receive);
        };
        handler = std::make_unique<NativeCallHandler>(std::move(hooks));
        channel = std::make_unique<DesktopNativeRunner>(socketDir.filePath(QStringLiteral("inbox.sock")));
        // ASSERT leaves SetUp at once if the socket cannot be opened, since without it there is no
        // channel to send on.
        ASSERT_TRUE(channel->listen());
        channel->setMethodCallHandler(handler->asMethodCallHandler());
    }

    void TearDown() override
    {
        // A payload still being handled would use the channel, the handler and the database that
        // are released below. The wait has a limit, so a stuck handler cannot hang the whole run.
        pumpUntil([] { return !ShortcutsHandler::isBusy(); }, 5000);
        pumpEvents(50); // the follow-ups of the last payload
        // The channel goes before the handler because it was given a callback made from that
        // handler.
        channel.reset();
        handler.reset();
        // Both of these are process-wide. The uploader captured this fixture, and the recorder
        // should not receive calls from the next test.
        ShortcutsHandler::setImageUploaderForTest(nullptr);
        NativeRunner::setInstance(nullptr);
        PresenterFixture::TearDown();
        qputenv("DOVANE_DATA_DIR", oldDataDir);
    }

    // The payloads on one connection, as an outside tool sends them.
    QList<DesktopNativeRunner::Reply> send(const QStringList &payloads)
    {
        // All payloads travel in one sendCalls, so the later ones can arrive while the first is
        // still being handled. The replies are matched to the payloads by position.
        QList<MethodCall> calls;
        for (const QString &p : payloads)
            calls << MethodCall { QStringLiteral("receiveDovaneAutoToShortcuts"), p };
        const auto replies
            = awaitTask(DesktopNativeRunner::sendCalls(channel->serverName(), calls, 10000), 20000);
        // Without an answer the test is marked as failed here and the caller gets an empty list,
        // which its own size check then catches.
        EXPECT_TRUE(replies.has_value());
        return replies.value_or(QList<DesktopNativeRunner::Reply> {});
    }

    // Test tables write "$me" where the signed-in user's id belongs. The parameter is a copy, so
    // the table keeps its marker. The contains check also matters: indexing a missing key on a
    // non-const Json would add a null userId and spoil the "no user id" case.
    QString payload(Json p) const
    {
        if (p.contains("userId") && p["userId"] == "$me")
            p["userId"] = toStd(uid);
        return dumpJsonText(p);
    }

    // In the order they were saved (a sync may rewrite rows, so not by row).
    std::vector<Bill> bills()
    {
        // Rows that Bill::fromJson cannot read are left out, so a count taken from this list
        // covers readable bills only.
        std::vector<Bill> out;
        for (const Json &row : rowsOf(QStringLiteral("user_bill")))
            if (auto b = Bill::fromJson(row))
                out.push_back(*b);
        // Ids seen in an earlier call keep their place and new ones go to the end. If A was seen
        // before and the table now returns B, A, the order becomes A, B. Two bills that are both
        // new since the last call keep the table's order, so a test that relies on save order has
        // to call bills() between the saves.
        for (const Bill &b : out)
            if (!order.contains(b.id))
                order << b.id;
        std::sort(out.begin(), out.end(),
            [this](const Bill &a, const Bill &b) { return order.indexOf(a.id) < order.indexOf(b.id); });
        return out;
    }
    // Grows only in bills() and is not cleared during a test.
    QList<qint64> order;

    double balance(qint64 id)
    {
        // A missing account gives -99999, a value no test expects, so the comparison fails with a
        // visible number instead of the test reading the front of an empty list.
        const auto rows = rowsOf(QStringLiteral("user_asset"), QStringLiteral("id=?"), { id });
        return rows.empty() ? -99999 : rows.front()["money"].get<double>();
    }

    // The description texts in the order the calls were recorded. Other native calls are ignored,
    // and clearing native->calls starts the list afresh.
    QStringList notifications() const
    {
        QStringList out;
        for (const MethodCall &c : native->callsOf(QStringLiteral("sendSystemNotification")))
            out << c.arguments.toMap().value(QStringLiteral("description")).toString();
        return out;
    }

    // With picture false the content is plain text whatever the name says, so "fake.png" has a
    // picture's extension but not its content. That separates a check of the content from a check
    // of the name.
    QString inboxFile(const QString &name, bool picture)
    {
        const QString path = QDir(AutoInbox::dir()).filePath(name);
        if (picture) {
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
            EXPECT_TRUE(image.save(path, "PNG"));
        } else {
            // The file is closed when f leaves this block, so its content is written out before
            // the path is returned.
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        return path;
    }

    QByteArray oldDataDir;
    QTemporaryDir socketDir;
    std::shared_ptr<RecordingNativeRunner> native;
    std::unique_ptr<NativeCallHandler> handler;
    std::unique_ptr<DesktopNativeRunner> channel;
    // Paths handed to the uploader lambda. It stays empty when the real upload queue is used.
    QStringList uploaded;
};

// The reply message and the notification are listed apart because they can differ in wording, and
// some refusals notify nobody.
struct RefusedCase {
    const char *name;
    Json payload;
    const char *message;
    const char *notification; // none: no notification
};

} // namespace

// Each check, in the order they run: the first problem ends the request,
// nothing is written, and the notification says so when one is due.
TEST_F(ShortcutsHandlerTest, RefusedPayloadsWriteNothing)
{
    // A real PNG, so a refusal can only come from where it lies and not from what it contains. Its
    // survival is checked at the end, because the uploader lambda deletes what it is given.
    const QString outside = dir.filePath(QStringLiteral("outside.png"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(outside, "PNG"));
    // Several cases pin the order of the checks. "transfer to itself" uses account 7, which has no
    // row, yet the answer names both ids and not "Wrong from asset:7", so the comparison runs
    // before the lookup. An account id left out of a transfer is reported as -1, and a payload
    // without billType is treated as type 0, which is why "no category" complains about the
    // category.
    const RefusedCase cases[] = {
        { "no user id", Json { { "billType", 0 }, { "amount", 3 }, { "categroyId", 5 } },
            "Wrong userId：请重新配置一次快捷指令", "Wrong userId：请重新配置一次快捷指令" },
        { "empty user id", Json { { "userId", "" }, { "amount", 3 }, { "categroyId", 5 } },
            "Wrong userId：请重新配置一次快捷指令", "Wrong userId：请重新配置一次快捷指令" },
        { "another user", Json { { "userId", "someone-else" }, { "amount", 3 }, { "categroyId", 5 } },
            "Wrong userId：请重新配置一次快捷指令", "Wrong userId：请重新配置一次快捷指令" },
        // The user check comes before the amount.
        { "another user, bad amount", Json { { "userId", "x" }, { "amount", -1 } },
            "Wrong userId：请重新配置一次快捷指令", "Wrong userId：请重新配置一次快捷指令" },
        { "negative amount", Json { { "userId", "$me" }, { "amount", -0.01 }, { "categroyId", 5 } },
            "Wrong bill amount:-0.01", "账单金额错误:-0.01" },
        { "missing book",
            Json { { "userId", "$me" }, { "amount", 1 }, { "bookId", 9999 }, { "categroyId", 5 } },
            "账本不存在或已被移除，请重新打开 App 选择账本",
            "账本不存在或已被移除，请重新打开 App 选择账本" },
        { "transfer without accounts", Json { { "userId", "$me" }, { "billType", 2 }, { "amount", 1 } },
            "Wrong asset, fromId=-1, toId=-1", "Wrong asset, fromId=-1, toId=-1" },
        { "transfer to itself",
            Json { { "userId", "$me" }, { "billType", 2 }, { "amount", 1 }, { "fromAssetId", 7 },
                { "toAssetId", 7 } },
            "Wrong asset, fromId=7, toId=7", "Wrong asset, fromId=7, toId=7" },
        { "unknown source",
            Json { { "userId", "$me" }, { "billType", 2 }, { "amount", 1 }, { "fromAssetId", 801 },
                { "toAssetId", 702 } },
            "Wrong from asset:801", "Wrong from asset:801" },
        { "unknown target",
            Json { { "userId", "$me" }, { "billType", 3 }, { "amount", 1 }, { "fromAssetId", 701 },
                { "toAssetId", 802 } },
            "Wrong to asset:802", "Wrong to asset:802" },
        { "no category", Json { { "userId", "$me" }, { "amount", 1 } }, "Wrong category Id.", nullptr },
        { "unknown account",
            Json { { "userId", "$me" }, { "amount", 1 }, { "categroyId", 5 }, { "assetId", 999 } },
            "Wrong asset:999", nullptr },
        { "type 4", Json { { "userId", "$me" }, { "billType", 4 }, { "amount", 1 } }, "Wrong bill type:4",
            "账单类型错误:4" },
        { "image outside the inbox",
            Json {
                { "userId", "$me" }, { "amount", 1 }, { "categroyId", 5 }, { "imagePath", "/etc/hostname" } },
            "Wrong image path", "Wrong image path" },
        { "a picture outside the inbox",
            Json {
                { "userId", "$me" }, { "amount", 1 }, { "categroyId", 5 }, { "imagePath", toStd(outside) } },
            "Wrong image path", "Wrong image path" },
        { "climbing out of the inbox",
            Json { { "userId", "$me" }, { "amount", 1 }, { "categroyId", 5 },
                { "imagePath", toStd(AutoInbox::dir() + QStringLiteral("/../outside.png")) } },
            "Wrong image path", "Wrong image path" },
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the notifications of the case before, so the comparison below sees this case
        // alone.
        native->calls.clear();
        const auto replies = send({ payload(c.payload) });
        ASSERT_EQ(replies.size(), 1);
        // A refusal is an ordinary reply with result false. A channel error is reserved for
        // payloads that cannot be read, as the next test shows.
        ASSERT_FALSE(replies[0].isError()) << replies[0].errorMessage.toStdString();
        const QVariantMap reply = replies[0].result.toMap();
        EXPECT_EQ(reply.value(QStringLiteral("result")), QVariant(false));
        EXPECT_EQ(reply.value(QStringLiteral("message")).toString(), QString::fromUtf8(c.message));
        // Read right after the reply with no waiting, so a refusal has to notify before it
        // answers.
        EXPECT_EQ(notifications(),
            c.notification ? QStringList { QString::fromUtf8(c.notification) } : QStringList {});
        EXPECT_TRUE(bills().empty());
    }
    // Compared exactly, because balances that were never written cannot have picked up any
    // rounding.
    EXPECT_EQ(balance(701), 100.0);
    EXPECT_EQ(balance(702), 50.0);
    EXPECT_TRUE(QFile::exists(outside)) << "nothing outside the inbox is deleted";
    EXPECT_TRUE(uploaded.isEmpty()) << "nor uploaded";
}

// A key of the wrong JSON type, or a text that is not an object, fails the
// call itself; an argument that is not a text is refused.
TEST_F(ShortcutsHandlerTest, MalformedPayloadsFailTheCall)
{
    // Time and amount given as text and a fractional book id are all errors here. The category id
    // is more lenient: the saving test below passes "5" and 5.9 and both are accepted.
    for (const QString &text : { QStringLiteral("{\"userId\":\"%1\",\"time\":\"now\"}").arg(uid),
             QStringLiteral("{\"userId\":\"%1\",\"amount\":\"12\"}").arg(uid),
             QStringLiteral("{\"userId\":\"%1\",\"amount\":1,\"bookId\":1.5}").arg(uid),
             QStringLiteral("[1,2]"), QStringLiteral("not json") }) {
        SCOPED_TRACE(text.toStdString());
        const auto replies = send({ text });
        ASSERT_EQ(replies.size(), 1);
        EXPECT_TRUE(replies[0].isError());
    }
    EXPECT_TRUE(bills().empty());

    // An empty text is answered with a message and is not an error, unlike text that fails to
    // parse.
    const auto empty = send({ QString() });
    EXPECT_EQ(
        empty[0].result.toMap().value(QStringLiteral("message")).toString(), QStringLiteral("Empty data"));
    // This goes around send, which can carry only strings, to put a plain number on the channel.
    const auto number = awaitTask(DesktopNativeRunner::sendCalls(
        channel->serverName(), { { QStringLiteral("receiveDovaneAutoToShortcuts"), 12 } }));
    ASSERT_TRUE(number.has_value());
    EXPECT_EQ(
        number->at(0).result.toMap().value(QStringLiteral("message")).toString(), QStringLiteral("参数错误"));
}

namespace {
// The balances are those after this case and all the cases before it, since the cases share one
// database.
struct SavedCase {
    const char *name;
    Json payload;
    int type;
    double money;
    double cash; // account 701 afterwards
    double card; // account 702 afterwards
};
} // namespace

// Each bill type reaches the bill table with its balance changes, in one
// write; the reply comes after the save.
TEST_F(ShortcutsHandlerTest, EachTypeSavesTheBillWithItsBalances)
{
    // The order of the rows matters because the balances carry over. 12.3456 is rounded to 12.35,
    // so cash goes from 100 to 87.65. Income lifts the card to 60, the transfer of 20 gives 67.65
    // and 80, the repayment of 0.65 gives 67 and 80.65, and the reimbursable 7 leaves cash at 60.
    // A zero amount and account 0 still save a bill but move no balance, so a row inserted in the
    // middle changes the expected numbers of those after it.
    const SavedCase cases[] = {
        { "expense",
            Json { { "userId", "$me" }, { "amount", 12.3456 }, { "categroyId", 5 }, { "assetId", 701 } }, 0,
            12.35, 87.65, 50 },
        { "income",
            Json { { "userId", "$me" }, { "billType", 1 }, { "amount", 10 }, { "categroyId", "5" },
                { "assetId", 702 } },
            1, 10, 87.65, 60 },
        { "transfer",
            Json { { "userId", "$me" }, { "billType", 2 }, { "amount", 20 }, { "fromAssetId", 701 },
                { "toAssetId", 702 } },
            2, 20, 67.65, 80 },
        { "repayment",
            Json { { "userId", "$me" }, { "billType", 3 }, { "amount", 0.65 }, { "fromAssetId", 701 },
                { "toAssetId", 702 } },
            3, 0.65, 67, 80.65 },
        { "reimbursable",
            Json { { "userId", "$me" }, { "billType", 5 }, { "amount", 7 }, { "categroyId", 5.9 },
                { "assetId", 701 } },
            5, 7, 60, 80.65 },
        { "zero amount",
            Json { { "userId", "$me" }, { "amount", 0 }, { "categroyId", 5 }, { "assetId", 701 } }, 0, 0, 60,
            80.65 },
        { "account 0", Json { { "userId", "$me" }, { "amount", 3 }, { "categroyId", 5 }, { "assetId", 0 } },
            0, 3, 60, 80.65 },
    };
    size_t count = 0;
    for (const SavedCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto replies = send({ payload(c.payload) });
        ASSERT_EQ(replies.size(), 1);
        const QVariantMap reply = replies[0].result.toMap();
        EXPECT_EQ(reply.value(QStringLiteral("result")), QVariant(true))
            << reply.value(QStringLiteral("message")).toString().toStdString();
        // A successful reply carries no message, so a caller can tell the outcomes apart by more
        // than the result flag.
        EXPECT_FALSE(reply.value(QStringLiteral("message")).isValid());
        const std::vector<Bill> saved = bills();
        // The count goes up by one for each case, which catches both a lost bill and one saved
        // twice. Calling bills() in every round also fixes the save order, so back() is the bill
        // of this case.
        ASSERT_EQ(saved.size(), ++count);
        const Bill &b = saved.back();
        EXPECT_EQ(b.type, c.type);
        EXPECT_DOUBLE_EQ(b.money, c.money);
        EXPECT_EQ(b.platform, int(Bill::PlatformAuto));
        EXPECT_EQ(b.status, int(Bill::StatusChanged));
        // No case names a book, and the bill then gets -1. The time is missing as well, so the
        // test clock's present is used.
        EXPECT_EQ(b.bookId, -1);
        EXPECT_EQ(b.time, kNow);
        EXPECT_DOUBLE_EQ(balance(701), c.cash);
        EXPECT_DOUBLE_EQ(balance(702), c.card);
    }
    // The indexes follow the table above: 0 is the expense, 2 the transfer and 4 the reimbursable
    // bill with category 5.9.
    const std::vector<Bill> saved = bills();
    EXPECT_EQ(saved[0].cateid, 5);
    EXPECT_EQ(saved[0].assetid, 701);
    EXPECT_EQ(saved[2].fromid, 701);
    EXPECT_EQ(saved[2].targetid, 702);
    EXPECT_EQ(saved[4].cateid, 5) << "a real category id is truncated";
}

// Time, remark, book, flags and tags as the payload gives them.
TEST_F(ShortcutsHandlerTest, FieldsOfTheSavedBill)
{
    // The values sit on the edges of the rules. Time 10085 is replaced by the present, while 10086
    // in the second payload is kept. The two flags set to 1 combine into 3. Splitting the tags at
    // commas gives empty and blank pieces, which are dropped.
    send({ payload(Json { { "userId", "$me" }, { "amount", 1 }, { "categroyId", 5 }, { "time", 10085 },
        { "remark", "  午饭 " }, { "bookId", 9001 }, { "billFlagCount", 1 }, { "billFlagBudget", 1 },
        { "tagIds", ",12,, ,34, 56" } }) });
    bills(); // the first one's place in the order
    // The opposite cases: a remark of spaces only becomes no remark, a billFlagCount of 2 sets no
    // flag, and an empty tag text adds no tags.
    send({ payload(Json { { "userId", "$me" }, { "amount", 1 }, { "categroyId", 5 }, { "time", 10086 },
        { "remark", "   " }, { "billFlagCount", 2 }, { "tagIds", "" } }) });
    const std::vector<Bill> saved = bills();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].time, kNow);
    EXPECT_EQ(saved[0].remark, QStringLiteral("午饭"));
    EXPECT_EQ(saved[0].bookId, 9001);
    EXPECT_EQ(saved[0].bookName, QStringLiteral("日常账本"));
    ASSERT_TRUE(saved[0].extra);
    EXPECT_EQ(saved[0].extra->flag, 3);
    // Only blank pieces are dropped; the space in front of 56 is still there in the saved id.
    EXPECT_EQ(saved[0].extra->tagIDs,
        (QStringList { QStringLiteral("12"), QStringLiteral("34"), QStringLiteral(" 56") }));
    EXPECT_EQ(saved[1].time, 10086);
    EXPECT_FALSE(saved[1].remark.has_value());
    // No extra, no tag list and an empty tag list are all accepted as "no tags", so the test does
    // not depend on which of them is stored.
    EXPECT_FALSE(saved[1].extra && saved[1].extra->tagIDs && !saved[1].extra->tagIDs->isEmpty());
    EXPECT_FALSE(saved[1].extra && saved[1].extra->flag != 0);
}

// Payloads that arrive together are handled in turn: no balance change is
// lost, and a duplicate is simply a second bill.
TEST_F(ShortcutsHandlerTest, PayloadsArrivingTogetherTakeTurns)
{
    const QString same
        = payload(Json { { "userId", "$me" }, { "amount", 10 }, { "categroyId", 5 }, { "assetId", 701 } });
    const QString transfer = payload(Json { { "userId", "$me" }, { "billType", 2 }, { "amount", 5 },
        { "fromAssetId", 701 }, { "toAssetId", 702 } });
    // If two of these read the balance at the same moment, both would see 100 and both would write
    // 90, and one expense would vanish from the account. Three expenses of 10 and a transfer of 5
    // must leave 65.
    const auto replies = send({ same, same, transfer, same });
    ASSERT_EQ(replies.size(), 4);
    for (const auto &r : replies)
        EXPECT_EQ(r.result.toMap().value(QStringLiteral("result")), QVariant(true));
    EXPECT_EQ(bills().size(), 4u);
    EXPECT_DOUBLE_EQ(balance(701), 100 - 30 - 5);
    EXPECT_DOUBLE_EQ(balance(702), 55);
}

// The save is announced: the bill, then each account written, then the
// refresh of the local lists.
TEST_F(ShortcutsHandlerTest, TheSaveIsAnnounced)
{
    // The listeners write into this local list, so they have to be removed before the test
    // returns.
    QStringList seen;
    std::vector<EventListener> held;
    for (const char *name : { "bill.add", "asset.detail_change_single", "asset.refresh_local" })
        held.push_back(eventBus().addListener(QString::fromLatin1(name),
            [&seen, name](const QVariant &) { seen << QString::fromLatin1(name); }));
    send({ payload(Json { { "userId", "$me" }, { "billType", 2 }, { "amount", 1 }, { "fromAssetId", 701 },
        { "toAssetId", 702 } }) });
    // A transfer writes two accounts, hence two detail events between the bill and the refresh.
    // The list is read as soon as send returns, so the events have to be out by then.
    EXPECT_EQ(seen,
        (QStringList {
            "bill.add", "asset.detail_change_single", "asset.detail_change_single", "asset.refresh_local" }));
    seen.clear();
    send({ payload(Json { { "userId", "$me" }, { "amount", 0 }, { "categroyId", 5 }, { "assetId", 701 } }) });
    EXPECT_EQ(seen, QStringList { "bill.add" }) << "an amount of 0 leaves the account alone";
    // The same names in the same order as in the loop that registered them, because each listener
    // is removed by its name and its position in held.
    const char *names[] = { "bill.add", "asset.detail_change_single", "asset.refresh_local" };
    for (size_t i = 0; i < held.size(); ++i)
        eventBus().removeListener(QString::fromLatin1(names[i]), held[i]);
}

// An account that cannot be written takes the bill with it.
TEST_F(ShortcutsHandlerTest, AFailedAccountWriteLeavesNoBill)
{
    // Only writes to the account table fail. The bill table could still be written, so finding no
    // bill shows that the two belong to one unit of work.
    failWritesOn(QStringLiteral("user_asset"));
    const auto replies = send(
        { payload(Json { { "userId", "$me" }, { "amount", 4 }, { "categroyId", 5 }, { "assetId", 701 } }) });
    EXPECT_EQ(replies[0].result.toMap().value(QStringLiteral("result")), QVariant(false));
    EXPECT_EQ(replies[0].result.toMap().value(QStringLiteral("message")).toString(),
        QStringLiteral("Save bill failed."));
    EXPECT_TRUE(bills().empty());
    EXPECT_DOUBLE_EQ(balance(701), 100);
}

// Only a picture inside the inbox is uploaded; the bill carries its key.
TEST_F(ShortcutsHandlerTest, InboxPicturesOnly)
{
    // Three files in the right folder that differ only in name and content. The last two are
    // refused with the same message as a path outside the inbox, so the sender is not told which
    // check failed.
    const QString picture = inboxFile(QStringLiteral("shot.png"), true);
    const QString fake = inboxFile(QStringLiteral("fake.png"), false);
    const QString text = inboxFile(QStringLiteral("note.txt"), false);
    const auto replies = send({ payload(Json { { "userId", "$me" }, { "amount", 1 }, { "categroyId", 5 },
                                    { "imagePath", toStd(picture) } }),
        payload(
            Json { { "userId", "$me" }, { "amount", 1 }, { "categroyId", 5 }, { "imagePath", toStd(fake) } }),
        payload(Json {
            { "userId", "$me" }, { "amount", 1 }, { "categroyId", 5 }, { "imagePath", toStd(text) } }) });
    ASSERT_EQ(replies.size(), 3);
    EXPECT_EQ(replies[0].result.toMap().value(QStringLiteral("result")), QVariant(true));
    EXPECT_EQ(replies[1].result.toMap().value(QStringLiteral("message")).toString(),
        QStringLiteral("Wrong image path"));
    EXPECT_EQ(replies[2].result.toMap().value(QStringLiteral("message")).toString(),
        QStringLiteral("Wrong image path"));
    // The uploader lambda sees the picture alone, so the checks run before any upload starts.
    ASSERT_EQ(uploaded.size(), 1);
    EXPECT_TRUE(uploaded[0].endsWith(QStringLiteral("/auto_inbox/shot.png")));
    EXPECT_TRUE(QFile::exists(fake) && QFile::exists(text)) << "refused files are left alone";
    const std::vector<Bill> saved = bills();
    ASSERT_EQ(saved.size(), 1u);
    // The bill holds the key that the uploader returned and not the local path, which no longer
    // exists after the upload.
    EXPECT_EQ(saved[0].images, QStringList { QStringLiteral("auto/shot.png") });
}

// After the save: the success notification with the category and amount,
// and the link row to the recognition log.
TEST_F(ShortcutsHandlerTest, FollowUpNotifiesAndLinksTheLog)
{
    // Both payloads save a bill and notify, but only the first has a log id to link.
    send(
        { payload(Json { { "userId", "$me" }, { "amount", 8.5 }, { "categroyId", 5 }, { "logId", "log-1" } }),
            payload(Json { { "userId", "$me" }, { "amount", 2 }, { "categroyId", 5 }, { "logId", "" } }) });
    // The link row and the notification may come after the reply, so both are waited for instead
    // of being checked straight away. Waiting for the second notification also gives the payload
    // with the empty log id time to do its follow-up.
    ASSERT_TRUE(pumpUntil([this] { return rowsOf(QStringLiteral("auto_bill_save_log4")).size() == 1; }));
    ASSERT_TRUE(pumpUntil([this] { return notifications().size() == 2; }));
    EXPECT_EQ(notifications()[0], QStringLiteral("餐饮 8.50"));
    const Json link = rowsOf(QStringLiteral("auto_bill_save_log4")).front();
    const std::vector<Bill> saved = bills();
    EXPECT_EQ(link["logId"], "log-1");
    // The bill is found by its amount and not by position, because both were saved before bills()
    // was first called and their order is then just the table's. 8.5 has an exact binary form, so
    // comparing with == works.
    const auto linked
        = std::find_if(saved.begin(), saved.end(), [](const Bill &b) { return b.money == 8.5; });
    ASSERT_NE(linked, saved.end());
    EXPECT_EQ(link["billId"].get<qint64>(), linked->id);
    EXPECT_EQ(link["userId"], toStd(uid));
    EXPECT_EQ(link["autoMode"], "shortcut");
    EXPECT_EQ(link["saveTime"].get<qint64>(), PresenterFixture::kStart);
    // A wrong second row could arrive late, so events are run a little longer before the count is
    // taken again.
    pumpEvents(50);
    EXPECT_EQ(rowsOf(QStringLiteral("auto_bill_save_log4")).size(), 1u) << "an empty log id writes no row";

    // Notifications off: none at all, the replies unchanged.
    KV::saveUserInt(QStringLiteral("auto_shortcut_enable_notification"), 0);
    native->calls.clear();
    // One payload that is saved and one that is refused with a notice when notices are on, so the
    // switch is tested on both paths.
    const auto replies = send({ payload(Json { { "userId", "$me" }, { "amount", 1 }, { "categroyId", 5 } }),
        payload(Json { { "userId", "$me" }, { "billType", 4 } }) });
    EXPECT_EQ(replies[1].result.toMap().value(QStringLiteral("message")).toString(),
        QStringLiteral("Wrong bill type:4"));
    // Absence cannot be waited for, so late follow-ups get a short time to show up before the list
    // is checked.
    pumpEvents(50);
    EXPECT_TRUE(notifications().isEmpty());
}

// The snapshot write-back is tried four times before it gives up.
TEST_F(ShortcutsHandlerTest, SnapshotWriteBackTriesFourTimes)
{
    // No answer has been set on the recorder, so no attempt succeeds and the call returns false
    // after the fourth.
    EXPECT_FALSE(awaitTask(
        VeskAutoBillLogChannel::updateFinalSnapshot(QStringLiteral("餐饮"), QStringLiteral("l"), 3)));
    EXPECT_EQ(native->callsOf(QStringLiteral("updateVeskAutoBillLogFinalSnapshot")).size(), 4);
    native->calls.clear();
    // Once the native side answers true, the first attempt is enough and no further one is made.
    native->answer = [](const QString &, const QVariant &) { return QVariant(true); };
    EXPECT_TRUE(awaitTask(VeskAutoBillLogChannel::updateFinalSnapshot(std::nullopt, QStringLiteral("l"), 3)));
    EXPECT_EQ(native->callsOf(QStringLiteral("updateVeskAutoBillLogFinalSnapshot")).size(), 1);
}

namespace {
// The refusal is compared as the start of the message, since the amount printed after "Wrong bill
// amount:" is not fixed here for values such as 1e300.
struct OwnershipCase {
    const char *name;
    Json payload;
    const char *refusal; // none: saved
};
} // namespace

// Another local user's accounts and books in the same data file are out of a
// payload's reach, and so is any amount the entry page could not hold.
TEST_F(ShortcutsHandlerTest, PayloadsReachOnlyTheSignedInUsersDataAndRange)
{
    // Complete rows that differ from the user's own mainly in the owner, so a refusal is due to
    // the owner and not to a missing field.
    putRow(QStringLiteral("user_asset"),
        Json { { "id", 901 }, { "userid", "other-user" }, { "name", "别人的卡" }, { "icon", "" },
            { "money", 500.0 }, { "incount", 1 }, { "type", 1 }, { "stype", 12 },
            { "createtime", 1700000000 }, { "status", 0 }, { "sort", 0 } });
    putRow(QStringLiteral("user_book2"),
        Json { { "bookid", 9101 }, { "userid", "other-user" }, { "name", "别人的账本" },
            { "createtime", 1700000000 }, { "sort", 0 }, { "visible", 1 }, { "membercount", 1 } });
    // A book another user shares with this one, with its own category.
    putRow(QStringLiteral("user_book2"),
        Json { { "bookid", 9201 }, { "userid", "other-user" }, { "memberid", toStd(uid) },
            { "name", "共享账本" }, { "createtime", 1700000000 }, { "sort", 0 }, { "visible", 1 },
            { "membercount", 2 } });
    // All three categories belong to the other user and differ in their book: 6 has none, 7 is in
    // the shared book 9201 and 8 is in the private book 9101. Only 7 can be used, and the case
    // that does so names book 9201.
    for (const auto &[id, book] : { std::pair { 6, -1 }, std::pair { 7, 9201 }, std::pair { 8, 9101 } })
        putRow(QStringLiteral("category"),
            Json { { "id", id }, { "name", "别人的分类" }, { "type", 0 }, { "sort", 0 }, { "icon", "" },
                { "userid", "other-user" }, { "parentid", -1 }, { "level", 1 }, { "editable", 1 },
                { "bookid", book } });
    putRow(QStringLiteral("bill_tags8"),
        Json { { "id", "t-other" }, { "name", "x" }, { "userid", "other-user" } });
    // Parsed from text because a number this long fits no C++ integer type and could not be
    // written as a literal.
    const Json huge = Json::parse("123456789012345678901234567890");
    // Both directions of each rule are covered, so a check that refuses everything would fail too.
    // The largest amount is taken from account 702, which holds far less, so a balance may go
    // below zero; 10000000000.0 is already too much. Transfers check the tags as well, as "a tag
    // nobody has" shows.
    const OwnershipCase cases[] = {
        { "own account", Json { { "amount", 1 }, { "categroyId", 5 }, { "assetId", 701 } }, nullptr },
        { "own accounts, transfer",
            Json { { "billType", 2 }, { "amount", 1 }, { "fromAssetId", 701 }, { "toAssetId", 702 } },
            nullptr },
        { "own book", Json { { "amount", 1 }, { "categroyId", 5 }, { "bookId", 9001 } }, nullptr },
        { "the largest amount",
            Json { { "amount", DVMoneyFormatter::kMaxAmount }, { "categroyId", 5 }, { "assetId", 702 } },
            nullptr },
        { "another user's account", Json { { "amount", 1 }, { "categroyId", 5 }, { "assetId", 901 } },
            "Wrong asset:901" },
        { "income into another user's account",
            Json { { "billType", 1 }, { "amount", 1 }, { "categroyId", 5 }, { "assetId", 901 } },
            "Wrong asset:901" },
        { "transfer from another user's account",
            Json { { "billType", 2 }, { "amount", 1 }, { "fromAssetId", 901 }, { "toAssetId", 701 } },
            "Wrong from asset:901" },
        { "repayment to another user's account",
            Json { { "billType", 3 }, { "amount", 1 }, { "fromAssetId", 701 }, { "toAssetId", 901 } },
            "Wrong to asset:901" },
        { "another user's book", Json { { "amount", 1 }, { "categroyId", 5 }, { "bookId", 9101 } },
            "账本不存在或已被移除，请重新打开 App 选择账本" },
        { "a shared book's category",
            Json { { "amount", 1 }, { "categroyId", 7 }, { "bookId", 9201 }, { "tagIds", "12,34" } },
            nullptr },
        { "another user's category", Json { { "amount", 1 }, { "categroyId", 6 }, { "assetId", 701 } },
            "Wrong category Id." },
        { "a category of another user's book",
            Json { { "billType", 1 }, { "amount", 1 }, { "categroyId", 8 }, { "assetId", 701 } },
            "Wrong category Id." },
        { "a category nobody has", Json { { "amount", 1 }, { "categroyId", 77 } }, "Wrong category Id." },
        { "another user's tag",
            Json { { "amount", 1 }, { "categroyId", 5 }, { "assetId", 701 }, { "tagIds", "12, t-other" } },
            "Wrong tag Id:t-other" },
        { "a tag nobody has",
            Json { { "billType", 2 }, { "amount", 1 }, { "fromAssetId", 701 }, { "toAssetId", 702 },
                { "tagIds", "99" } },
            "Wrong tag Id:99" },
        { "a cent over the largest amount",
            Json { { "amount", 10000000000.0 }, { "categroyId", 5 }, { "assetId", 701 } },
            "Wrong bill amount:" },
        { "1e300", Json { { "amount", 1e300 }, { "categroyId", 5 }, { "assetId", 701 } },
            "Wrong bill amount:" },
        { "a 30-digit integer",
            Json { { "billType", 2 }, { "amount", huge }, { "fromAssetId", 701 }, { "toAssetId", 702 } },
            "Wrong bill amount:" },
    };
    size_t saved = 0;
    for (const OwnershipCase &c : cases) {
        SCOPED_TRACE(c.name);
        Json p = c.payload;
        // Every payload comes from the signed-in user, so the user check passes and the refusal
        // must come from the account, book, category, tag or amount.
        p["userId"] = "$me";
        const auto replies = send({ payload(p) });
        ASSERT_EQ(replies.size(), 1);
        ASSERT_FALSE(replies[0].isError()) << replies[0].errorMessage.toStdString();
        const QVariantMap reply = replies[0].result.toMap();
        if (!c.refusal) {
            EXPECT_EQ(reply.value(QStringLiteral("result")), QVariant(true))
                << reply.value(QStringLiteral("message")).toString().toStdString();
            ++saved;
        } else {
            EXPECT_EQ(reply.value(QStringLiteral("result")), QVariant(false));
            EXPECT_TRUE(
                reply.value(QStringLiteral("message")).toString().startsWith(QString::fromUtf8(c.refusal)))
                << reply.value(QStringLiteral("message")).toString().toStdString();
        }
        // Checked after refusals too, where the count must stay as it was.
        EXPECT_EQ(bills().size(), saved);
    }
    EXPECT_DOUBLE_EQ(balance(901), 500) << "another user's balance never moves";
    // Account 701 paid 1 in the expense and 1 in the transfer, which leaves 98. Account 702
    // received that transfer and then paid the largest amount. The refused cases that name these
    // accounts add nothing to either sum.
    EXPECT_DOUBLE_EQ(balance(701), 100 - 1 - 1);
    EXPECT_DOUBLE_EQ(balance(702), 50 + 1 - DVMoneyFormatter::kMaxAmount);
    // Looks at the stored bills themselves, so an amount that grew after passing the check would
    // also be found.
    for (const Bill &b : bills())
        EXPECT_LE(std::fabs(b.money), DVMoneyFormatter::kMaxAmount);
}

namespace {

// The screenshot goes through the app's own upload queue to the stand-in
// object storage, as it does in the app.
class ShortcutsRealUploadTest : public ShortcutsHandlerTest {
protected:
    // Runs after the base SetUp because it has to undo part of it: the base installs the uploader
    // lambda, and clearing it sends pictures through the app's own queue again.
    void SetUp() override
    {
        ShortcutsHandlerTest::SetUp();
        ShortcutsHandler::setImageUploaderForTest(nullptr);
        KV::setCipher([](const QString &p) { return QStringLiteral("enc:") + p; },
            [](const QString &c) { return c.mid(4); });
        // The server has to be running before its base URL is handed to the deploy settings below.
        ASSERT_TRUE(storageServer.start());
        storage = std::make_unique<StoragePeer>(storageServer, QStringLiteral("unused"));
        DeploySettings::overrideForTest(QStringLiteral("qiniu_upload_host"), storageServer.baseUrl());
        DeploySettings::overrideForTest(
            QStringLiteral("bill_image_host"), QStringLiteral("https://img.test/"));
        // Clients, upload logs, traces and the cached token are held outside the fixture and would
        // carry over from an earlier test. A leftover token could also skip the request to the
        // operation added below.
        QiniuFileUploader::clearClientsForTest();
        FileUploadLogManager::clearForTest();
        ImageUploadTraceRecorder::clearForTest();
        UploadTokenCache::drop();
        peer->addOperation("common/uploadtoken", [this](const PeerRequest &, const QString &) {
            const QString token = storageToken();
            // With acceptTokens off the app still gets a token and a good answer, but storage does
            // not know the token. The upload then fails at the storage step and not while fetching
            // the token.
            if (acceptTokens)
                storage->acceptToken(token);
            Json data = Json::object();
            data["v"] = token.toStdString();
            return apiOk(data);
        });
    }
    // Uploads have to finish while the storage server and the database still exist, so both waits
    // come before the base TearDown. The storage object is released before the server it was built
    // on is stopped.
    void TearDown() override
    {
        pumpUntil([] { return !FileUploadProcessor::instance().hasPending(); }, 10000);
        // The uploads' trace writes end before the database closes.
        pumpUntil([] { return FireAndForget::running() == 0; }, 10000);
        ShortcutsHandlerTest::TearDown();
        FileUploadLogManager::clearForTest();
        ImageUploadTraceRecorder::clearForTest();
        QiniuFileUploader::clearClientsForTest();
        storage.reset();
        storageServer.stop();
    }

    // Three parts joined by colons, the last being the policy as URL-safe base64. The result is
    // the same on every call, which lets the test revoke the token the app already holds by simply
    // building it again.
    static QString storageToken()
    {
        const QByteArray policy = R"({"scope":"bills","deadline":4102444800})";
        return QStringLiteral("ak:sig:")
            + QString::fromLatin1(policy.toBase64(QByteArray::Base64UrlEncoding));
    }

    // Declared before storage, so it is destroyed after the object that was built on it.
    StandInServer storageServer;
    std::unique_ptr<StoragePeer> storage;
    // Set in the test body and read in the peer's operation; being atomic, it can be used from
    // different threads.
    std::atomic<bool> acceptTokens { true };
};

} // namespace

// Two payloads with screenshots on one connection: each is answered once its
// picture is stored, the bill carries the stored key, and the second one
// proves the first let go of the one-at-a-time gate.
TEST_F(ShortcutsRealUploadTest, ScreenshotsGoThroughTheUploadQueue)
{
    // Two separate files, because an uploaded screenshot is removed and could not be sent twice.
    const QString first = inboxFile(QStringLiteral("first.png"), true);
    const QString second = inboxFile(QStringLiteral("second.png"), true);
    const auto replies = send({ payload(Json { { "userId", "$me" }, { "amount", 1 }, { "categroyId", 5 },
                                    { "imagePath", toStd(first) } }),
        payload(Json {
            { "userId", "$me" }, { "amount", 2 }, { "categroyId", 5 }, { "imagePath", toStd(second) } }) });
    ASSERT_EQ(replies.size(), 2);
    for (const auto &reply : replies)
        EXPECT_EQ(reply.result.toMap().value(QStringLiteral("result")), QVariant(true));
    const std::vector<Bill> saved = bills();
    ASSERT_EQ(saved.size(), 2u);
    for (const Bill &b : saved) {
        ASSERT_TRUE(b.images);
        ASSERT_EQ(b.images->size(), 1);
        EXPECT_TRUE(storage->objectKeys().contains((*b.images)[0])) << (*b.images)[0].toStdString();
    }
    EXPECT_FALSE(QFile::exists(first) || QFile::exists(second)) << "uploaded screenshots leave the inbox";
    EXPECT_FALSE(ShortcutsHandler::isBusy());

    // Storage refusing the upload: the bill is still saved, without a picture,
    // and the gate is free for the next payload.
    acceptTokens = false;
    // Turning the flag off affects only tokens handed out from now on. The one from the first two
    // uploads is still accepted by storage, so it has to be withdrawn as well.
    storage->revokeToken(storageToken());
    const QString refused = inboxFile(QStringLiteral("refused.png"), true);
    // The second payload has no picture and is there to show that a failed upload does not block
    // what comes after it.
    const auto more = send({ payload(Json { { "userId", "$me" }, { "amount", 3 }, { "categroyId", 5 },
                                 { "imagePath", toStd(refused) } }),
        payload(Json { { "userId", "$me" }, { "amount", 4 }, { "categroyId", 5 } }) });
    ASSERT_EQ(more.size(), 2);
    EXPECT_EQ(more[0].result.toMap().value(QStringLiteral("result")), QVariant(true));
    EXPECT_EQ(more[1].result.toMap().value(QStringLiteral("result")), QVariant(true));
    const std::vector<Bill> all = bills();
    ASSERT_EQ(all.size(), 4u);
    // Bills 0 and 1 were placed by the earlier bills() call, so index 2 is one of the two new
    // ones. Neither of those should have a picture, so their order among themselves does not
    // matter.
    EXPECT_TRUE(!all[2].images || all[2].images->isEmpty());
}

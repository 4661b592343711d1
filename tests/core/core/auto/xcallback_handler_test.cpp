/*
 * Feeds links to XCallbackHandler and checks what comes out: which page is asked for, with which
 * values, and what a refusal says. The fixture seeds records for the current user and for another
 * one, so that a lookup can fail on ownership alone. process() wraps a link in a map, waits for
 * the handler's coroutine and returns its bool, while FakeContext keeps what the handler passed
 * on. That context lives for a whole test, so a test that sends several links must clear it or
 * allow for what came before.
 */
#include "core/auto/auto_inbox.h"
#include "core/auto/xcallback_handler.h"
#include "core/core/auto/auto_test_support.h"
#include "core/eventbus/event_bus.h"
#include "core/startup/service_wiring.h"
#include "support/presenter_fixture.h"
#include "utils/money/dv_money_formatter.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Shows nothing and records each request. Bills, goto links and settings requests add up, while
// openedImages and saved hold just the latest one.
class FakeContext : public XCallbackContext {
public:
    void openAddBill(
        Bill bill, std::optional<QStringList> images, std::function<void(const Bill &)> onSaved) override
    {
        opened.push_back(bill);
        openedImages = images;
        // Kept rather than called, so that a test can play the page and decide when, and with
        // which bill, the save happens.
        saved = std::move(onSaved);
    }
    void openAutoRecordSettings() override { ++settingsOpened; }
    QCoro::Task<bool> openGoto(QString link) override
    {
        gotos << link;
        co_return true;
    }
    std::vector<Bill> opened;
    std::optional<QStringList> openedImages;
    std::function<void(const Bill &)> saved;
    int settingsOpened = 0;
    QStringList gotos;
};

class XCallbackHandlerTest : public PresenterFixture {
protected:
    static constexpr qint64 kNow = kStart / 1000;

    void SetUp() override
    {
        PresenterFixture::SetUp();
        ServiceWiring::install();
        oldDataDir = qgetenv("DOVANE_DATA_DIR");
        qputenv("DOVANE_DATA_DIR", dir.path().toUtf8());
        DVMoneyFormatter::initFromNative();
        native = std::make_shared<RecordingNativeRunner>();
        native->answer = [](const QString &, const QVariant &) { return QVariant(true); };
        NativeRunner::setInstance(native);
        putRow(QStringLiteral("user_book2"),
            Json { { "bookid", 9001 }, { "userid", toStd(uid) }, { "name", "旅行" },
                { "createtime", 1700000000 }, { "sort", 0 }, { "visible", 1 }, { "membercount", 1 } });
        // This user's account, category and tags, and another user's.
        for (const auto &[id, user] :
            { std::pair { 701, toStd(uid) }, std::pair { 901, std::string("other") } })
            putRow(QStringLiteral("user_asset"),
                Json { { "id", id }, { "userid", user }, { "name", "卡" }, { "icon", "" }, { "money", 5.0 },
                    { "incount", 1 }, { "type", 1 }, { "stype", 12 }, { "createtime", 1700000000 },
                    { "status", 0 }, { "sort", 0 } });
        for (const auto &[id, user] : { std::pair { 5, toStd(uid) }, std::pair { 6, std::string("other") } })
            putRow(QStringLiteral("category"),
                Json { { "id", id }, { "name", "餐饮" }, { "type", 0 }, { "userid", user },
                    { "parentid", -1 }, { "level", 1 }, { "bookid", -1 } });
        for (const auto &[id, user] : { std::pair { "12", toStd(uid) }, std::pair { "34", toStd(uid) },
                 std::pair { "t-other", std::string("other") } })
            putRow(QStringLiteral("bill_tags8"), Json { { "id", id }, { "name", id }, { "userid", user } });
    }
    void TearDown() override
    {
        // Lets queued work run while the recording runner and the data directory are still in
        // place; the steps below take them away.
        pumpEvents(30);
        NativeRunner::setInstance(nullptr);
        PresenterFixture::TearDown();
        qputenv("DOVANE_DATA_DIR", oldDataDir);
    }
    // Sends one link and blocks until the handler is done. The bool is the handler's answer and
    // does not say whether it acted: the auto_record link opens the settings and still gives
    // false.
    bool process(const QString &url)
    {
        return awaitTask(XCallbackHandler::process(context,
            QVariantMap {
                { QStringLiteral("url"), url }, { QStringLiteral("fromApp"), QStringLiteral("x") } }));
    }
    std::shared_ptr<FakeContext> context = std::make_shared<FakeContext>();
    std::shared_ptr<RecordingNativeRunner> native;
    QByteArray oldDataDir;
};

struct LinkCase {
    const char *name;
    const char *query;
    bool opens;
    const char *message; // when refused
};

} // namespace

// Bill links open the add-bill page filled in; refused ones open nothing
// and say why, and nothing escapes the handler.
TEST_F(XCallbackHandlerTest, BillLinks)
{
    // The value -1 counts as no account: a transfer with 701 on both sides is refused, one with -1
    // on both sides opens. In tagIds=12,%2034 the second id arrives with a leading space, which
    // has to go before tag 34 can be found. An amount must parse as a whole, so 12abc is refused
    // rather than read as 12, and the refused text is repeated after the colon.
    const LinkCase cases[] = {
        { "expense", "amount=12.3456&type=0", true, nullptr },
        { "reimbursable", "amount=1&type=5", true, nullptr },
        { "type 4", "amount=1&type=4", false, "Wrong bill type:4" },
        { "same accounts", "amount=1&type=2&fromAssetId=701&toAssetId=701", false,
            "Transfer asset can not be same, fromId=701, toId=701" },
        { "no accounts", "amount=1&type=2&fromAssetId=-1&toAssetId=-1", true, nullptr },
        { "no amount", "type=0", false, "Wrong bill amount:" },
        { "amount that does not parse", "amount=12abc", false, "Wrong bill amount:12abc" },
        { "empty amount", "amount=", false, "Wrong bill amount:" },
        { "missing book", "amount=1&bookId=777", false, "账本不存在或已被移除，请重新打开 App 选择账本" },
        { "image outside the inbox", "amount=1&imagePath=/etc/hostname", false, "Wrong image path" },
        { "own account, category and tags", "amount=1&type=0&assetId=701&categoryId=5&tagIds=12,%2034", true,
            nullptr },
        { "another user's account", "amount=1&type=0&assetId=901", false, "Wrong asset:901" },
        { "transfer to another user's account", "amount=1&type=2&fromAssetId=-1&toAssetId=901", false,
            "Wrong asset:901" },
        { "an account nobody has", "amount=1&type=1&assetId=950", false, "Wrong asset:950" },
        { "another user's category", "amount=1&type=0&categoryId=6", false, "Wrong category Id." },
        { "a category nobody has", "amount=1&type=5&categoryId=77", false, "Wrong category Id." },
        { "a transfer carries no category", "amount=1&type=2&categoryId=6", true, nullptr },
        { "another user's tag", "amount=1&tagIds=12,t-other", false, "Wrong tag Id:t-other" },
    };
    for (const LinkCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one context, so a bill left from the previous link would spoil the count
        // below.
        context->opened.clear();
        const bool r
            = process(QStringLiteral("https://www.dovane.com/auto/addbill?") + QString::fromUtf8(c.query));
        EXPECT_EQ(r, c.opens);
        EXPECT_EQ(context->opened.size(), c.opens ? 1u : 0u);
        const auto result = XCallbackHandler::lastAddBillResult();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->result, c.opens);
        if (c.message) {
            EXPECT_EQ(result->message, QString::fromUtf8(c.message));
        }
    }
}

TEST_F(XCallbackHandlerTest, BillLinkValues)
{
    // What the odd values become: 12.3456 is rounded to 12.35, the unreadable time gives way to
    // kNow, and tagIds splits into four entries of which the two blank ones are dropped. The
    // remark first decodes to %20午饭%20, where trimming finds no spaces; the second decoding then
    // turns each %20 into a space that stays.
    ASSERT_TRUE(process(
        QStringLiteral("https://dovane.com/auto/addbill?amount=12.3456&type=0&time=abc&categoryId=5"
                       "&assetId=701&remark=%2520%E5%8D%88%E9%A5%AD%2520&tagIds=,12,%20,34&logId=L9")));
    ASSERT_EQ(context->opened.size(), 1u);
    Bill b = context->opened[0];
    EXPECT_DOUBLE_EQ(b.money, 12.35);
    EXPECT_EQ(b.type, 0);
    EXPECT_EQ(b.time, kNow);
    EXPECT_EQ(b.cateid, 5);
    EXPECT_EQ(b.assetid, 701);
    EXPECT_EQ(b.platform, int(Bill::PlatformAuto));
    EXPECT_EQ(b.bookId, -1) << "the current book";
    ASSERT_TRUE(b.extra);
    EXPECT_EQ(b.extra->tagIDs, (QStringList { QStringLiteral("12"), QStringLiteral("34") }));
    EXPECT_EQ(b.remark, QStringLiteral(" 午饭 ")) << "trimmed, then decoded once more";

    // Saved on the page: the link row of the app-link road.
    ASSERT_TRUE(context->saved);
    // Plays the save on the page, which sets off the link row that carries logId L9. The row may
    // land later, so the test pumps events until it is there.
    context->saved(b);
    ASSERT_TRUE(pumpUntil([this] { return rowsOf(QStringLiteral("auto_bill_save_log4")).size() == 1; }));
    const Json link = rowsOf(QStringLiteral("auto_bill_save_log4")).front();
    EXPECT_EQ(link["logId"], "L9");
    EXPECT_EQ(link["autoMode"], "xcallback");
    ASSERT_TRUE(pumpUntil(
        [this] { return !native->callsOf(QStringLiteral("updateVeskAutoBillLogFinalSnapshot")).isEmpty(); }));

    ASSERT_TRUE(
        process(QStringLiteral("https://dovane.com/auto/addbill?amount=3&time=10086&bookId=9001&type=3")));
    b = context->opened.back();
    EXPECT_EQ(b.time, 10086);
    EXPECT_EQ(b.bookId, 9001);
    EXPECT_EQ(b.bookName, QStringLiteral("旅行"));
    EXPECT_EQ(b.type, 3);
}

TEST_F(XCallbackHandlerTest, InboxPictureGoesToThePage)
{
    const QString path = QDir(AutoInbox::dir()).filePath(QStringLiteral("pay.png"));
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path, "PNG"));
    ASSERT_TRUE(process(QStringLiteral("https://dovane.com/auto/addbill?amount=3&imagePath=") + path));
    ASSERT_TRUE(context->openedImages.has_value());
    // Only the end is compared, since the front depends on the data directory. For an empty list
    // value(0) gives an empty string, so the check fails instead of reading out of range.
    EXPECT_TRUE(context->openedImages->value(0).endsWith(QStringLiteral("/auto_inbox/pay.png")));
}

// The other paths, hosts and the app's own scheme.
TEST_F(XCallbackHandlerTest, PathsAndHosts)
{
    QStringList auth;
    // Registered before the link is sent and removed while auth still exists, because the lambda
    // writes to it by reference.
    auto listener = eventBus().addListener(
        QStringLiteral("wechat.auth.callback"), [&auth](const QVariant &v) { auth = v.toStringList(); });
    EXPECT_TRUE(process(QStringLiteral("https://www.dovane.com/wechat-auth?code=abc")));
    EXPECT_EQ(auth, (QStringList { QStringLiteral("abc"), QString() }));
    eventBus().removeListener(QStringLiteral("wechat.auth.callback"), listener);

    EXPECT_FALSE(process(QStringLiteral("https://www.dovane.com/appstore/iae?id=auto_record")));
    EXPECT_EQ(context->settingsOpened, 1);
    EXPECT_FALSE(process(QStringLiteral("https://www.dovane.com/appstore/iae?id=other")));
    EXPECT_EQ(context->settingsOpened, 1);

    // The path and amount are those of a good link, so host and scheme alone decide. The second
    // host merely begins with dovane.com, which a prefix match would let through, and the file
    // link has no host at all.
    EXPECT_FALSE(process(QStringLiteral("https://evil.example/auto/addbill?amount=1")));
    EXPECT_FALSE(process(QStringLiteral("https://dovane.com.evil.example/auto/addbill?amount=1")));
    EXPECT_FALSE(process(QStringLiteral("file:///auto/addbill?amount=1")));
    EXPECT_FALSE(process(QStringLiteral("https://www.dovane.com/elsewhere")));
    EXPECT_TRUE(context->opened.empty());
    EXPECT_FALSE(
        awaitTask(XCallbackHandler::process(context, QVariantMap { { QStringLiteral("fromApp"), 1 } })));
    EXPECT_FALSE(
        awaitTask(XCallbackHandler::process(context, QStringLiteral("https://www.dovane.com/auto/addbill"))));

    // The app's own links, whatever their host.
    EXPECT_TRUE(process(QStringLiteral("dvgoto://www.dovane.com/auto/addbill?amount=2")));
    EXPECT_EQ(context->opened.size(), 1u);
    // This link goes whole to openGoto. The single entry in gotos also shows that the dvgoto link
    // before it, with the addbill path, did not.
    EXPECT_TRUE(process(QStringLiteral("dvgoto://goto/open_budget")));
    EXPECT_EQ(context->gotos, QStringList { QStringLiteral("dvgoto://goto/open_budget") });
}

/*
 * Checks the bill record itself: its two JSON forms, its display texts, its account and category
 * roles, and its sort orders. The server form and the database row share one reader, so a table of
 * varied bills is written both ways and read back through it. Other tests run tables in which one
 * row is one rule, with -1 standing for no account, book or pack. Ids have 19 digits and carry
 * their creation time, which matters both for exact reading and for one of the sorts.
 */
#include "common/records/bill.h"
#include "support/json_text.h"

#include "record_env.h"

#include "common/deploy/deploy_settings.h"

#include <gtest/gtest.h>

namespace {

class BillTest : public RecordEnv { };

Category cate(qint64 id, const QString &name, int level = 1, int type = 0)
{
    Category c(type);
    c.id = id;
    c.name = name;
    c.level = level;
    // Level 2 is a subcategory and gets parent 7; other levels get -1, meaning no parent.
    c.parentId = level == 2 ? 7 : -1;
    c.sort = 3;
    c.userid = "u1";
    c.editable = 1;
    return c;
}

// A table of bills that must survive both mappings unchanged.
QList<Bill> roundTripBills()
{
    QList<Bill> out;
    // The nearly empty bill covers the optional fields that stay unset.
    Bill plain;
    plain.id = 1;
    plain.userid = "u1";
    plain.time = 10;
    out << plain;

    Bill full;
    full.id = 1734567890123123456LL; // 19 digits, beyond a double's exact range
    full.userid = "u2";
    // The largest signed 64-bit value, as the upper limit for an id.
    full.bookId = 9223372036854775807LL;
    full.type = Bill::Spend;
    // Empty text is a value of its own and must not come back as null; targetact below checks the
    // same.
    full.remark = "";
    full.money = -12.34;
    full.status = Bill::StatusSynced;
    full.cateid = 1734567890123999999LL;
    full.time = 1700000000;
    full.createtime = 1700000001;
    full.updatetime = 1700000002;
    full.assetid = 1734567890123000001LL;
    full.fromact = "Cash";
    full.targetact = "";
    full.packId = 1734567890123000002LL;
    full.platform = Bill::PlatformRepeat;
    full.userName = "Ann";
    full.bookName = "Home";
    full.images = QStringList { "k1", "http://x/y.png" };
    full.category = cate(1734567890123999999LL, "Lunch", 2);
    BillExtra e;
    e.transfee = -5; // a coupon
    e.flag = 3;
    e.tagIDs = QStringList { "t1", "t2" };
    CurrencyExtra c;
    c.srcSymbol = "USD";
    c.srcValue = 105;
    c.targetSymbol = "HKD";
    c.targetValue = 780.5;
    c.baseSymbol = "CNY";
    c.baseValue = 720;
    e.curr = c;
    IdAmounts rfds;
    rfds.set(1734567890123000003LL, 3.5);
    rfds.set(12, 0.1);
    e.rfds = rfds;
    e.refundsid = 1734567890123000004LL;
    IdAmounts bxs;
    bxs.set(1734567890123000005LL, 100);
    e.bxs = bxs;
    e.bxsid = 1734567890123000006LL;
    full.extra = e;
    out << full;

    Bill transfer;
    transfer.id = 3;
    transfer.userid = "u1";
    transfer.type = Bill::Transfer;
    // The sum is 0.30000000000000004, so the writer must print enough digits to restore the same
    // double.
    transfer.money = 0.1 + 0.2; // a double with a long shortest form
    transfer.fromid = 4;
    transfer.targetid = 5;
    transfer.fromact = "A";
    transfer.targetact = "B";
    transfer.status = Bill::StatusDeleted;
    BillExtra fee;
    fee.transfee = 5;
    transfer.extra = fee;
    transfer.images = QStringList(); // empty list is written as none
    out << transfer;

    Bill oldForms;
    oldForms.id = 4;
    oldForms.userid = "u1";
    oldForms.type = Bill::Baoxiao;
    // A large amount whose shortest text form uses an exponent.
    oldForms.money = 1e21;
    // The old single-value reimbursement and refund fields, which must survive alongside the newer
    // maps used above.
    BillExtra old;
    old.baoxiaoed = 1;
    old.baoxiaotime = 1700000000;
    old.baoxiaov = 40;
    old.refundid = 7;
    old.refundv = 12.5;
    oldForms.extra = old;
    out << oldForms;
    return out;
}

TEST_F(BillTest, ServerAndRowFormsRoundTrip)
{
    for (const Bill &b : roundTripBills()) {
        SCOPED_TRACE(b.toString().toStdString());
        // Writing to text and parsing again makes the numbers pass through their printed form,
        // which comparing the JSON objects directly would not test.
        const auto fromServer = Bill::fromJson(Json::parse(b.toJson().dump()));
        ASSERT_TRUE(fromServer);
        // Written as null, no images read back as an empty list; a link of 0
        // or -1 to a reimbursed bill reads back as 0 (both mean none).
        Bill expected = b;
        expected.images = b.images.value_or(QStringList());
        if (expected.extra && expected.extra->bxsid <= 0)
            expected.extra->bxsid = 0;
        // Comparing the text checks key order and number format as well. The id is compared
        // separately, because equality of bills looks at nothing else and would hide differences
        // in other fields.
        EXPECT_EQ(fromServer->toJson().dump(), expected.toJson().dump());
        EXPECT_EQ(fromServer->extra, expected.extra);
        EXPECT_EQ(fromServer->id, b.id);

        const auto fromRow = Bill::fromJson(Json::parse(b.toDbJson().dump()));
        ASSERT_TRUE(fromRow);
        EXPECT_EQ(fromRow->toDbJson().dump(), expected.toDbJson().dump());
        EXPECT_FALSE(fromRow->category); // rows never carry the category
        EXPECT_EQ(fromRow->extra, expected.extra);
        EXPECT_EQ(fromRow->images, expected.images);
    }
}

TEST_F(BillTest, WrittenKeysInOrderAndNullsPresent)
{
    Bill b;
    b.id = 5;
    b.userid = "u";
    // The order is part of the format, and a bill with almost nothing set must still write every
    // key listed here.
    const QStringList serverKeys = { "id", "userid", "bookid", "type", "remark", "money", "status", "cateid",
        "time", "createtime", "updatetime", "assetid", "fromid", "targetid", "category", "extra", "fromact",
        "targetact", "packid", "platform", "username", "bookname", "images" };
    QStringList got;
    const Json server = b.toJson();
    for (auto it = server.begin(); it != server.end(); ++it)
        got << QString::fromStdString(it.key());
    EXPECT_EQ(got, serverKeys);

    QStringList rowKeys = serverKeys;
    // The row form has the same keys in the same order, without category.
    rowKeys.removeAll("category");
    got.clear();
    const Json row = b.toDbJson();
    for (auto it = row.begin(); it != row.end(); ++it)
        got << QString::fromStdString(it.key());
    EXPECT_EQ(got, rowKeys);

    // In a row the missing extra is the four-letter text "null"; in the server form below it is a
    // real JSON null. Missing images are a real null in the row too.
    EXPECT_EQ(row["extra"], Json("null"));
    EXPECT_TRUE(row["images"].is_null());
    EXPECT_TRUE(b.toJson()["extra"].is_null());
    EXPECT_TRUE(b.toJson()["category"].is_null());
    // Money is written as a floating-point number even when whole, so 0 becomes 0.0.
    EXPECT_EQ(b.toJson()["money"].dump(), "0.0");
    EXPECT_EQ(b.toJson()["status"], 2);
}

TEST_F(BillTest, NineteenDigitIdsStayExactInText)
{
    // At this size neighbouring doubles are 256 apart, so ids ending in 781, 783 and 789 would run
    // together if read as doubles. The book id also arrives as text and must stay just as exact.
    const auto b = Bill::fromJson(j(R"({"id":1734567890123456789,"userid":"u","type":0,"money":1,"status":1,
        "time":0,"packid":1734567890123456781,"bookid":"1734567890123456783"})"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->id, 1734567890123456789LL);
    EXPECT_EQ(b->packId, 1734567890123456781LL);
    EXPECT_EQ(b->bookId, 1734567890123456783LL);
    EXPECT_NE(b->toDbJson().dump().find("1734567890123456789"), std::string::npos);
}

TEST_F(BillTest, TolerantAndDefaultReading)
{
    // The smallest map that reads without an error. Each case lays its own keys over it, so a
    // check sees the effect of those keys alone.
    const char *base = R"({"id":1,"userid":"u","type":0,"money":2,"status":1,"time":3})";
    struct Case {
        const char *extraKeys;
        std::function<void(const Bill &)> check;
    } cases[] = {
        { R"({})",
            [](const Bill &b) {
                EXPECT_EQ(b.bookId, -1);
                EXPECT_EQ(b.assetid, -1);
                EXPECT_EQ(b.fromid, -1);
                EXPECT_EQ(b.targetid, -1);
                EXPECT_EQ(b.packId, -1);
                EXPECT_EQ(b.platform, 0);
                EXPECT_EQ(b.createtime, 0);
                // Images that are absent stay unset, while an explicit null, tested further down,
                // gives an empty list.
                EXPECT_FALSE(b.images);
                EXPECT_FALSE(b.extra);
                EXPECT_FALSE(b.remark);
                EXPECT_FALSE(b.cateid);
            } },
        { R"({"bookid":"12","createtime":"77","updatetime":5.9})",
            [](const Bill &b) {
                EXPECT_EQ(b.bookId, 12);
                EXPECT_EQ(b.createtime, 77);
                // A fraction is cut off, not rounded: 5.9 becomes 5.
                EXPECT_EQ(b.updatetime, 5);
            } },
        { R"({"bookid":null,"packid":null,"assetid":null,"fromid":null,"targetid":null,"platform":null})",
            [](const Bill &b) {
                // An explicit null gives the same defaults as a missing key: -1 for the links and
                // 0 for the platform.
                EXPECT_EQ(b.bookId, -1);
                EXPECT_EQ(b.packId, -1);
                EXPECT_EQ(b.assetid, -1);
                EXPECT_EQ(b.fromid, -1);
                EXPECT_EQ(b.targetid, -1);
                EXPECT_EQ(b.platform, 0);
            } },
        { R"({"extra":"null"})", [](const Bill &b) { EXPECT_FALSE(b.extra); } },
        { R"({"extra":[]})", [](const Bill &b) { EXPECT_FALSE(b.extra); } },
        { R"({"extra":"{\"transfee\":2,\"flag\":1}"})",
            [](const Bill &b) {
                // The extra arrives here as JSON text, the way a row stores it; the next case
                // passes it as an object with the same result.
                ASSERT_TRUE(b.extra);
                EXPECT_EQ(b.extra->transfee, 2);
                EXPECT_TRUE(b.isNotCount());
            } },
        { R"({"extra":{"transfee":2,"flag":1}})",
            [](const Bill &b) {
                ASSERT_TRUE(b.extra);
                EXPECT_EQ(b.extra->transfee, 2);
                EXPECT_TRUE(b.isNotCount());
            } },
        { R"({"images":null})", [](const Bill &b) { EXPECT_EQ(b.images, QStringList()); } },
        { R"({"images":"[\"k1\",null]"})", [](const Bill &b) { EXPECT_EQ(b.images, QStringList { "k1" }); } },
        { R"({"category":{"name":"x","type":0}})", [](const Bill &b) { EXPECT_FALSE(b.category); } },
        { R"({"category":{}})", [](const Bill &b) { EXPECT_FALSE(b.category); } },
        { R"({"category":{"id":4,"name":"x","type":0},"cateid":4})",
            [](const Bill &b) {
                // The category is accepted because it has an id. The two cases before this one
                // lack it and leave the bill without a category, with no error.
                ASSERT_TRUE(b.category);
                EXPECT_EQ(b.category->name, "x");
                EXPECT_EQ(b.cateid, 4);
            } },
        { R"({"platform":121})", [](const Bill &b) { EXPECT_EQ(b.platform, 121); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.extraKeys);
        Json map = j(base);
        // Keys of the case replace those of the base map with the same name.
        map.update(j(c.extraKeys));
        const auto b = Bill::fromJson(map);
        ASSERT_TRUE(b);
        c.check(*b);
    }
    // A JSON null is no bill, which is reported by an empty result, not by an exception.
    EXPECT_FALSE(Bill::fromJson(Json(nullptr)));
}

TEST_F(BillTest, MissingRequiredKeysAreNamed)
{
    // The exception is caught by hand because its list of keys is checked too: one error names all
    // the missing keys, not just the first.
    try {
        Bill::fromJson(j(R"({"id":1,"type":0,"time":3})"));
        FAIL() << "no error";
    } catch (const MissingKeysError &e) {
        EXPECT_EQ(e.keys(), (QStringList { "userid", "money", "status" }));
    }
}

TEST_F(BillTest, ValuesOfTheWrongKindFail)
{
    const char *base = R"({"id":1,"userid":"u","type":0,"money":2,"status":1,"time":3})";
    // Marks where tolerance ends. Text is accepted for bookid only if it is a number, and not at
    // all for id, money, cateid or assetid. A fraction fails for time and bookid, although
    // updatetime accepts 5.9.
    const char *bad[] = {
        R"({"id":"1"})",
        R"({"id":null})",
        R"({"money":"2"})",
        R"({"userid":5})",
        R"({"time":1.5})",
        R"({"bookid":"abc"})",
        R"({"bookid":1.5})",
        R"({"cateid":"4"})",
        R"({"assetid":"4"})",
        R"({"packid":true})",
        R"({"platform":"x"})",
        R"({"remark":5})",
        R"({"fromact":[]})",
        R"({"username":1})",
        R"({"category":"x"})",
        R"({"extra":"oops"})",
        R"({"extra":[1]})",
        R"({"images":"oops"})",
        R"({"images":[1]})",
        R"({"extra":{"rfds":{"1":"x"}}})",
    };
    for (const char *keys : bad) {
        // Each case starts from a fresh valid map, so a failure can only come from the one bad
        // value in it.
        Json map = j(base);
        map.update(j(keys));
        EXPECT_THROW(Bill::fromJson(map), JsonFormatError) << keys;
    }
}

TEST_F(BillTest, NewInstanceIsPendingAndStampedNow)
{
    const Bill b
        = Bill::newInstance("u9", Bill::Income, QString("note"), 1700000000, 8.5, QStringList { "k" });
    // The id starts with a time in milliseconds, 1734567890123, and both stamps below are the same
    // moment in seconds. The bill's own time is the caller's 1700000000 and is independent of
    // them.
    EXPECT_EQ(b.id, 1734567890123123456LL);
    EXPECT_EQ(b.status, Bill::StatusChanged);
    EXPECT_EQ(b.createtime, 1734567890);
    EXPECT_EQ(b.updatetime, 1734567890);
    EXPECT_EQ(b.bookId, -1);
    EXPECT_EQ(b.assetid, -1);
    EXPECT_FALSE(b.extra);
    EXPECT_FALSE(b.cateid);
    EXPECT_EQ(b.images, QStringList { "k" });
}

TEST_F(BillTest, EqualityAndHashFollowTheId)
{
    Bill a, b;
    a.id = b.id = 42;
    // Two versions of one bill with different amounts still compare equal, so equality cannot be
    // used to detect a change. The hashes must match as well, or hashed containers would treat
    // them as two bills.
    a.money = 1;
    b.money = 2;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.id = 43;
    EXPECT_NE(a, b);
}

TEST_F(BillTest, Titles)
{
    const Category lunch2 = cate(1, "Lunch", 2);
    const Category lunch1 = cate(1, "Lunch", 1);
    Category unnamed = cate(1, "x");
    // A category without a name cannot give a title, so the name of the type is used instead.
    unnamed.name.reset();
    struct Case {
        int type;
        std::optional<Category> category;
        // The count is shown only above 1: 3 gives "(3)", while 1 and the default -1 add nothing.
        int packCount;
        // The parent's name goes in front only for a level 2 category and only if it is not empty:
        // "Food-Lunch" against plain "Lunch".
        QString parent;
        // When false, the category is ignored even if given, and the title falls back to the type,
        // "Expense".
        bool withCategory;
        // Types 5 and 20 put their own word before the category, type 21 ignores the category, and
        // the unlisted type 8 uses it if there is one and says "Other" if not.
        QString expected;
    } cases[] = {
        { 0, lunch2, -1, "Food", true, "Food-Lunch" },
        { 0, lunch1, -1, "Food", true, "Lunch" },
        { 0, lunch2, -1, "", true, "Lunch" },
        { 0, lunch2, -1, "Food", false, "Expense" },
        { 0, unnamed, -1, "Food", true, "Expense" },
        { 1, std::nullopt, -1, "", true, "Income" },
        { 5, lunch2, -1, "Food", true, "Reimb.-Food-Lunch" },
        { 5, std::nullopt, -1, "", true, "Reimb." },
        { 20, lunch2, -1, "Food", true, "Refund-Food-Lunch" },
        { 20, std::nullopt, -1, "", true, "Refund" },
        { 21, lunch2, -1, "Food", true, "Reimb. record" },
        { 21, std::nullopt, -1, "", true, "Reimb. record" },
        { 22, std::nullopt, -1, "", true, "Reimb. record" },
        { 22, std::nullopt, 1, "", true, "Reimb. record" },
        { 22, std::nullopt, 3, "", true, "Reimb. record(3)" },
        { 2, lunch2, -1, "Food", true, "Transfer" },
        { 3, std::nullopt, -1, "", true, "Repayment" },
        { 4, std::nullopt, -1, "", true, "Debt - Receive Payment" },
        { 6, std::nullopt, -1, "", true, "Debt - Borrow" },
        { 7, std::nullopt, -1, "", true, "Debt - Lend" },
        { 9, std::nullopt, -1, "", true, "Debt - Repayment" },
        { 10, lunch2, -1, "", true, "Debt - Interest Expense" },
        { 11, std::nullopt, -1, "", true, "Debt - Interest Income" },
        { -1, std::nullopt, -1, "", true, "All" },
        { 8, std::nullopt, -1, "", true, "Other" },
        { 8, lunch1, -1, "", true, "Lunch" },
        { 30, std::nullopt, -1, "", true, "Other" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Bill::getBillTitle(c.type, c.category, c.packCount, c.parent, c.withCategory), c.expected)
            << c.type << " " << c.expected.toStdString();

    Bill pack;
    pack.type = Bill::BaoxiaoPack;
    // The count comes from the bills added to the pack, so an empty pack has the plain title and
    // three records change it to "(3)".
    EXPECT_EQ(pack.getTitle(), "Reimb. record");
    for (int i = 0; i < 3; ++i) {
        Bill r;
        r.type = Bill::BaoxiaoRecord;
        pack.addPackBill(r);
    }
    EXPECT_EQ(pack.getTitle(), "Reimb. record(3)");
}

TEST_F(BillTest, AccountNamesToShow)
{
    struct Case {
        int type;
        // An id of -1 hides the matching name even when that name is filled in, so old names left
        // on a bill do not show up.
        qint64 assetid, fromid, targetid;
        // An empty name counts as none: the type 3 row has fromid 1 but shows only "B".
        std::optional<QString> fromact, targetact;
        // The description joins both names with "->" and is just the one name if the other is
        // missing. Type 9 is special: without a fromid no target is shown, and targetact "T" steps
        // in as the source when fromact is empty.
        std::optional<QString> from, target, desc;
    } cases[] = {
        { 2, -1, 1, 2, "A", "B", "A", "B", "A->B" },
        { 2, -1, -1, 2, "A", "B", std::nullopt, "B", "B" },
        { 2, -1, 1, -1, "A", "B", "A", std::nullopt, "A" },
        { 2, -1, -1, -1, "A", "B", std::nullopt, std::nullopt, std::nullopt },
        { 3, -1, 1, 2, "", "B", std::nullopt, "B", "B" },
        { 9, 5, -1, -1, "", "T", "T", std::nullopt, "T" },
        { 9, 5, -1, -1, "F", "T", "F", std::nullopt, "F" },
        { 9, 5, 6, -1, "F", "T", "F", "T", "F->T" },
        { 7, -1, -1, -1, "F", "T", std::nullopt, std::nullopt, std::nullopt },
        { 4, 5, -1, 6, "D", "O", "D", "O", "D->O" },
        { 6, -1, -1, 6, "D", "O", std::nullopt, "O", "O" },
        { 0, 5, -1, -1, "Cash", "X", "Cash", std::nullopt, "Cash" },
        { 0, -1, -1, -1, "Cash", "X", std::nullopt, std::nullopt, std::nullopt },
        { 10, 5, 6, -1, "Cash", "X", "Cash", std::nullopt, "Cash" },
    };
    for (const auto &c : cases) {
        Bill b;
        b.type = c.type;
        b.assetid = c.assetid;
        b.fromid = c.fromid;
        b.targetid = c.targetid;
        b.fromact = c.fromact;
        b.targetact = c.targetact;
        SCOPED_TRACE(b.toString().toStdString());
        EXPECT_EQ(b.getDisplayFromAct(), c.from);
        EXPECT_EQ(b.getDisplayTargetAct(), c.target);
        EXPECT_EQ(b.getDescInfo(), c.desc);
    }
}

TEST_F(BillTest, ImageAddresses)
{
    DeploySettings::overrideForTest("bill_image_host", "https://img.test/");
    struct Case {
        std::optional<QString> key;
        // The size picks the suffix after the "!", and keys ending in _hg use their own set. The
        // match is on the ending, so "hg_abc" gets the ordinary one.
        BillImageSize size;
        // A full http address is returned untouched for any host, and an empty or missing key
        // gives no address.
        std::optional<QString> url;
    } cases[] = {
        { "abc_hg", BillImageSize::small, "https://img.test/abc_hg!hugesm240" },
        { "abc_hg", BillImageSize::medium, "https://img.test/abc_hg!hugemd640" },
        { "abc_hg", BillImageSize::large, "https://img.test/abc_hg!huge" },
        { "abc", BillImageSize::small, "https://img.test/abc!webpsmall240" },
        { "abc", BillImageSize::medium, "https://img.test/abc!webpmd640" },
        { "abc", BillImageSize::large, "https://img.test/abc!webporigin" },
        { "hg_abc", BillImageSize::large, "https://img.test/hg_abc!webporigin" },
        { "http://x/y.png", BillImageSize::small, "http://x/y.png" },
        { "", BillImageSize::small, std::nullopt },
        { std::nullopt, BillImageSize::large, std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Bill::getImageUrl(c.key, c.size), c.url) << c.key.value_or("(none)").toStdString();
    EXPECT_EQ(Bill::parseMediumImage(QString("k")), "https://img.test/k!webpmd640");
    EXPECT_EQ(toString(BillImageSize::medium), "BillImageSize.medium");
    // The host override is static state that outlives this test's bill values, so it is cleared
    // once the checks are done.
    DeploySettings::resetForTest();
}

TEST_F(BillTest, CategoryFieldsClearedForTypesWithoutCategory)
{
    for (int type : { 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 20, 21 }) {
        Bill b;
        b.type = type;
        b.cateid = 4;
        b.category = cate(4, "x");
        b.parentCategory = cate(7, "p");
        b.catename = "x";
        b.clearCategoryIfNotNeeded();
        // Five of the tested types keep their category. For the others the id, the category, its
        // parent and its name must go together, or a stale name could still be shown.
        const bool keeps = type == 0 || type == 1 || type == 5 || type == 20 || type == 21;
        EXPECT_EQ(b.cateid.has_value(), keeps) << type;
        EXPECT_EQ(b.category.has_value(), keeps) << type;
        EXPECT_EQ(b.parentCategory.has_value(), keeps) << type;
        EXPECT_EQ(b.catename.has_value(), keeps) << type;
        EXPECT_EQ(b.needCategory(), keeps) << type;
        // Type 1 has a category but not a spending one; it is the only difference between the two
        // questions.
        EXPECT_EQ(b.needSpendCategory(), keeps && type != 1) << type;
        EXPECT_EQ(b.canCopy(), type <= 3 || type == 5) << type;
        EXPECT_EQ(b.isAllSpend(), type == 0 || type == 10) << type;
        EXPECT_EQ(b.isAllIncome(), type == 1 || type == 11) << type;
    }
}

TEST_F(BillTest, DebtAccountRoles)
{
    struct Case {
        int type;
        // A current or about value of -1 marks types without debt roles, where the setters must
        // change nothing.
        qint64 current, about; // the values the getters read after the setters wrote 100 and 200
        // Which field holds which role depends on the type. For 4 and 6 the current account is in
        // assetid and the other in targetid; 7 and 9 put the other in fromid. Types 10 and 11 swap
        // this: current is in fromid and the other in assetid.
        qint64 assetid, fromid, targetid;
    } cases[] = {
        { 4, 100, 200, 100, -1, 200 },
        { 6, 100, 200, 100, -1, 200 },
        { 7, 100, 200, 100, 200, -1 },
        { 9, 100, 200, 100, 200, -1 },
        { 10, 100, 200, 200, 100, -1 },
        { 11, 100, 200, 200, 100, -1 },
        { 0, -1, -1, -1, -1, -1 },
        { 2, -1, -1, -1, -1, -1 },
    };
    for (const auto &c : cases) {
        Bill b;
        b.type = c.type;
        b.setDebtCurrentAsset(AccountRef { 100, "debt", std::nullopt });
        b.setDebtAboutAsset(AccountRef { 200, "other", std::nullopt });
        EXPECT_EQ(b.getDebtCurrentAssetId(), c.current) << c.type;
        EXPECT_EQ(b.getDebtAboutAssetId(), c.about) << c.type;
        EXPECT_EQ(b.assetid, c.assetid) << c.type;
        EXPECT_EQ(b.fromid, c.fromid) << c.type;
        EXPECT_EQ(b.targetid, c.targetid) << c.type;
        EXPECT_FALSE(b.fromact) << "names are not touched";
        // Passing no account resets the field that holds the role to -1. Types without the roles
        // are skipped, as they read -1 in any case.
        b.setDebtCurrentAsset(std::nullopt);
        if (c.current != -1) {
            EXPECT_EQ(b.getDebtCurrentAssetId(), -1) << c.type;
        }
    }
}

TEST_F(BillTest, SetAssetAndTransfer)
{
    Bill b;
    b.setAsset(AccountRef { 5, "Cash", std::nullopt });
    EXPECT_EQ(b.assetid, 5);
    EXPECT_EQ(b.fromact, "Cash");
    // Removing the account clears the id and the name together, unlike the debt setters, which
    // leave names alone.
    b.setAsset(std::nullopt);
    EXPECT_EQ(b.assetid, -1);
    EXPECT_FALSE(b.fromact);
    // Both ends are written in one call, each as an id with its name.
    b.setTransfer(AccountRef { 1, "A", std::nullopt }, AccountRef { 2, "B", "USD" });
    EXPECT_EQ(b.fromid, 1);
    EXPECT_EQ(b.fromact, "A");
    EXPECT_EQ(b.targetid, 2);
    EXPECT_EQ(b.targetact, "B");
}

TEST_F(BillTest, OtherUserBill)
{
    Bill mine, theirs;
    mine.userid = "u1";
    theirs.userid = "u2";
    // A null pointer is a legal argument and means the bill is not someone else's.
    EXPECT_FALSE(Bill::isOtherUserBill(nullptr));
    EXPECT_FALSE(Bill::isOtherUserBill(&mine));
    EXPECT_TRUE(Bill::isOtherUserBill(&theirs));
    // With nobody logged in there is no owner to compare with, so even the bill of u2 is not
    // reported as another user's.
    setLoginUser(QString());
    EXPECT_FALSE(Bill::isOtherUserBill(&theirs));
}

// Builds a bill with just the fields the sorts look at; pack -1 means it belongs to no pack.
Bill timed(qint64 id, qint64 time, qint64 pack = -1, double money = 0)
{
    Bill b;
    b.id = id;
    b.time = time;
    b.packId = pack;
    b.money = money;
    return b;
}

QList<qint64> ids(const QList<Bill> &bills)
{
    QList<qint64> out;
    for (const Bill &b : bills)
        out << b.id;
    return out;
}

TEST_F(BillTest, SortByTimeThenPackThenId)
{
    QList<Bill> bills = { timed(1, 10, 5), timed(3, 10, 5), timed(2, 20), timed(4, 10, 6), timed(5, 5) };
    Bill::sortByTime(bills);
    // Newest first: 2 at time 20, then the three at time 10, then 5. Among those three the higher
    // pack leads, so 4 comes first, and within pack 5 the higher id, 3, goes before 1.
    EXPECT_EQ(ids(bills), (QList<qint64> { 2, 4, 3, 1, 5 }));
    Bill::sortByTime(bills, false);
    // Ascending order reverses the tie-breaks too, giving the exact mirror of the list above.
    EXPECT_EQ(ids(bills), (QList<qint64> { 5, 1, 3, 4, 2 }));
}

TEST_F(BillTest, SortByMoneyUsesBaseAmount)
{
    // Money is only 10, but the base value set below is 72, which must put this bill ahead of
    // those with 50.
    Bill foreign = timed(1, 1, -1, 10);
    BillExtra e;
    CurrencyExtra c;
    c.srcSymbol = "USD";
    c.srcValue = 10;
    c.baseSymbol = "CNY";
    c.baseValue = 72;
    e.curr = c;
    foreign.extra = e;
    QList<Bill> bills = { timed(2, 1, -1, 50), foreign, timed(3, 9, -1, 50), timed(4, 1, -1, -100) };
    Bill::sortByMoney(bills);
    // The two bills of 50 are ordered by time, newest first, so 3 precedes 2. The sign counts, so
    // -100 comes last although its size is the largest.
    EXPECT_EQ(ids(bills), (QList<qint64> { 1, 3, 2, 4 }));
}

// Builds a reimbursement record linked through its extra to the bill it pays back; the time is the
// record's own.
Bill record(qint64 id, qint64 source, qint64 time)
{
    Bill b = timed(id, time);
    b.type = Bill::BaoxiaoRecord;
    BillExtra e;
    e.bxsid = source;
    b.extra = e;
    return b;
}

TEST_F(BillTest, SortBySourceBillCreationTime)
{
    // Source ids are creation milliseconds followed by six random digits.
    QList<Bill> bills = { record(1, 1700000000000199999LL, 50), record(2, 1700000000001100000LL, 10),
        record(3, 1700000000000100000LL, 90) };
    Bill::sortBySourceBillTimeDesc(bills);
    // 1 and 3 share their first 13 digits, so they compare equal and keep their order.
    EXPECT_EQ(ids(bills), (QList<qint64> { 2, 1, 3 }));

    // The ids differ only in their last six digits, which are random and must not affect the
    // order; nor may the later time of 6.
    QList<Bill> same = { record(5, 1700000000000100001LL, 1), record(6, 1700000000000999999LL, 2) };
    Bill::sortBySourceBillTimeDesc(same);
    EXPECT_EQ(ids(same), (QList<qint64> { 5, 6 }));

    // Links of -1 and 0 and a bill without any extra all count as having no source. These fall
    // back to their own time, newest first: 3, 2, 1.
    QList<Bill> unlinked = { record(7, -1, 1), record(8, 0, 2), timed(9, 3) };
    Bill::sortBySourceBillTimeDesc(unlinked);
    EXPECT_EQ(ids(unlinked), (QList<qint64> { 9, 8, 7 }));
}

TEST_F(BillTest, UnwiredServiceIsReported)
{
    // Titles depend on a service that must be registered first. After the reset even the simplest
    // title throws, so a forgotten setup shows up at once and not as an empty text.
    RecordServices::reset();
    EXPECT_THROW(Bill::getBillTitle(0), std::logic_error);
}

} // namespace

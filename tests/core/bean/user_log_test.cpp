/*
 * Checks the log lines UserLog builds: their time, user, id, JSON form and message text. An id is
 * the current time in milliseconds plus a random part below 10000, moved to a free value when it
 * was already given out. The fixture's clock and draw replace time and chance, so a test can
 * provoke a collision or predict an id exactly.
 */
#include "bean/user_log.h"

#include "record_env.h"

#include "common/time/local_date.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

class UserLogTest : public RecordEnv {
protected:
    void SetUp() override
    {
        RecordEnv::SetUp();
        // Issued ids are remembered across calls; those left from an earlier test could shift the
        // ids expected here.
        UserLog::resetIssuedIdsForTest();
        // The lambda reads draw at call time, so a test can change the random part between two
        // lines.
        RecordServices::instance().random = [this](quint32 bound) {
            EXPECT_EQ(bound, 10000u);
            return draw;
        };
    }
    quint32 draw = 42;
};

TEST_F(UserLogTest, NewLineCarriesTimeUserAndId)
{
    const UserLog l = UserLog::newLog("Tag", "msg");
    EXPECT_EQ(l.time, clock->nowMs());
    EXPECT_EQ(l.logid, clock->nowMs() + 42);
    EXPECT_EQ(l.userid, "u1");
    EXPECT_EQ(l.tag, "Tag");
    // With an empty login id the line carries no user at all.
    setLoginUser(QString());
    EXPECT_FALSE(UserLog::newLog("Tag", "msg").userid);
}

TEST_F(UserLogTest, IdsNeverCollide)
{
    // Same millisecond and the same random part: the specified form would
    // give one id twice and the second line would replace the first.
    QSet<qint64> ids;
    // Clock and draw stand still, so each pass starts from the same candidate id.
    for (int i = 0; i < 5; ++i)
        ids.insert(UserLog::newLog("T", "m").logid);
    EXPECT_EQ(ids.size(), 5);
    EXPECT_TRUE(ids.contains(clock->nowMs() + 42));

    // 43 ms later a random part of 0 lands on an id given above.
    draw = 0;
    // The new time plus 0 equals the old time plus 43, one above the first id, which was the old
    // time plus 42.
    clock->advanceMs(43);
    ASSERT_TRUE(ids.contains(clock->nowMs()));
    const UserLog l = UserLog::newLog("T", "m");
    EXPECT_FALSE(ids.contains(l.logid));
    EXPECT_GE(l.logid, clock->nowMs());

    // Where nothing collides the id keeps the plain form.
    clock->advanceMs(100000);
    // 9999 is the largest part a bound of 10000 allows.
    draw = 9999;
    EXPECT_EQ(UserLog::newLog("T", "m").logid, clock->nowMs() + 9999);
}

TEST_F(UserLogTest, RoundTripAndRequiredKeys)
{
    const UserLog l = UserLog::newLog("BillDelete", "id=bil1");
    const UserLog back = UserLog::fromJson(Json::parse(l.toJson().dump()));
    EXPECT_EQ(back.toJson(), l.toJson());
    // logid has to be the first key; the nine characters are the brace, the quoted name and the
    // colon.
    EXPECT_EQ(l.toJson().dump().substr(0, 9), R"({"logid":)");
    try {
        UserLog::fromJson(Json::parse(R"({"userid":"u","tag":"x"})"));
        FAIL();
    } catch (const MissingKeysError &e) {
        // One error names the three missing keys together, instead of stopping at the first.
        EXPECT_EQ(e.keys(), (QStringList { "logid", "time", "message" }));
    }
}

TEST_F(UserLogTest, Messages)
{
    Bill bill;
    bill.id = 1734567890123456789LL;
    bill.type = 0;
    bill.money = 12.5;
    bill.assetid = 3;
    bill.time = 1700000000;
    const qint64 start = localSeconds(2024, 3, 1), end = localSeconds(2024, 3, 31, 23, 59, 59);
    struct Case {
        UserLog log;
        const char *tag;
        QString message;
    } cases[] = {
        { UserLog::newClearBookLog("Home;1", 25, start, end), "ClearBook",
            "book=Home;1;id=bkk25;start=2024-03-01 00:00:00;end=2024-03-31 23:59:59" },
        { UserLog::newModifyBillLog(bill, Json { { "money", 12.5 }, { "remark", "x" } }), "BillModify",
            "id=bil1734567890123456789;fields={\"money\":12.5,\"remark\":\"x\"}" },
        { UserLog::newDeleteBillLog(bill), "BillDelete",
            "id=bil1734567890123456789;type=0;money=12.5;assetid=3;fromid=-1;targetid=-1;time=1700000000;"
            "cateid=null" },
        { UserLog::newBatchDeleteBillLog({ 1, 2, 3 }), "BatchDeleteBill", "count=3;billIds=1,2,3" },
        { UserLog::newBatchModifyBillLog({ 4, 5 }, Json { { "bookid", 2 } }), "BatchModifyBill",
            "count=2;fields={\"bookid\":2};billIds=4,5" },
        { UserLog::newDeleteAssetLog("Cash", 7, 100), "AssetDelete", "name=Cash;id=ass7;money=100.0" },
        { UserLog::newAssetDiffLog("Cash", 7, true, 100.0, 80.5), "AssetDiff",
            "name=Cash;id=ass7;oldValue=100.0;newValue=80.5;generateDiffBill=true;diff=-19.5" },
        { UserLog::newAssetDiffLog("Cash", 7, false, 0.1, 0.3), "AssetDiff",
            "name=Cash;id=ass7;oldValue=0.1;newValue=0.3;generateDiffBill=false;diff=0.2" },
        { UserLog::newClearBudgetLog("Home", "2024-03"), "ClearBudget", "book=Home,date=2024-03" },
        { UserLog::newImageUploadError("timeout"), "ImageUploadError", "location=cn;error=timeout" },
        { UserLog::newSwitchLocation(std::nullopt), "SwitchLocation", "old=cn;new=Empty" },
        { UserLog::newSwitchLocation(QString("os")), "SwitchLocation", "old=cn;new=os" },
        { UserLog::newAvatarLog("a1", "a2"), "ChangeAvatar", "old=a1\r\na2" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.log.tag, c.tag);
        EXPECT_EQ(c.log.message, c.message) << c.tag;
    }
}

} // namespace

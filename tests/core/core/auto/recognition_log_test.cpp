/*
 * Checks how stored recognition log rows are listed and shown. The listing test writes rows to the
 * database and reads them back through AutoRecordService::loadLogs, while the card test hands JSON
 * rows straight to OcrAutoBillLogReader::combine and needs no database. Both paths leave out a row
 * that lacks a usable required field instead of failing. The last test covers bill ids that lead
 * to no bill.
 */
#include "core/auto/auto_record_service.h"
#include "core/auto/ocr_auto_bill_log.h"
#include "support/presenter_fixture.h"

#include <gtest/gtest.h>

namespace {
Json logRow(const QString &id, const QString &user, qint64 createTime)
{
    return Json { { "id", toStd(id) }, { "userId", toStd(user) }, { "bookId", 1 }, { "billId", 0 },
        { "createTime", createTime }, { "matchingMode", "local" } };
}

class RecognitionLogTest : public PresenterFixture { };
} // namespace

// The newest 200 of the signed-in user's logs; a row without its required
// fields costs only itself.
TEST_F(RecognitionLogTest, ListSkipsAMalformedRow)
{
    for (int i = 0; i < 205; ++i)
        putRow(QStringLiteral("ocr_auto_bill_log4"), logRow(QStringLiteral("l%1").arg(i), uid, 1000 + i));
    // Newest by far, so a query without the user filter would put this row at the front.
    putRow(QStringLiteral("ocr_auto_bill_log4"), logRow(QStringLiteral("other"), QStringLiteral("x"), 99999));
    // Written by a careless native side: a time that is not a number.
    awaitTask(DBProvider::db().run<void>([](SqlConnection &c) {
        c.execute(QStringLiteral("UPDATE ocr_auto_bill_log4 SET createTime = 'soon' WHERE id = 'l203'"));
    }));
    const std::vector<CombinedAutoBillLog> list = awaitTask(AutoRecordService::loadLogs());
    // The limit of 200 applies before the bad row is dropped: l204 down to l5 is 200 rows, and
    // losing l203 leaves 199. Dropping it first would have pulled in l4.
    ASSERT_EQ(list.size(), 199u);
    EXPECT_EQ(list.front().log.id, QStringLiteral("l204"));
    EXPECT_EQ(list[1].log.id, QStringLiteral("l202"));
    EXPECT_EQ(list.back().log.id, QStringLiteral("l5"));
    for (const auto &e : list)
        EXPECT_EQ(e.log.userId, uid);
}

namespace {
struct CardCase {
    const char *name;
    Json extra;
    const char *badge;
    std::optional<QString> amountLine;
    std::optional<QString> errorLine;
};
} // namespace

TEST(RecognitionLogCardTest, BadgesAndLines)
{
    // In the case with an error and no billId the error line starts with "失败："; where a bill
    // exists the error stands alone. A local row's badge depends on whether the error text
    // mentions 超时.
    const CardCase cases[] = {
        { "AI with an error", Json { { "matchingMode", "ai" }, { "errorMessage", "超时" }, { "billId", 3 } },
            "AI", std::nullopt, QStringLiteral("超时") },
        { "local, timed out", Json { { "errorMessage", "AI 请求超时" } }, "AI超时", std::nullopt,
            QStringLiteral("失败：AI 请求超时") },
        { "local, fell back", Json { { "errorMessage", "quota" }, { "billId", 8 } }, "AI降级", std::nullopt,
            QStringLiteral("quota") },
        { "plain local", Json { { "finalAmount", 12.3 } }, "", QStringLiteral("¥12.30 "), std::nullopt },
        { "category only", Json { { "finalCategoryName", "餐饮" } }, "", QStringLiteral("¥ 餐饮"),
            std::nullopt },
    };
    for (const CardCase &c : cases) {
        SCOPED_TRACE(c.name);
        Json row { { "id", "a" }, { "userId", "u" }, { "bookId", 1 }, { "createTime", 1 },
            { "matchingMode", "local" } };
        // An extra key replaces the base value, which is how the first case turns local into ai.
        for (auto it = c.extra.begin(); it != c.extra.end(); ++it)
            row[it.key()] = it.value();
        const auto list = OcrAutoBillLogReader::combine({ row });
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].badge(), QString::fromUtf8(c.badge));
        EXPECT_EQ(list[0].amountLine(), c.amountLine);
        EXPECT_EQ(list[0].errorLine(), c.errorLine);
    }
    EXPECT_TRUE(OcrAutoBillLogReader::combine({ Json { { "id", "a" }, { "userId", "u" } } }).empty());
}

TEST_F(RecognitionLogTest, ViewBillWithoutABillReadsNothing)
{
    EXPECT_FALSE(awaitTask(AutoRecordService::findBill(0)));
    EXPECT_FALSE(awaitTask(AutoRecordService::findBill(-1)));
    EXPECT_FALSE(awaitTask(AutoRecordService::findBill(424242))) << "deleted since";
}

#include "common/records/bill.h"
#include "common/records/record_services.h"

#include <gtest/gtest.h>

// The server links the records without a session: they must still work out
// amounts in the default currency and treat no bill as another user's.
TEST(RecordServicesWithoutASession, TheRecordsFallBackToTheDefaultCurrencyAndNoUser)
{
    EXPECT_EQ(recordBaseCurrency(), QStringLiteral("CNY"));
    EXPECT_EQ(recordLoginUserId(), QString());

    Bill bill;
    bill.userid = QStringLiteral("someone");
    bill.money = 12.5;
    EXPECT_EQ(bill.getMoneyInBase(), 12.5);
    EXPECT_FALSE(Bill::isOtherUserBill(&bill));
}

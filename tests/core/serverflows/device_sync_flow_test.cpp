// Bills travelling through dovane-server itself: two devices of one user,
// and two users sharing a book, each device with its own files, synchronised
// by the client's own syncer.
#include "core/bill/bill_delete_operation.h"
#include "server_flow_fixture.h"

namespace {

class DeviceSyncFlowTest : public ServerFlowFixture {
protected:
    // The remarks and amounts of the current device's standing bills.
    std::map<QString, double> amountsHere(std::optional<qint64> book = std::nullopt)
    {
        std::map<QString, double> out;
        for (const auto &[remark, b] : billsHere(book))
            out[remark] = b.money;
        return out;
    }
};

TEST_F(DeviceSyncFlowTest, TwoDevicesOfOneUserExchangeNewEditedAndDeletedBills)
{
    const QString address = QStringLiteral("amy@example.com");
    Device &laptop = device(QStringLiteral("laptop"));
    Device &desktop = device(QStringLiteral("desktop"));
    use(laptop);
    ASSERT_TRUE(registerHere(address, QStringLiteral("pass word"), QStringLiteral("Amy")));
    saveBill(-1, 10, QStringLiteral("lunch"));
    saveBill(-1, 20, QStringLiteral("bus"));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);

    use(desktop);
    ASSERT_TRUE(signInHere(address, QStringLiteral("pass word")));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    const std::map<QString, double> first { { "lunch", 10 }, { "bus", 20 } };
    EXPECT_EQ(amountsHere(), first);

    // The desktop edits one, deletes the other and adds a third.
    std::map<QString, Bill> here = billsHere();
    here["lunch"].money = 15;
    storeEdit(here["lunch"]);
    ASSERT_TRUE(awaitTask(BillDeleteOperation::deleteBill(here["bus"])).ok());
    saveBill(-1, 7.5, QStringLiteral("coffee"));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);

    use(laptop);
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    const std::map<QString, double> second { { "lunch", 15 }, { "coffee", 7.5 } };
    EXPECT_EQ(amountsHere(), second);

    // And back: the laptop's edit reaches the desktop.
    here = billsHere();
    here["coffee"].money = 8;
    storeEdit(here["coffee"]);
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    use(desktop);
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    const std::map<QString, double> third { { "lunch", 15 }, { "coffee", 8 } };
    EXPECT_EQ(amountsHere(), third);
    for (const auto &[remark, b] : billsHere())
        EXPECT_EQ(b.status, Bill::StatusSynced) << remark.toStdString();
}

TEST_F(DeviceSyncFlowTest, TwoMembersOfASharedBookSeeEachOthersBillsAndNothingElse)
{
    Device &amyPhone = device(QStringLiteral("amy"));
    Device &bobPhone = device(QStringLiteral("bob"));
    use(bobPhone);
    ASSERT_TRUE(
        registerHere(QStringLiteral("bob@example.com"), QStringLiteral("bob pass"), QStringLiteral("Bob")));
    saveBill(-1, 99, QStringLiteral("bob's own"));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);

    use(amyPhone);
    ASSERT_TRUE(
        registerHere(QStringLiteral("amy@example.com"), QStringLiteral("amy pass"), QStringLiteral("Amy")));
    const Book home = createBook(QStringLiteral("Home"));
    ASSERT_GT(home.bookId, 0);
    saveBill(home.bookId, 12, QStringLiteral("amy: groceries"));
    saveBill(-1, 5, QStringLiteral("amy's own"));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);

    const Book joined = invite(home, bobPhone); // now on Bob's phone
    EXPECT_EQ(joined.bookId, home.bookId);
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    EXPECT_EQ(amountsHere(home.bookId), (std::map<QString, double> { { "amy: groceries", 12 } }));
    saveBill(home.bookId, 30, QStringLiteral("bob: taxi"));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    const QString bobId = userHere();

    // Amy sees Bob's bill as his, and edits her own (the app leaves others'
    // bills to their owners).
    use(amyPhone);
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    std::map<QString, Bill> amys = billsHere(home.bookId);
    EXPECT_EQ(amountsHere(home.bookId),
        (std::map<QString, double> { { "amy: groceries", 12 }, { "bob: taxi", 30 } }));
    ASSERT_TRUE(amys.count("bob: taxi"));
    EXPECT_EQ(amys.at("bob: taxi").userid, bobId);
    amys["amy: groceries"].money = 13;
    storeEdit(amys["amy: groceries"]);
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    const std::map<QString, double> shared { { "amy: groceries", 13 }, { "bob: taxi", 30 } };
    EXPECT_EQ(amountsHere(home.bookId), shared);
    // Each one's default book stays their own.
    EXPECT_EQ(amountsHere(-1), (std::map<QString, double> { { "amy's own", 5 } }));

    use(bobPhone);
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    EXPECT_EQ(amountsHere(home.bookId), shared);
    EXPECT_EQ(amountsHere(-1), (std::map<QString, double> { { "bob's own", 99 } }));
}

} // namespace

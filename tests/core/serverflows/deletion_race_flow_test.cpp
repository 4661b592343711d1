// A deletion made offline on one device, and a later edit of the same bill on
// another device of the user, through dovane-server and the client's own
// syncer: the deletion, pushed without a pull, must not remove the edit.
#include "server_flow_fixture.h"

namespace {

class DeletionRaceFlowTest : public ServerFlowFixture {
protected:
    // Marks `b` deleted on the current device and leaves it pending, as a
    // deletion made while the device could not reach the server.
    void deleteOffline(const Bill &b)
    {
        Json row = b.toDbJson();
        row["status"] = Bill::StatusDeleted;
        row["updatetime"] = Bill::editTimeAfter(b.updatetime);
        awaitTask(DBProvider::db().run<void>(
            [row](SqlConnection &c) { c.insert(QStringLiteral("user_bill"), row, true); }));
    }
};

TEST_F(DeletionRaceFlowTest, ADeletionPushedWithoutAPullKeepsTheLaterEditOfAnotherDevice)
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

    use(laptop);
    std::map<QString, Bill> here = billsHere();
    deleteOffline(here.at(QStringLiteral("lunch")));
    deleteOffline(here.at(QStringLiteral("bus")));

    // The desktop edits lunch after that (twice: its time is later than the
    // laptop's deletion even within one second) and synchronises.
    use(desktop);
    here = billsHere();
    Bill lunch = here.at(QStringLiteral("lunch"));
    lunch.money = 12;
    storeEdit(lunch);
    lunch.money = 15;
    storeEdit(lunch);
    ASSERT_EQ(syncHere(), SyncStartResult::completed);

    // The laptop's push-only run: bus goes, lunch stays as the desktop left it.
    use(laptop);
    ASSERT_TRUE(awaitTask(DataSyncerV2::instance().startPush(), 30000));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    const std::map<QString, Bill> laptopBills = billsHere();
    ASSERT_EQ(laptopBills.size(), 1u);
    EXPECT_EQ(laptopBills.at(QStringLiteral("lunch")).money, 15);

    use(desktop);
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    const std::map<QString, Bill> desktopBills = billsHere();
    ASSERT_EQ(desktopBills.size(), 1u);
    EXPECT_EQ(desktopBills.at(QStringLiteral("lunch")).money, 15);
}

// The laptop has pulled the desktop's edit, then signs in again (a new token,
// its times kept) and deletes the bill; the deletion handler pushes at once,
// without a pull. The deletion reaches the server and the desktop.
TEST_F(DeletionRaceFlowTest, ADeletionAfterSigningInAgainReachesTheOtherDevice)
{
    const QString address = QStringLiteral("amy@example.com");
    Device &laptop = device(QStringLiteral("laptop"));
    Device &desktop = device(QStringLiteral("desktop"));
    use(laptop);
    ASSERT_TRUE(registerHere(address, QStringLiteral("pass word"), QStringLiteral("Amy")));
    saveBill(-1, 10, QStringLiteral("lunch"));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    use(desktop);
    ASSERT_TRUE(signInHere(address, QStringLiteral("pass word")));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    Bill lunch = billsHere().at(QStringLiteral("lunch"));
    lunch.money = 12;
    storeEdit(lunch);
    ASSERT_EQ(syncHere(), SyncStartResult::completed);

    use(laptop);
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    ASSERT_EQ(billsHere().at(QStringLiteral("lunch")).money, 12);
    ASSERT_TRUE(signInHere(address, QStringLiteral("pass word")));
    deleteOffline(billsHere().at(QStringLiteral("lunch")));
    ASSERT_TRUE(awaitTask(DataSyncerV2::instance().startPush(), 30000));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    EXPECT_TRUE(billsHere().empty());

    use(desktop);
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    EXPECT_TRUE(billsHere().empty());
}

} // namespace

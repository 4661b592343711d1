// The reimbursement and batch screens in a process started the way the
// application starts: the shipped start-up order and wiring with its named
// routes, then a sign-in through the real account holder.
#include "account/account_manager.h"
#include "book/book_manager.h"
#include "common/records/bill.h"
#include "core/baoxiao/baoxiao_upgrade.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "database/bill_dao.h"
#include "support/shipped_startup_fixture.h"
#include "ui/baoxiao/bx_manage_page.h"
#include "ui/main/app_routes.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using BxStartupTest = ShippedStartupFixture;

TEST_F(BxStartupTest, TheRoutesOpenTheReimbursementPageOnTheSignedInUsersCurrentBook)
{
    startShipped();
    NamedRoutes::resetForTest();
    registerAppRoutes();
    AccountManager::instance().onPreLogin(Json { { "id", "u88" } }, QStringLiteral("tok"));
    ASSERT_TRUE(SessionContext::instance().signedIn());
    KV::saveUserBool(QString::fromLatin1(BaoxiaoUpgrade::kUpgradedKey), true);
    const qint64 book = BookManager::instance().getCurrentBookId();

    Bill b;
    b.id = 42;
    b.userid = QStringLiteral("u88");
    b.type = Bill::Baoxiao;
    b.money = 12;
    b.time = 1714550400;
    b.bookId = book;
    b.status = Bill::StatusSynced;
    ASSERT_TRUE(awaitTask(BillDao().insertOrReplace(b)));

    for (RouteName name :
        { Routes::kBxManage, Routes::kRefundSubmit, Routes::kBatchModify, Routes::kBillBatchDelete })
        EXPECT_TRUE(NamedRoutes::has(name)) << name.text();

    QWidget host;
    host.resize(420, 760);
    auto *nav = new Navigator(&host);
    nav->setGeometry(QRect(0, 0, 420, 760));
    auto *root = new QWidget();
    nav->pushPage(root, QStringLiteral("/"));
    host.show();
    // Opened from a page of the stack, as a home tab opens it.
    NamedRoutes::push(Routes::kBxManage, { { QStringLiteral("type"), 0 } }, root);
    BxManagePage *page = nullptr;
    pumpUntil([&] { return !(!(page = nav->findChild<BxManagePage *>())); }, 8000);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->bookId(), book);
    pumpUntil([&] { return !(!page->loaded()); }, 8000);
    ASSERT_EQ(page->bills().size(), 1);
    EXPECT_EQ(page->bills().first().id, 42);
    NamedRoutes::resetForTest();
}

} // namespace

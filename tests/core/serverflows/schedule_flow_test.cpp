// Repeat tasks and instalment plans made through the client's own editors'
// rules and writes, their bills made by dovane-server (at once and on its
// day's run) and brought to the devices by the client's own syncer.
#include "common/time/local_date.h"
#include "core/category/manage_presenter.h"
#include "core/cycle/installment/installment_amounts_rules.h"
#include "core/cycle/installment/installment_utils.h"
#include "core/cycle/installment/installment_writes.h"
#include "core/cycle/repeattask/repeat_task_form.h"
#include "core/cycle/repeattask/repeat_task_utils.h"
#include "core/cycle/repeattask/repeat_task_writes.h"
#include "database/category_dao.h"
#include "database/installment_dao.h"
#include "database/repeat_task_dao.h"
#include "server_flow_fixture.h"

#include <algorithm>

namespace {

class ScheduleFlowTest : public ServerFlowFixture {
protected:
    // A new user on the current device, with the categories the server
    // gave the default book; the default expense category.
    Category signUpHere(const QString &address)
    {
        EXPECT_TRUE(registerHere(address, QStringLiteral("pass word"), QStringLiteral("Amy")));
        EXPECT_EQ(syncHere(), SyncStartResult::completed);
        // As the category pages fetch them.
        EXPECT_TRUE(awaitTask(ManagePresenter().refresh(-1, 0)).ok());
        const std::optional<Category> food = awaitTask(CategoryDao().findDefaultCategory(userHere(), -1, 0));
        EXPECT_TRUE(food.has_value()) << "the default book has no expense category";
        return food.value_or(Category());
    }

    // The current device's standing bills of a task or plan, oldest first.
    QList<Bill> packBillsHere(qint64 packId)
    {
        QList<Bill> bills = awaitTask(BillDao().listByPackId(userHere(), packId, std::nullopt, false));
        bills.erase(std::remove_if(bills.begin(), bills.end(),
                        [](const Bill &b) { return b.status == Bill::StatusDeleted; }),
            bills.end());
        return bills;
    }

    static QList<QDate> datesOf(const QList<Bill> &bills)
    {
        QList<QDate> out;
        for (const Bill &b : bills)
            out << fromSeconds(b.time).date();
        return out;
    }

    static QList<qint64> idsOf(const QList<Bill> &bills)
    {
        QList<qint64> out;
        for (const Bill &b : bills)
            out << b.id;
        return out;
    }

    static QList<qint64> centsOf(const QList<Bill> &bills)
    {
        QList<qint64> out;
        for (const Bill &b : bills)
            out << qRound64(b.money * 100);
        return out;
    }
};

TEST_F(ScheduleFlowTest, AMonthlyTaskMadeTodayBillsTodayAndOnTheServersRunAndReachesEveryDevice)
{
    Device &phone = device(QStringLiteral("phone"));
    Device &laptop = device(QStringLiteral("laptop"));
    use(phone);
    const Category food = signUpHere(QStringLiteral("amy@example.com"));
    ASSERT_TRUE(food.id.has_value());

    // The editor's form as the user fills it: from today, monthly on
    // today's day, 12.34 of food.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    RepeatTaskForm form;
    form.start = today.toString(QStringLiteral("yyyy-MM-dd"));
    RepeatConfig monthly;
    monthly.type = QStringLiteral("month");
    monthly.value = QStringList { QString::number(today.day()) };
    form.repeat = monthly;
    form.category = food;
    form.total = 12.34;
    form.remark = QStringLiteral("gym");
    ASSERT_EQ(RepeatTaskFormRules::checkForm(form), std::nullopt);
    const RepeatTask record = RepeatTaskFormRules::buildRecord(
        form, std::nullopt, std::nullopt, now, userHere(), SessionContext::instance().baseCurrency());
    const Result<RepeatTaskSubmitBean> saved = awaitTask(RepeatTaskWrites::save(record));
    ASSERT_TRUE(saved.ok());
    const RepeatTask task = saved.value().task;
    ASSERT_TRUE(task.taskId && task.packId);
    ASSERT_EQ(awaitTask(RepeatTaskDao().listAll()).size(), 1u);

    // Today's bill came with the reply.
    QList<Bill> here = packBillsHere(*task.packId);
    ASSERT_EQ(datesOf(here), QList<QDate> { today });
    EXPECT_DOUBLE_EQ(here[0].money, 12.34);
    EXPECT_EQ(here[0].remark, QStringLiteral("gym"));
    EXPECT_EQ(here[0].cateid, food.id);

    // The next date the task's card shows is the one the server bills on.
    const std::optional<QDate> next = getNextRepeatTime(monthly, *form.start, today);
    ASSERT_TRUE(next.has_value());
    ASSERT_GT(*next, today);
    server.runDay(next->addDays(-1));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    EXPECT_EQ(datesOf(packBillsHere(*task.packId)), QList<QDate> { today }) << "nothing is due before";
    server.runDay(*next);
    // Running the same day again makes nothing more.
    server.runDay(*next);
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    here = packBillsHere(*task.packId);
    EXPECT_EQ(datesOf(here), (QList<QDate> { today, *next }));
    for (const Bill &b : here) {
        EXPECT_DOUBLE_EQ(b.money, 12.34);
        EXPECT_EQ(b.status, Bill::StatusSynced);
    }

    // The user's other installation gets the same bills.
    use(laptop);
    ASSERT_TRUE(signInHere(QStringLiteral("amy@example.com"), QStringLiteral("pass word")));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    const QList<Bill> there = packBillsHere(*task.packId);
    EXPECT_EQ(datesOf(there), (QList<QDate> { today, *next }));
    EXPECT_EQ(idsOf(there), idsOf(here));
}

TEST_F(ScheduleFlowTest, AnInstalmentPlanOfTwelveDuePeriodsArrivesWithTheSplitsCents)
{
    Device &phone = device(QStringLiteral("phone"));
    Device &laptop = device(QStringLiteral("laptop"));
    use(phone);
    const Category food = signUpHere(QStringLiteral("amy@example.com"));
    ASSERT_TRUE(food.id.has_value());

    // Bought eleven months ago on the first: every period is due by now.
    // 1000 over 12 and 100 of interest leave cents over: the first period
    // takes them ("first", the editor's default, with the interest spread).
    const QDate today = QDate::currentDate();
    const QDate start = QDate(today.year(), today.month(), 1).addMonths(-11);
    Installment plan = Installment::newInstance();
    plan.name = QStringLiteral("Laptop");
    plan.data->remark = plan.name;
    plan.data->cateid = food.id;
    plan.data->category = food;
    InstallmentAmountsRules::AmountsInput in;
    in.start = QDateTime(start, QTime(10, 0));
    in.principal = QStringLiteral("1000");
    in.periods = QStringLiteral("12");
    in.fee = QStringLiteral("100");
    ASSERT_EQ(InstallmentAmountsRules::preCheck(plan, in, today), std::nullopt);
    EXPECT_EQ(plan.count, 12);
    InstallmentAmountsRules::applySubmission(plan, userHere(), true, false);
    const Result<InstallmentSubmitBean> saved = awaitTask(InstallmentWrites::submit(plan));
    ASSERT_TRUE(saved.ok());
    const std::optional<qint64> packId = saved.value().install.packId;
    ASSERT_TRUE(packId.has_value());

    QList<qint64> expected(12, 9166);
    expected[0] = 9174;
    // What the plan's preview sheet showed before the save.
    QList<qint64> preview;
    for (const Bill &b : generatePlanBills(plan))
        preview << qRound64(b.money * 100);
    EXPECT_EQ(preview, expected);

    // The server's run of the same day adds nothing; the sync brings what
    // the reply did not store yet.
    server.runDay(today);
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    const QList<Bill> here = packBillsHere(*packId);
    EXPECT_EQ(centsOf(here), expected);
    QList<QDate> months;
    for (int i = 0; i < 12; ++i)
        months << start.addMonths(i);
    EXPECT_EQ(datesOf(here), months);
    const std::vector<Installment> plans = awaitTask(InstallmentDao().listByYear(userHere(), start.year()));
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].count, 12);

    use(laptop);
    ASSERT_TRUE(signInHere(QStringLiteral("amy@example.com"), QStringLiteral("pass word")));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    const QList<Bill> there = packBillsHere(*packId);
    EXPECT_EQ(centsOf(there), expected);
    EXPECT_EQ(idsOf(there), idsOf(here));
}

} // namespace

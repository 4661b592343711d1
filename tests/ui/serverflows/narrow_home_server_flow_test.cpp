// The narrow home (500 by 900) as a user's second device first shows it,
// against dovane-server: the month's bills come in by the first sync, the
// head cards settle after their own loads, and a language switch builds the
// home again. No card may cover another, every part stays inside its card,
// the weekly card counts exactly the week's expenses and the list holds
// every bill of the month.
#include "common/money/decimal.h"
#include "core/home_page/home_mobile_rules.h"
#include "core/home_page/weekly_entry_stat_notifier.h"
#include "core/l10n/language_manager.h"
#include "real_server_app_fixture.h"
#include "ui/home/mobile/home_bill_sub_page_v2.h"
#include "ui/home/weekly/dv_weekly_chart_widget.h"
#include "ui/home/weekly/weekly_entry_widget.h"

#include <QScrollArea>

namespace {

// The system's time, moved on when the test says so.
class LaterClock : public Clock {
public:
    qint64 nowMs() const override { return Clock::nowMs() + shiftMs; }
    qint64 shiftMs = 0;
};

// One bill the other device pushed: when, how much, and whether it earns.
struct PushedBill {
    qint64 id;
    qint64 time;
    double money;
    int type = 0;
};

class NarrowHomeServerFlowTest : public RealServerAppFixture {
protected:
    void pushBills(const std::vector<PushedBill> &bills)
    {
        Json list = Json::array();
        for (const PushedBill &b : bills)
            list.push_back(Json { { "id", b.id }, { "bookid", -1 }, { "type", b.type }, { "money", b.money },
                { "time", b.time }, { "assetid", -1 }, { "cateid", -1 }, { "userid", toStd(elsewhere.id) },
                { "remark", "" }, { "createtime", b.time }, { "updatetime", b.time }, { "status", 2 } });
        const Json v { { "bills", Json { { "changelist", dumpJsonText(list).toStdString() } } } };
        ASSERT_EQ(real.ask(elsewhere, QStringLiteral("bill/syncall"), { { "v", dumpJsonText(v) } }), 200);
    }
    void SetUp() override
    {
        RealServerAppFixture::SetUp();
        Clock::setInstance(clock);
    }
    void TearDown() override
    {
        RealServerAppFixture::TearDown();
        Clock::setInstance(nullptr);
    }

    // The week start the user chose on their other device: 1 Monday, 7 Sunday.
    void chooseWeekStart(int day)
    {
        const Json v { { "week", day }, { "weekstart", day == 7 ? "sun" : "mon" } };
        ASSERT_EQ(
            real.ask(elsewhere, QStringLiteral("user/updateconfig"), { { "v", dumpJsonText(v) } }), 200);
    }

    HomeBillSubPageV2 *billTab() const { return shownOf<HomeBillSubPageV2>(); }
    WeeklyEntryWidget *weeklyCard() const { return shownOf<WeeklyEntryWidget>(); }
    QSet<qint64> listedIds() const
    {
        QSet<qint64> ids;
        const BillListModel *m = billTab()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->rowAt(r).bill)
                ids.insert(m->rowAt(r).bill->id);
        return ids;
    }

    // What is wrong with the tab's layout, empty when nothing: no two shown
    // cards of the head share a pixel, each shown widget of the column lies
    // inside its parent, and the list, as tall as its rows, ends inside the
    // column.
    static QStringList layoutFaults(HomeBillSubPageV2 *tab)
    {
        QStringList faults;
        QWidget *column = tab ? tab->scrollArea()->widget() : nullptr;
        QWidget *head = column
            ? column->findChild<QWidget *>(QStringLiteral("home_bill_head"), Qt::FindDirectChildrenOnly)
            : nullptr;
        if (!head)
            return { QStringLiteral("no head") };
        const auto name = [](const QWidget *w) {
            return QStringLiteral("%1 %2 at %3+%4")
                .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                .arg(w->y())
                .arg(w->height());
        };
        QList<QWidget *> cards;
        for (QWidget *w : head->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(column))
                cards << w;
        if (cards.isEmpty())
            faults << QStringLiteral("no cards");
        for (int i = 0; i < cards.size(); ++i)
            for (int j = i + 1; j < cards.size(); ++j)
                if (cards[i]->geometry().intersects(cards[j]->geometry()))
                    faults << name(cards[i]) + QStringLiteral(" covers ") + name(cards[j]);
        for (QWidget *w : column->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(column) || w->isWindow())
                continue;
            // The list's own scrolling parts are its business.
            if (w->parentWidget() != column && qobject_cast<QAbstractScrollArea *>(w->parentWidget()))
                continue;
            if (!w->parentWidget()->rect().contains(w->geometry()))
                faults << name(w) + QStringLiteral(" outside ") + name(w->parentWidget());
        }
        QListView *list = tab->listView();
        int rows = 0;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            rows += list->sizeHintForRow(r);
        if (list->height() < rows)
            faults << QStringLiteral("the list cuts its rows: %1 of %2").arg(list->height()).arg(rows);
        return faults;
    }
    // The cards settle after their own loads: laid out once they have.
    void expectLaidOut()
    {
        waitFor([&] { return layoutFaults(billTab()).isEmpty(); });
        EXPECT_EQ(layoutFaults(billTab()), QStringList());
    }

    std::shared_ptr<LaterClock> clock = std::make_shared<LaterClock>();

    // The narrow home after a fresh start with `weekStart`, and again in
    // English after a language switch.
    void run(int weekStart)
    {
        const QDate today = QDate::currentDate();
        QDate first = today;
        while (first.dayOfWeek() != weekStart)
            first = first.addDays(-1);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const auto at = [](QDate d, QTime t) { return QDateTime(d, t).toSecsSinceEpoch(); };
        const qint64 todayEarly = std::min(now, at(today, QTime(0, 0, 1)));
        const std::vector<PushedBill> bills {
            { 8100000000000000001, todayEarly, 200 },
            { 8100000000000000002, std::min(now, todayEarly + 60), 26 },
            { 8100000000000000003, todayEarly + 1, 1000, 1 }, // an income: no expense
            { 8100000000000000004, at(first, QTime(0, 0)), 9.9 }, // the week's first second
            { 8100000000000000005, at(first.addDays(-1), QTime(23, 59, 59)), 50 }, // the week before
        };
        double weekSpend = 0;
        QSet<qint64> month;
        for (const PushedBill &b : bills) {
            const QDate day = QDateTime::fromSecsSinceEpoch(b.time).date();
            if (b.type == 0 && day >= first && day <= first.addDays(6))
                weekSpend = Decimal::add(weekSpend, b.money);
            if (day.year() == today.year() && day.month() == today.month())
                month.insert(b.id);
        }

        ASSERT_NO_FATAL_FAILURE(
            signUpAndStart(QStringLiteral("week%1@example.com").arg(weekStart), QSize(500, 900), [&] {
                chooseWeekStart(weekStart);
                pushBills(bills);
            }));
        // The fresh start's language: the interface in simplified Chinese.
        ASSERT_FALSE(
            LanguageManager::chooseLanguage(AppLocale::of(QStringLiteral("zh"), QStringLiteral("CN"))));

        QString total = QString::number(weekSpend, 'f', 2);
        const auto check = [&](const char *when) {
            SCOPED_TRACE(when);
            ASSERT_TRUE(
                waitFor([&] { return billTab() && billTab()->loaded() && listedIds() == month; }, 20000))
                << "listed " << listedIds().size() << " of " << month.size();
            ASSERT_TRUE(waitFor(
                [&] {
                    auto *card = weeklyCard();
                    return card && card->totalLine().endsWith(total)
                        && card->chartArea()->findChild<DVWeeklyChartWidget *>();
                },
                20000))
                << (weeklyCard() ? weeklyCard()->totalLine().toStdString() : "no weekly card");
            const auto data = weeklyEntryParamProvider().data();
            ASSERT_TRUE(data);
            // Seven days from the chosen first one, today's expenses among them.
            ASSERT_EQ(data->chartData.size(), 7u);
            double charted = 0;
            for (std::size_t i = 0; i < data->chartData.size(); ++i) {
                EXPECT_EQ(data->chartData[i].day, (weekStart - 1 + int(i)) % 7 + 1) << i;
                charted = Decimal::add(charted, data->chartData[i].value);
            }
            EXPECT_DOUBLE_EQ(charted, weekSpend);
            EXPECT_GE(data->chartData[std::size_t(first.daysTo(today))].value, 226) << "today's bar";
            expectLaidOut();
        };
        ASSERT_NO_FATAL_FAILURE(check("at a fresh start"));
        shot(QStringLiteral("narrow_home_zh_week%1.png").arg(weekStart));

        // A bill of today from the other device arrives by the next sync,
        // pulled down on the list a little later: the card counts it too.
        const PushedBill later { 8100000000000000006, std::min(now, todayEarly + 120), 4.1 };
        ASSERT_NO_FATAL_FAILURE(pushBills({ later }));
        weekSpend = Decimal::add(weekSpend, later.money);
        month.insert(later.id);
        total = QString::number(weekSpend, 'f', 2);
        clock->shiftMs += (DataSyncerV2::kThrottleSec + 1) * 1000;
        awaitTask(billTab()->refreshDataAndStartSync(true), 20000);
        ASSERT_NO_FATAL_FAILURE(check("after a sync"));

        QPointer<HomeBillSubPageV2> before = billTab();
        ASSERT_FALSE(LanguageManager::chooseLanguage(AppLocale::of(QStringLiteral("en"))));
        ASSERT_TRUE(waitFor([&] { return !before || !before->isVisible(); }));
        ASSERT_NO_FATAL_FAILURE(check("after a switch to English"));
        shot(QStringLiteral("narrow_home_en_week%1.png").arg(weekStart));
        ThemeState::instance().setThemeId(QStringLiteral("dblack"));
        expectLaidOut();
        shot(QStringLiteral("narrow_home_en_dark_week%1.png").arg(weekStart));
    }
};

TEST_F(NarrowHomeServerFlowTest, AWeekFromMondayIsCountedAndLaidOutBeforeAndAfterALanguageSwitch)
{
    run(1);
}

TEST_F(NarrowHomeServerFlowTest, AWeekFromSundayIsCountedAndLaidOutBeforeAndAfterALanguageSwitch)
{
    run(7);
}

} // namespace

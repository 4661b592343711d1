// A start on a file that an earlier release left with another index set:
// the window that tells of the upgrade is up before the home exists, and
// gives way to the home once the file is brought up to date.
#include "app_flow_fixture.h"
#include "core/database/database.h"
#include "core/database/db_schema.h"
#include "generated/l10n/s/data.h"

#include <QLabel>

namespace {

// What a person saw when the upgrade's window appeared.
class UpgradeWindowSeen : public QObject {
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *w = qobject_cast<QWidget *>(o);
        if (e->type() == QEvent::Show && w && w->isWindow()
            && w->objectName() == QLatin1String("data_upgrade_window") && title.isEmpty()) {
            auto *t = w->findChild<QLabel *>(QStringLiteral("data_upgrade_title"));
            auto *s = w->findChild<QLabel *>(QStringLiteral("data_upgrade_step"));
            title = t ? t->text() : QStringLiteral("<none>");
            step = s ? s->text() : QStringLiteral("<none>");
            expectedTitle = S::data_upgrade_title();
            expectedStep = S::data_upgrade_step(1, 2);
            mainWindowUp = false;
            for (QWidget *top : QApplication::topLevelWidgets())
                mainWindowUp |= top->objectName() == QLatin1String("main_window") && top->isVisible();
        }
        return false;
    }
    QString title, step, expectedTitle, expectedStep;
    bool mainWindowUp = true;
};

class DataUpgradeFlowTest : public AppFlowFixture { };

TEST_F(DataUpgradeFlowTest, TheUpgradeWindowShowsItsStepsBeforeTheHomeAndGivesWayToIt)
{
    seedBook();
    // One index of an older set left over, one of this set missing: two steps.
    awaitTask(DBProvider::db().run<void>([](SqlConnection &c) {
        c.execute(QStringLiteral("DROP INDEX user_bill_status"));
        c.execute(QStringLiteral("CREATE INDEX user_bill_remark_old ON user_bill (remark)"));
    }));
    awaitTask(DBProvider::db().close());

    UpgradeWindowSeen seen;
    qApp->installEventFilter(&seen);
    upgradeWindowDelayMs = 0;
    startApp(QSize(900, 700), heldAccount());
    qApp->removeEventFilter(&seen);

    EXPECT_EQ(seen.title, seen.expectedTitle);
    EXPECT_FALSE(seen.title.isEmpty());
    EXPECT_EQ(seen.step, seen.expectedStep);
    EXPECT_FALSE(seen.mainWindowUp) << "the upgrade's window came only after the main one";
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->objectName() == QLatin1String("data_upgrade_window") && top->isVisible())
            << "the upgrade's window stayed over the home";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(awaitTask(
        DBProvider::db().run<bool>([](SqlConnection &c) { return DbSchema::billIndexesCurrent(c); })));
}

} // namespace

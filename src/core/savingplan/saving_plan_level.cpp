/*
 * Grades a plan's saved share into a level and picks a message for it. getLevel combines levelOf,
 * which grades the share, with messagesOf, which maps the level to one of three shared lists. The
 * other two helpers serve the alert: one names its settings key, the other splits its text.
 */
#include "core/savingplan/saving_plan_level.h"

#include "generated/l10n/s.h"

#include <QRandomGenerator>

#include <cmath>

const QStringList &SavingPlanLevel::level1()
{
    static const QStringList list { S::saving_plan_level_1_a(), S::saving_plan_level_1_b(),
        S::saving_plan_level_1_c(), S::saving_plan_level_1_d(), S::saving_plan_level_1_e() };
    return list;
}

const QStringList &SavingPlanLevel::level4()
{
    static const QStringList list { S::saving_plan_level_4_a(), S::saving_plan_level_4_b(),
        S::saving_plan_level_4_c(), S::saving_plan_level_4_d(), S::saving_plan_level_4_e() };
    return list;
}

const QStringList &SavingPlanLevel::level5()
{
    static const QStringList list { S::saving_plan_level_5_a(), S::saving_plan_level_5_b(),
        S::saving_plan_level_5_c(), S::saving_plan_level_5_d(), S::saving_plan_level_5_e() };
    return list;
}

int SavingPlanLevel::levelOf(double savedAmount, double totalAmount)
{
    // Divided first, then times 100, as the percentage is shown.
    const double percent = std::trunc(savedAmount / totalAmount * 100);
    // Cutting to whole percent means no level is reached early: 49 of 200 is 24.5, cut to 24,
    // level 1; 199 of 200 is 99.5, cut to 99, still level 4. The NaN test covers 0 saved of 0.
    if (std::isnan(percent) || percent < 25)
        return 1;
    if (percent < 50)
        return 2;
    if (percent < 75)
        return 3;
    if (percent < 100)
        return 4;
    return 5;
}

const QStringList &SavingPlanLevel::messagesOf(int level)
{
    if (level >= 5)
        return level5();
    if (level == 4)
        return level4();
    return level1();
}

std::pair<int, QString> SavingPlanLevel::getLevel(double savedAmount, double totalAmount)
{
    // The bound matches the five texts of each list; change both together.
    const int index = int(QRandomGenerator::global()->bounded(5));
    const int level = levelOf(savedAmount, totalAmount);
    const QStringList &messages = messagesOf(level);
    return { level, messages.value(index) };
}

QString SavingPlanLevel::alertKey(const QString &planId, int level)
{
    return QStringLiteral("SavingPlanDepositAlert2_") + planId + QString::number(level);
}

std::pair<QString, QString> SavingPlanLevel::splitMessage(const QString &message)
{
    // Text after a second ";;" is dropped.
    const QStringList parts = message.split(QStringLiteral(";;"));
    return { parts.value(0), parts.value(1) };
}

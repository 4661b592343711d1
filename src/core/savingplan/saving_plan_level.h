#pragma once

#include <QString>
#include <QStringList>

#include <utility>

// The five progress levels of a saving plan and their congratulations.
class SavingPlanLevel {
public:
    // Each list holds five "title;;body" texts in the language active at its
    // first use; levels 1 to 3 share the first.
    static const QStringList &level1();
    static const QStringList &level4();
    static const QStringList &level5();

    // The level (1 to 5) of saved over total and one of its messages, drawn
    // at random. A share that is not a number is level 1.
    static std::pair<int, QString> getLevel(double savedAmount, double totalAmount);
    // The level alone: whole percent toward zero, below 25 → 1, 50 → 2,
    // 75 → 3, 100 → 4, else 5.
    static int levelOf(double savedAmount, double totalAmount);
    static const QStringList &messagesOf(int level);

    // The settings key of the once-only alert of a plan and level.
    static QString alertKey(const QString &planId, int level);

    // A message's title and body, split at ";;"; without it all title.
    static std::pair<QString, QString> splitMessage(const QString &message);
};

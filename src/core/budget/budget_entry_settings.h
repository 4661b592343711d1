#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Whether a book's budget card is shown on the main screens and which budget
// it prefers when a month and a year budget both exist.
struct BudgetEntrySettings {
    int style = 1; // 0 hidden, otherwise shown
    int type = 0; // 0 follow the displayed period, 1 month first, 2 year first

    bool isVisible() const { return style != 0; }
    bool operator==(const BudgetEntrySettings &) const = default;

    static QString styleKey(qint64 bookId);
    static QString typeKey(qint64 bookId);
    // The older switch, still written so older readers agree.
    static QString oldSwitchKey(qint64 bookId);
};

// The book's settings for the signed-in user; hidden while nobody is signed in.
BudgetEntrySettings enableBudgetEntry(qint64 bookId);
// Stores style, type and the older switch, one after the other.
QCoro::Task<> switchBudgetEntry(qint64 bookId, int style, int type, bool showToast = true);

/*
 * Keeps each book's budget card settings per user, under keys ending in the book id. Reading
 * prefers the style key and falls back to the older switch; writing fills all three keys.
 */
#include "core/budget/budget_entry_settings.h"

#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"

QString BudgetEntrySettings::styleKey(qint64 bookId)
{
    return QStringLiteral("budget_entry_style_") + QString::number(bookId);
}

QString BudgetEntrySettings::typeKey(qint64 bookId)
{
    return QStringLiteral("budget_entry_type_") + QString::number(bookId);
}

QString BudgetEntrySettings::oldSwitchKey(qint64 bookId)
{
    return QStringLiteral("budget_main_entry_") + QString::number(bookId);
}

BudgetEntrySettings enableBudgetEntry(qint64 bookId)
{
    if (!SessionContext::instance().signedIn())
        return { 0, 0 };
    const QString style = BudgetEntrySettings::styleKey(bookId);
    if (KV::containsUserKey(style)) {
        return { int(KV::getUserInt(style, 1).value_or(1)),
            int(KV::getUserInt(BudgetEntrySettings::typeKey(bookId), 0).value_or(0)) };
    }
    // No style is stored yet: the older switch decides, and counts as on when it too is absent,
    // giving style 1 and type 0.
    return { KV::getUserBool(BudgetEntrySettings::oldSwitchKey(bookId), true) ? 1 : 0, 0 };
}

QCoro::Task<> switchBudgetEntry(qint64 bookId, int style, int type, bool showToast)
{
    co_await KV::saveUserInt(BudgetEntrySettings::styleKey(bookId), style);
    co_await KV::saveUserInt(BudgetEntrySettings::typeKey(bookId), type);
    // The switch holds only shown or hidden, so style 2 is stored as true and 0 as false.
    co_await KV::saveUserBool(BudgetEntrySettings::oldSwitchKey(bookId), style != 0);
    if (style == 0 && showToast)
        toast(S::budget_hide_hint());
}

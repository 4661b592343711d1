#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// When the app asks for a store rating, opening the store's rating dialog,
// and the record of the answer. Only HarmonyOS has that store; elsewhere
// nothing is offered, opened or recorded.
namespace AppStoreHelper {
constexpr qint64 kMinAccountAgeSec = 1296000; // 15 days

// Signed in on HarmonyOS with an account older than 15 days. An account
// without a registration time is not asked.
bool showAppStoreScore();
// False at once where there is no store; else the rating dialog, then "yes".
QCoro::Task<bool> gotoAppStoreScore();
// Sends "open_appstore_score" with "platform", "yes_or_no" and "page".
QCoro::Task<> logGotoAppStoreScore(bool yes, QString page = QStringLiteral("default"));

// Tests: the native rating dialog (the method channel's by default).
void setCommentDialogForTest(std::function<QCoro::Task<>()> dialog);
} // namespace AppStoreHelper

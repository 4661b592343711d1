#pragma once

#include "bean/asset.h"

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

// Which page shows or edits an account, and the deletion of an account from
// the first confirmation to the local clean-up.
class AssetHelper {
public:
    static void gotoDetails(QWidget *context, const Asset &account);
    static void gotoEdit(QWidget *context, const Asset &account);
    static void deleteAsset(
        QWidget *context, const Asset &account, std::function<void()> successCallback = {});
    // The flow itself: the danger dialog, the confirmation code, the server
    // check, the deletion on the server, then the local removal.
    static QCoro::Task<bool> showDeleteConfirmDialog(QWidget *context, Asset account);
    // The first dialog's message for the account.
    static QString deleteMessage(const Asset &account);
};

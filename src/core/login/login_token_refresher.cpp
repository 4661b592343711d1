/*
 * Tells a signed-in user whose token is present but empty from one with no token, who needs no
 * refresh.
 */
#include "core/login/login_token_refresher.h"

#include "account/account_manager.h"

bool LoginTokenRefresher::hasToken()
{
    const auto &token = AccountManager::instance().token();
    return token && !token->isEmpty();
}

bool LoginTokenRefresher::needRefresh()
{
    const AccountManager &holder = AccountManager::instance();
    if (!holder.user() || !holder.token())
        return false;
    return !hasToken();
}

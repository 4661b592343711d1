/*
 * Starts QQ authorisation by asking the kit for the get_simple_userinfo scope.
 */
#include "core/login/qq_handler.h"

#include "core/platform/social/social_kits.h"

void QQHandler::startAuth()
{
    SocialKits::qq().login(QStringLiteral("get_simple_userinfo"));
}

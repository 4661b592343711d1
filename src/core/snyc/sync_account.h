#pragma once

#include "core/network/api_environment.h"

// The signed-in account as the request layer sees it: signed in means both a
// user and a token are held.
namespace SyncAccount {
inline bool signedIn()
{
    return ApiEnvironment::current().signedIn();
}
inline QString loginUserId()
{
    return ApiEnvironment::current().loginUserId();
}
inline void toast(const QString &text)
{
    ApiEnvironment::current().toast(text);
}
} // namespace SyncAccount

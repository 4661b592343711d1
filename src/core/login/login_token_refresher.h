#pragma once

// Whether a signed-in user must sign in again because the stored token is
// empty; the home asks on every build.
class LoginTokenRefresher {
public:
    static bool hasToken();
    static bool needRefresh();
};

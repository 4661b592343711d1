#pragma once

// The QQ authorisation through the QQ kit.
class QQHandler {
public:
    // The desktop answers yes: its button only shows the desktop hint.
    static bool isQQInstalled() { return true; }
    // Errors of the kit reach the caller.
    static void startAuth();
};

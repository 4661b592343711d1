#pragma once

#include <QString>
#include <gtest/gtest.h>

#include <optional>

// Every test starts signed out with the session defaults, whatever the test
// before it left behind.
class SessionResetListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo &) override;
};

// Registers the listener with the run; called from each test binary's main.
void installSessionReset();

// The session a test runs as: `userId` signed in with a token, or signed out
// for an empty id.
void useSessionUser(const QString &userId, std::optional<QString> token = QStringLiteral("test-token"));

#include "support/session_reset.h"

#include "core/eventbus/event_bus.h"
#include "core/session/session_context.h"

void SessionResetListener::OnTestEnd(const ::testing::TestInfo &)
{
    SessionContext::instance().reset();
    // An event a test debounced must not arrive in the next one.
    eventBus().dropPendingForTest();
}

void installSessionReset()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new SessionResetListener);
}

void useSessionUser(const QString &userId, std::optional<QString> token)
{
    if (userId.isEmpty())
        token.reset();
    SessionContext::instance().setAccount(userId, std::move(token));
}

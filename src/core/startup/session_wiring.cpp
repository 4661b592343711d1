#include "core/startup/session_wiring.h"

#include "core/config/user_api_configs.h"
#include "core/session/session_context.h"
#include "core/upload/upload_token_cache.h"

namespace {
QMetaObject::Connection &connection()
{
    static QMetaObject::Connection c;
    return c;
}
} // namespace

void SessionWiring::install()
{
    if (connection())
        return;
    SessionContext &session = SessionContext::instance();
    // Per-user keys resolve through the new account as soon as it is held.
    connection() = QObject::connect(&session, &SessionContext::accountChanged, &session, [] {
        UserApiConfigs::publishSession();
        // The upload token is the signed-in user's alone.
        UploadTokenCache::followAccount();
    });
}

void SessionWiring::removeForTest()
{
    QObject::disconnect(connection());
    connection() = {};
}

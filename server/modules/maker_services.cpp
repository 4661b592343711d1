#include "http/operation.h"

// Operations that stand on services only the app's maker runs (recognising
// bills by AI and its quota, the shortcut that feeds it). This server has
// none of them: it says so in the refusal the client shows, never a fault.

namespace {
Reply notAvailable(Call &)
{
    return refuse(ErrorCode::kNotSupported, QStringLiteral("此服务器不提供该服务"));
}

void install(OperationTable &t)
{
    t.add(QStringLiteral("autorecord/shortcutsv2"), Access::SignedIn, Store::Kind::Read, notAvailable);
    t.add(QStringLiteral("autorecord/status"), Access::SignedIn, Store::Kind::Read, notAvailable);
}
} // namespace

static const ModuleInstaller installer("maker_services", install);

#include "http/operation.h"

// Data-format upgrades the client asks for once. This server has only ever
// kept the current form, so each answers that the user's data is upgraded
// (1) and changes nothing.

namespace {
void install(OperationTable &t)
{
    t.add(QStringLiteral("baoxiao/upgradev2"), Access::SignedIn, Store::Kind::Read, [](Call &) {
        return ok(Json { { "v", 1 } });
    });
}
} // namespace

static const ModuleInstaller installer("format_upgrades", install);

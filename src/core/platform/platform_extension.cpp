/*
 * Keeps one process-wide flag, false at first, that setHarmonyForTest overwrites and isHarmony
 * reads.
 */
#include "core/platform/platform_extension.h"

namespace {
bool &harmony()
{
    static bool h = false;
    return h;
}
} // namespace

bool PlatformExtension::isHarmony()
{
    return harmony();
}

void PlatformExtension::setHarmonyForTest(bool h)
{
    harmony() = h;
}

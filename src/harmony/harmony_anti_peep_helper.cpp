/*
 * Completes at once with false, without awaiting anything.
 */
#include "harmony/harmony_anti_peep_helper.h"

QCoro::Task<bool> HarmonyAntiPeepHelper::showAntiPeepGuide()
{
    co_return false;
}

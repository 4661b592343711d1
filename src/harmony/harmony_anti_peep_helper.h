#pragma once

#include <QCoro/QCoroTask>

// The anti-peep guide exists only on HarmonyOS; here it is never offered
// and no native call is made.
class HarmonyAntiPeepHelper {
public:
    static QCoro::Task<bool> showAntiPeepGuide();
};

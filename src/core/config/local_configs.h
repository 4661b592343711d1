#pragma once

// Device-local switches.
class LocalConfigs {
public:
    // The per-user "isVibrateOpen" (off when absent), read once.
    static bool isVibrateOn();
    static void resetForTest();

private:
    static int _vibrateFlag;
};

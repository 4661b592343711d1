#pragma once

// What the platform this build runs on offers beyond the common desktop.
// The store rating and the companion apps exist only on HarmonyOS; this
// desktop is never that, and tests switch it on to exercise those paths.
class PlatformExtension {
public:
    static bool isHarmony();
    static void setHarmonyForTest(bool harmony);
};

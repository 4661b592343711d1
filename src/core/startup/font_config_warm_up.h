#pragma once

#include <thread>

// Reads the system's font configuration on a thread of its own while the
// window's thread connects to the display and opens the settings. Every
// start parses some forty configuration files before the first widget can
// measure a word (10-20 ms on the window's thread); begun at once, it is
// ready by then. The library keeps the first configuration made: a thread
// that asks while it is being read makes one too, and the spare one is
// dropped, so nothing changes but the time. Joined when it goes.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

private:
    std::thread _thread;
};

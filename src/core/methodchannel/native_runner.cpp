/*
 * Keeps the process-wide runner in one slot, which instance() fills with the desktop runner
 * whenever it is empty.
 */
#include "core/methodchannel/native_runner.h"

#include "core/methodchannel/desktop_native_runner.h"

namespace {
std::shared_ptr<NativeRunner> &slot()
{
    static std::shared_ptr<NativeRunner> runner;
    return runner;
}
} // namespace

NativeRunner &NativeRunner::instance()
{
    if (!slot())
        slot() = std::make_shared<DesktopNativeRunner>();
    return *slot();
}

void NativeRunner::setInstance(std::shared_ptr<NativeRunner> runner)
{
    // The slot gives up its share of the earlier runner, so references taken from instance()
    // before may dangle.
    slot() = std::move(runner);
}

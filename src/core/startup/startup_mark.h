#pragma once

#include <QtGlobal>

// Marks in the log of how long the start took, read by the start-up
// benchmark: one line each, with the milliseconds since the process began.
// They are debug lines of "dovane.startup", off unless the rules turn them on.
namespace StartupMark {
// The fixed tag the marks' lines start with.
inline constexpr const char *kTag = "[startup-mark]";

// Starts the clock; main calls it first. A later call does nothing.
void processStarted();
// Milliseconds since processStarted(), or -1 before it.
qint64 elapsedMs();
// Logs "[startup-mark] NAME ms=N" the first time NAME is marked.
void markOnce(const char *name);
} // namespace StartupMark

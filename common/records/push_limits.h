#pragma once

// Bills one "bill/syncall" carries at most, changed and deleted together:
// the app pushes in passes of this many, and the server refuses more, so a
// single push cannot hold the write lock for long.
namespace PushLimits {
constexpr int kBillsPerPush = 200;
} // namespace PushLimits

#pragma once

#include <QString>

// The rules of sign-in that tests and the other modules read.
namespace AccountRules {
constexpr qint64 kCodeLifetimeSec = 10 * 60;
// Codes are long enough that the digest the client is given to check a
// typed code cannot be turned back into the code before it expires.
constexpr int kCodeLength = 12;
constexpr qint64 kCodeGapSec = 60; // between two codes to one address
constexpr int kCodesPerAddressPerHour = 5;
constexpr int kCodesPerClientPerHour = 20;
// Wrong codes or passwords from one client address for one address.
constexpr int kFailuresBeforeLock = 5;
// Wrong ones from one client address over every address it tried.
constexpr int kClientFailuresBeforeLock = 20;
constexpr qint64 kFailureWindowSec = 15 * 60;
constexpr qint64 kLockSec = 15 * 60;
constexpr qint64 kTokenLifetimeSec = 90 * 24 * 3600;
// A token used in the second half of its life is given a full life again.
constexpr qint64 kTokenRenewSec = 45 * 24 * 3600;

enum Purpose { Register = 1, ResetPassword = 2, BindAddress = 3 };
// The code's alphabet leaves out look-alikes (0/o, 1/l/i).
QString newCode();
} // namespace AccountRules

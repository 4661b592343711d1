#pragma once

// Keeps the session context filled: the account holder and the current-book
// holder hand over their own changes; this adds what follows from them (the
// per-user switches and base currency of whoever is now in scope). Called
// once at start-up, before the account is restored; a second call does
// nothing.
namespace SessionWiring {
void install();
void removeForTest();
} // namespace SessionWiring

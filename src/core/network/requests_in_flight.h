#pragma once

// Server exchanges started and not yet ended: a reply still to come, or one
// come and not yet read. On the UI thread, like the requests themselves.
int requestsInFlight();

#pragma once

// The book list, ordering, create and edit, details, invitation, joining,
// clearing and deletion pages, by name.
void registerBookRoutes();

#pragma once

// The card wallet's pages: the list, the editor and the ordering page.
void registerCardRoutes();

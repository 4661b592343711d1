#pragma once

// The search page and the bill image gallery with its preview, by name.
void registerSearchRoutes();

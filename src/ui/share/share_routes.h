#pragma once

// The yearly share card page.
void registerShareRoutes();

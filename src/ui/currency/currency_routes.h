#pragma once

// The currency management page by name ("mobile": a page instead of the
// dialog of wide windows).
void registerCurrencyRoutes();

#pragma once

// The statistics page, the calendar hub and the single statistics page, by name.
void registerStatPageRoutes();

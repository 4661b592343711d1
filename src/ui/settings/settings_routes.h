#pragma once

// Defines the settings screen, the app-lock sheet and the second-generation
// settings pages by name.
void registerSettingsRoutes();

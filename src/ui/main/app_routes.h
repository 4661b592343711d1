#pragma once

// Defines every named route of the app (called once at start-up). Each
// feature keeps its own definitions in a function of its folder; this file
// only lists them.
void registerAppRoutes();

#pragma once

// The sign-in, registration, password and welcome pages.
void registerLoginRoutes();

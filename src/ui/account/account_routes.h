#pragma once

// The profile, the account's deletion and the signed-in devices.
void registerAccountRoutes();

#pragma once

// The narrow home's routes: "HomePageForMobileV2".
void registerHomeMobileRoutes();

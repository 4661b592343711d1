#pragma once

// The narrow home's routes: "HomePageForMobileV2" and its tab pages
// "HomeStatSubPageV2", "HomeAssetSubPageV2" and "HomeMineSubPageV2".
void registerHomeMobileRoutes();

#pragma once

// The account pages and sheets that others open by name.
void registerAssetRoutes();

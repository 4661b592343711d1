#pragma once

// The debt and loan lists and details, ordering, groups, hidden accounts and
// the asset-record pages, opened by name.
void registerAssetRecordRoutes();

#include "ui/main/app_routes.h"

#include "ui/asset/asset_routes.h"

void registerAppRoutes()
{
    registerAssetRoutes();
}

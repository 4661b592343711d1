#include "ui/settings/labs/labs_routes.h"

#include "ui/navigator/named_routes.h"
#include "ui/settings/labs/cross_platform_page.h"
#include "ui/settings/labs/image_upload_analysis_page.h"
#include "ui/settings/labs/labs_page.h"

void registerLabsRoutes()
{
    NamedRoutes::define(
        Routes::kLabs, [](const QVariantMap &) { return pageRoute(Routes::kLabs, new LabsPage()); });
    NamedRoutes::define(Routes::kImageUploadAnalysis, [](const QVariantMap &) {
        return pageRoute(Routes::kImageUploadAnalysis, new ImageUploadAnalysisPage());
    });
    NamedRoutes::define(Routes::kImageUploadTraceDetail, [](const QVariantMap &args) {
        return pageRoute(Routes::kImageUploadTraceDetail,
            new ImageUploadTraceDetailPage(args.value(QStringLiteral("trace")).value<ImageUploadTrace>()));
    });
    NamedRoutes::define(Routes::kCrossPlatform,
        [](const QVariantMap &) { return pageRoute(Routes::kCrossPlatform, new CrossPlatformPage()); });
}

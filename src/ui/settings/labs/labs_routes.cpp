#include "ui/settings/labs/labs_routes.h"

#include "ui/navigator/named_routes.h"
#include "ui/settings/labs/cross_platform_page.h"
#include "ui/settings/labs/image_upload_analysis_page.h"
#include "ui/settings/labs/labs_page.h"
#include "ui/widget/image/image_item_widget.h"

void registerLabsRoutes()
{
    const QString labs = QString::fromLatin1(LabsPage::kRouteName);
    NamedRoutes::define(labs, [labs](const QVariantMap &) { return pageRoute(labs, new LabsPage()); });
    const QString log = QString::fromLatin1(ImageUploadAnalysisPage::kRouteName);
    NamedRoutes::define(
        log, [log](const QVariantMap &) { return pageRoute(log, new ImageUploadAnalysisPage()); });
    const QString detail = QString::fromLatin1(ImageUploadTraceDetailPage::kRouteName);
    NamedRoutes::define(detail, [detail](const QVariantMap &args) {
        return pageRoute(detail,
            new ImageUploadTraceDetailPage(args.value(QStringLiteral("trace")).value<ImageUploadTrace>()));
    });
    const QString cross = QString::fromLatin1(CrossPlatformPage::kRouteName);
    NamedRoutes::define(
        cross, [cross](const QVariantMap &) { return pageRoute(cross, new CrossPlatformPage()); });
    ImageItemWidget::setTracePageFactory(
        [](const ImageUploadTrace &trace) -> QWidget * { return new ImageUploadTraceDetailPage(trace); });
}

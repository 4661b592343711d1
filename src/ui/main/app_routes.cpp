#include "ui/main/app_routes.h"

#include "ui/account/account_routes.h"
#include "ui/asset/asset_routes.h"
#include "ui/auto/auto_routes.h"
#include "ui/batch/bill_batch_routes.h"
#include "ui/billdisplay/bill_show_setting_page.h"
#include "ui/billentry/bill_entry_routes.h"
#include "ui/billpreview/bill_preview_routes.h"
#include "ui/billpreview/v2/bill_preview_v2_routes.h"
#include "ui/book/book_routes.h"
#include "ui/budget/budget_routes.h"
#include "ui/card/card_routes.h"
#include "ui/category/category_routes.h"
#include "ui/chooser/chooser_routes.h"
#include "ui/currency/currency_routes.h"
#include "ui/cycle/cycle_routes.h"
#include "ui/export/export_page.h"
#include "ui/feedback/feedback_routes.h"
#include "ui/home/mobile/home_mobile_routes.h"
#include "ui/imagecrop/image_crop_routes.h"
#include "ui/import/import_routes.h"
#include "ui/login/login_routes.h"
#include "ui/savingplan/saving_plan_routes.h"
#include "ui/search/search_routes.h"
#include "ui/settings/labs/labs_routes.h"
#include "ui/settings/settings_routes.h"
#include "ui/share/share_routes.h"
#include "ui/statistics/filter/stat_filter_page_for_mobile.h"
#include "ui/statistics/page/stat_page_routes.h"
#include "ui/tags/tag_routes.h"
#include "ui/web/web_routes.h"
#include "ui/widget/image/image_routes.h"
#include "ui/widget/notice/notice_routes.h"

void registerAppRoutes()
{
    registerAccountRoutes();
    registerAssetRoutes();
    registerBillPreviewRoutes();
    registerBillPreviewV2Routes();
    registerBudgetRoutes();
    registerCardRoutes();
    registerChooserRoutes();
    registerCurrencyRoutes();
    registerCycleRoutes();
    registerBillDisplayRoutes();
    registerBillEntryRoutes();
    registerImageRoutes();
    registerHomeMobileRoutes();
    registerStatisticsRoutes();
    registerBillBatchRoutes();
    registerSearchRoutes();
    registerStatPageRoutes();
    registerLoginRoutes();
    registerWebRoutes();
    registerImageCropRoutes();
    registerNoticeRoutes();
    registerExportRoutes();
    registerImportRoutes();
    registerShareRoutes();
    registerBookRoutes();
    registerCategoryRoutes();
    registerTagRoutes();
    registerFeedbackRoutes();
    registerSavingPlanRoutes();
    registerSettingsRoutes();
    registerLabsRoutes();
    registerAutoRoutes();
}

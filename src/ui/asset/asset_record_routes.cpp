/*
 * Registers the named routes of the asset, loan and balance sheet pages. Each builder turns a map
 * of loosely typed arguments into a page and wraps it in a route, with defaults for values that
 * are absent. Two of them start a read from local storage and return their route without waiting
 * for it, so the page fills in later. The trend route gives way to the set-up page until asset
 * records are set up.
 */
#include "ui/asset/asset_record_routes.h"

#include "assetrecord/setup/asset_record_setup.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/async/fire_and_forget.h"
#include "core/records/local_records.h"
#include "ui/asset/debtloan/debt_asset_detail_page.h"
#include "ui/asset/debtloan/debt_loan_home_page.h"
#include "ui/asset/group/asset_group_page.h"
#include "ui/asset/order/asset_sort_page.h"
#include "ui/asset/preview/hide_asset_page.h"
#include "ui/assetrecord/asset_line_page.h"
#include "ui/assetrecord/asset_record_setting_page.h"
#include "ui/assetrecord/asset_trend_page.h"
#include "ui/assetrecord/balance_sheet_views.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"

#include <QPointer>
#include <QVBoxLayout>

namespace asset_record_routes_detail {
// Goes by the route's name instead of making the page, so the set-up test in that route's builder
// runs again.
void pushTrend(QWidget *nav)
{
    NamedRoutes::push(Routes::kAssetTrend, {}, nav);
}

// The value line of the account with that id (a link names the account by
// id): the page goes in once the account is read.
QWidget *assetLineById(qint64 id)
{
    // A builder must return its widget at once, but the account is read asynchronously, so an
    // empty host is returned and filled later. It stays empty when the read fails or finds no
    // account.
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("asset_line_by_id"));
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    fireAndForget(
        [](QPointer<QWidget> h, qint64 assetId) -> QCoro::Task<> {
            auto find = LocalRecords::account(assetId);
            const Result<std::optional<Asset>> a = co_await std::move(find);
            // Tests three things in turn: the host may have been closed during the read, the read
            // may have failed, and the id may match no account.
            if (h && a && a.value())
                h->layout()->addWidget(new AssetLinePage(*a.value()));
        }(host, id),
        "asset line by id");
    return host;
}
} // namespace asset_record_routes_detail

// Must run before one of these routes is pushed by name. The builders run at navigation, not here,
// so each push makes a new page.
void registerAssetRecordRoutes()
{
    NamedRoutes::define(Routes::kDebtLoanHome, [](const QVariantMap &args) {
        return pageRoute(Routes::kDebtLoanHome,
            new DebtLoanHomePage(args.value(QStringLiteral("stype"), int(Asset::stypeDebt)).toInt(),
                args.value(QStringLiteral("status"), 0).toInt()));
    });
    // Without an "asset" argument the page receives a default-constructed Asset.
    NamedRoutes::define(Routes::kDebtAssetDetail, [](const QVariantMap &args) {
        return pageRoute(Routes::kDebtAssetDetail,
            new DebtAssetDetailPage(args.value(QStringLiteral("asset")).value<Asset>()));
    });
    // The return type is written out so that the page and the overlay branch both yield a Route *.
    NamedRoutes::define(Routes::kAssetSort, [](const QVariantMap &args) -> Route * {
        AssetSortPresenter::Section section;
        section.type = args.value(QStringLiteral("type"), int(Asset::typeCommon)).toInt();
        section.stype = args.value(QStringLiteral("stype"), -1).toInt();
        section.status = args.value(QStringLiteral("status"), 0).toInt();
        section.groupId = args.value(QStringLiteral("groupId")).toString();
        // An absent value converts to false, so the full page is the default and the dialog has to
        // be asked for.
        const bool sheet = args.value(QStringLiteral("asSheet")).toBool();
        auto *page = new AssetSortPage(section, args.value(QStringLiteral("groupName")).toString(), sheet);
        if (!sheet)
            return pageRoute(Routes::kAssetSort, page);
        OverlayOptions o;
        o.routeName = Routes::kAssetSort;
        page->setMinimumSize(420, 560);
        return makeOverlayRoute(OverlayKind::Dialog, page, o);
    });
    NamedRoutes::define(Routes::kAssetGroup,
        [](const QVariantMap &) { return pageRoute(Routes::kAssetGroup, new AssetGroupPage()); });
    // "groups" (a std::vector<AssetGroup>) in their order now; the result is
    // true once a new order was saved.
    NamedRoutes::define(Routes::kAssetGroupSort, [](const QVariantMap &args) {
        return pageRoute(Routes::kAssetGroupSort,
            new AssetGroupSortPage(args.value(QStringLiteral("groups")).value<std::vector<AssetGroup>>()));
    });
    NamedRoutes::define(Routes::kHideAssetList,
        [](const QVariantMap &) { return pageRoute(Routes::kHideAssetList, new HideAssetListPage()); });
    NamedRoutes::define(Routes::kAssetRecordSetting, [](const QVariantMap &) {
        return pageRoute(
            Routes::kAssetRecordSetting, new AssetRecordSettingPage(asset_record_routes_detail::pushTrend));
    });
    // "onDone" (an AssetRecordDone) runs once the records are set up.
    NamedRoutes::define(Routes::kAssetRecordInit, [](const QVariantMap &args) {
        return pageRoute(Routes::kAssetRecordInit,
            new AssetRecordInitPage(args.value(QStringLiteral("onDone")).value<AssetRecordDone>()));
    });
    // The set-up comes first while asset records were never set up.
    // "sheet" (a std::shared_ptr<BalanceSheet>) is the month the trend starts at.
    NamedRoutes::define(Routes::kAssetTrend, [](const QVariantMap &args) {
        // Tested at each build, so the trend opens as soon as the set-up is done. The arguments
        // are not passed on to the set-up page.
        if (!AssetRecordSetup::isSetUp())
            return NamedRoutes::build(Routes::kAssetRecordSetting);
        return pageRoute(Routes::kAssetTrend,
            new AssetTrendPage(args.value(QStringLiteral("sheet")).value<std::shared_ptr<BalanceSheet>>()));
    });
    // One month's sheet by "year" and "month" (the current month when absent),
    // read from the month values as the page's own reload does; or the one
    // already read, as "sheet" (a std::shared_ptr<BalanceSheet>).
    NamedRoutes::define(Routes::kBalanceSheetDetail, [](const QVariantMap &args) {
        // A sheet that is passed in wins over "year" and "month", which are then ignored.
        if (auto sheet = args.value(QStringLiteral("sheet")).value<std::shared_ptr<BalanceSheet>>()) {
            // The month filter comes from the sheet's own time: one that falls in March 2024 gives
            // the filter for 2024 and 3. It is read before the sheet is moved into the page.
            const QDate d = fromSeconds(sheet->timeInSec).date();
            return pageRoute(Routes::kBalanceSheetDetail,
                new BalanceSheetDetailPage(
                    DateFilter::newMonthFilter(d.year(), d.month()), std::move(sheet)));
        }
        const QDate today = fromSeconds(nowSeconds()).date();
        // Year and month fall back separately: if today is in May 2024, "month" 3 alone means
        // March 2024, and "year" 2023 alone means May 2023.
        const int year = args.value(QStringLiteral("year"), today.year()).toInt();
        const int month = args.value(QStringLiteral("month"), today.month()).toInt();
        // Starts with a sheet that carries only the month's time; the read below is not awaited,
        // so the page can appear before its values do.
        auto *page = new BalanceSheetDetailPage(DateFilter::newMonthFilter(year, month),
            std::make_shared<BalanceSheet>(AssetSnapshot::getDataTimeInSec(year, month)));
        fireAndForget(page->_loadBalanceSheetFromDB(-1), "balance sheet by name");
        return pageRoute(Routes::kBalanceSheetDetail, page);
    });
    NamedRoutes::define(Routes::kAssetLine, [](const QVariantMap &args) {
        // An "asset" wins over an "id", since it needs no read. The id may be a number or its
        // text, as toLongLong() converts both; text that is no number becomes 0.
        if (!args.contains(QStringLiteral("asset")) && args.contains(QStringLiteral("id")))
            return pageRoute(Routes::kAssetLine,
                asset_record_routes_detail::assetLineById(args.value(QStringLiteral("id")).toLongLong()));
        return pageRoute(
            Routes::kAssetLine, new AssetLinePage(args.value(QStringLiteral("asset")).value<Asset>()));
    });
}

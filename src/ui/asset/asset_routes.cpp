/*
 * Sets up how the account screens open when they are asked for by name. Every name gets a builder
 * that turns the caller's argument map into a route, so no page is created until its name is
 * opened. Edit, delete and detail go through byAccount, which shows a loading overlay first and
 * then passes the navigator and the account, if one was found, to a callback that carries on from
 * there. The account, loan and debt forms read their arguments directly and have their routes
 * passed through DiscardGuard together with the page.
 */
#include "ui/asset/asset_routes.h"

#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/asset/asset_helper.h"
#include "ui/asset/asset_record_routes.h"
#include "ui/asset/asset_route_loader.h"
#include "ui/asset/credit/grace_period_list_page.h"
#include "ui/asset/debtloan/append_debt_page.h"
#include "ui/asset/debtloan/pay_debt_page.h"
#include "ui/asset/debtloan/submit_loan_page.h"
#include "ui/asset/detail/asset_detail_page.h"
#include "ui/asset/preview/asset_list_page.h"
#include "ui/asset/submit/asset_form_kit.h"
#include "ui/asset/submit/submit_asset_common_widget.h"
#include "ui/chooser/choose_asset_type_sheet_v2.h"
#include "ui/common/discard_guard.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/widget/pillbar/asset_info_sheet_v2.h"

#include <memory>

namespace {
// Opens `open` with the account of args "asset", or the one read by args "id".
Route *byAccount(const QString &name, const QVariantMap &args, AssetRouteLoader::Open open)
{
    OverlayOptions o;
    o.routeName = name;
    // An account handed over whole spares the lookup by id. A missing argument is an invalid
    // QVariant, which cannot convert, so it falls through to the id below.
    if (args.value(QStringLiteral("asset")).canConvert<Asset>()) {
        auto *loader
            = new AssetRouteLoader(args.value(QStringLiteral("asset")).value<Asset>(), std::move(open));
        return makeOverlayRoute(OverlayKind::Loading, loader, o);
    }
    // Going through a string lets the id arrive as a number or as text. Without a readable number
    // it becomes 0, and the lookup then runs with 0.
    const qint64 id = args.value(QStringLiteral("id")).toString().toLongLong();
    return makeOverlayRoute(OverlayKind::Loading, new AssetRouteLoader(id, std::move(open)), o);
}

// Chooses the page by account type and pushes it. The page is built without a parent, so until the
// push succeeds this function owns it and has to delete it when `nav` is no Navigator.
void pushDetail(QWidget *nav, const Asset &a)
{
    QWidget *page = a.type == Asset::typeCredit ? static_cast<QWidget *>(new CreditAssetDetailPage(a))
                                                : static_cast<QWidget *>(new CommonAssetDetailPage(a));
    if (auto *n = qobject_cast<Navigator *>(nav))
        n->push(gotoPageRoute(page, Routes::kAssetDetail));
    else
        delete page;
}
} // namespace

// The record routes are registered from here as well, so one call covers both sets.
void registerAssetRoutes()
{
    registerAssetRecordRoutes();
    // The account sheet's Delete runs the asset screens' deletion.
    setAssetDeleteFlow([](QWidget *context, Asset asset) {
        return AssetHelper::showDeleteConfirmDialog(context, std::move(asset));
    });
    NamedRoutes::define(Routes::kAssetList,
        [](const QVariantMap &) { return pageRoute(Routes::kAssetList, new AssetListPage()); });
    // A sheet in narrow windows, a dialog otherwise ("mobile" says which).
    NamedRoutes::define(Routes::kGracePeriodList, [](const QVariantMap &args) {
        DVBottomSheetV2::Options frame;
        frame.title = S::grace_period();
        frame.subtitle = S::grace_period_group();
        frame.child = new GracePeriodListPage();
        frame.heightFactor = 0.8;
        auto *sheet = new DVBottomSheetV2(std::move(frame));
        // Without the argument this is false, which gives the dialog.
        const bool mobile = args.value(QStringLiteral("mobile")).toBool();
        OverlayOptions o;
        o.routeName = Routes::kGracePeriodList;
        return makeOverlayRoute(mobile ? OverlayKind::Sheet : OverlayKind::Dialog, sheet, o);
    });
    // By the time the callback runs the loader has closed its own route. If no account was found
    // nothing more opens, and the user is back on the screen they came from.
    NamedRoutes::define(Routes::kAssetEdit, [](const QVariantMap &args) {
        return byAccount(Routes::kAssetEdit, args, [](QWidget *nav, const std::optional<Asset> &a) {
            if (a)
                AssetHelper::gotoEdit(nav, *a);
        });
    });
    NamedRoutes::define(Routes::kAssetDeleteConfirmDialog, [](const QVariantMap &args) {
        return byAccount(
            Routes::kAssetDeleteConfirmDialog, args, [](QWidget *nav, const std::optional<Asset> &a) {
                if (a)
                    AssetHelper::deleteAsset(nav, *a);
            });
    });
    // Credit and common accounts get their page pushed at once. Debts and loans go on to a second
    // named route with the account already read passed along as "asset", and any remaining type
    // ends in a toast.
    NamedRoutes::define(Routes::kAssetDetail, [](const QVariantMap &args) {
        return byAccount(Routes::kAssetDetail, args, [](QWidget *nav, const std::optional<Asset> &a) {
            if (!a)
                return;
            if (a->type == Asset::typeCredit || a->isCommon())
                pushDetail(nav, *a);
            else if (a->type == Asset::typeDebtLoan || a->type == 6)
                NamedRoutes::push(
                    Routes::kDebtAssetDetail, { { QStringLiteral("asset"), QVariant::fromValue(*a) } }, nav);
            else
                toast(S::not_support());
        });
    });
    NamedRoutes::define(Routes::kChooseAssetTypeSheetV2, [](const QVariantMap &args) {
        // The callback has to reach the sheet, but it is built before the sheet exists. The shared
        // holder starts out null, is filled right after construction, and turns null again once
        // the sheet is destroyed.
        auto held = std::make_shared<QPointer<QWidget>>();
        auto *sheet = new ChooseAssetTypeSheetV2(
            [held](const AssetType &type, const std::optional<Bank> &bank) {
                if (!*held)
                    return;
                // The navigator is looked up before the pop, because afterwards the sheet may be
                // gone and could no longer lead to it. The pop comes before the form is shown, so
                // that it takes away the sheet and not the new form.
                QPointer<Navigator> nav = Navigator::of(*held);
                if (!nav)
                    return;
                nav->pop();
                // Debts and loans have their own form.
                if (type.type == Asset::typeDebtLoan)
                    SubmitLoanPage::show(nav, type.stype.value_or(Asset::stypeDebt), std::nullopt);
                else
                    SubmitAssetCommonWidget::show(nav, type, bank, std::nullopt);
            },
            args.value(QStringLiteral("showInstallment")).toBool());
        *held = sheet;
        // The tall form it opens in from the account form, counted among
        // the open sheets.
        SheetV2Options o;
        o.isOverHalf = true;
        o.routeName = Routes::kChooseAssetTypeSheetV2;
        return sheetV2Route(sheet, o);
    });
    // "assetType" and "bank" start a new account of that type (of that bank);
    // "asset" edits one. "desktop" opens the form as a dialog.
    NamedRoutes::define(Routes::kSubmitAssetCommonWidget, [](const QVariantMap &args) {
        // Each argument is optional on its own: one that is absent or of another type leaves its
        // value empty, and the form receives it that way.
        std::optional<AssetType> type;
        std::optional<Bank> bank;
        std::optional<Asset> edit;
        if (args.value(QStringLiteral("assetType")).canConvert<AssetType>())
            type = args.value(QStringLiteral("assetType")).value<AssetType>();
        if (args.value(QStringLiteral("bank")).canConvert<Bank>())
            bank = args.value(QStringLiteral("bank")).value<Bank>();
        if (args.value(QStringLiteral("asset")).canConvert<Asset>())
            edit = args.value(QStringLiteral("asset")).value<Asset>();
        auto *page = new SubmitAssetCommonWidget(std::move(type), std::move(bank), std::move(edit));
        return DiscardGuard::install(assetFormRoute(page, Routes::kSubmitAssetCommonWidget,
                                         args.value(QStringLiteral("desktop")).toBool()),
            page);
    });
    NamedRoutes::define(Routes::kSubmitLoan, [](const QVariantMap &args) {
        std::optional<Asset> edit;
        if (args.value(QStringLiteral("asset")).canConvert<Asset>())
            edit = args.value(QStringLiteral("asset")).value<Asset>();
        // Without "stype" the form starts as a debt. An account in "asset" is passed on for
        // editing.
        const int stype = args.value(QStringLiteral("stype"), int(Asset::stypeDebt)).toInt();
        auto *page = new SubmitLoanPage(stype, edit);
        return DiscardGuard::install(
            assetFormRoute(page, Routes::kSubmitLoan, args.value(QStringLiteral("desktop")).toBool()), page);
    });
    NamedRoutes::define(Routes::kAppendDebt, [](const QVariantMap &args) {
        std::optional<Asset> account;
        std::optional<Bill> bill;
        if (args.value(QStringLiteral("asset")).canConvert<Asset>())
            account = args.value(QStringLiteral("asset")).value<Asset>();
        if (args.value(QStringLiteral("bill")).canConvert<Bill>())
            bill = args.value(QStringLiteral("bill")).value<Bill>();
        // With a bill the page edits that bill; without one it adds a new bill to the account.
        auto *page = new AppendDebtPage(account, bill);
        return DiscardGuard::install(pageRoute(Routes::kAppendDebt, page), page);
    });
    NamedRoutes::define(Routes::kPayDebt, [](const QVariantMap &args) {
        // The caller has to supply "asset" here. Unlike the routes above there is no empty case:
        // value<Asset>() on a missing argument yields a default-constructed account.
        auto *page = new PayDebtPage(args.value(QStringLiteral("asset")).value<Asset>());
        return DiscardGuard::install(pageRoute(Routes::kPayDebt, page), page);
    });
}

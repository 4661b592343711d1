/*
 * Defines the route that opens the bill entry page and translates its loose argument map into
 * SubmitBillArgs. Opening closes any earlier page, builds the new one, remembers it, starts it and
 * returns its route.
 */
#include "ui/billentry/bill_entry_routes.h"

#include "core/async/fire_and_forget.h"
#include "ui/billentry/submit_bill_page.h"
#include "ui/navigator/named_routes.h"

#include <QPointer>

namespace {

std::optional<qint64> idOf(const QVariantMap &args, const QString &key)
{
    const QVariant v = args.value(key);
    // A missing or null value becomes nullopt, which keeps "not given" apart from a real 0.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

QPointer<SubmitBillPage> &openPage()
{
    // The QPointer turns null by itself when the page is deleted, so the route never calls
    // closePage on a dead page.
    static QPointer<SubmitBillPage> page;
    return page;
}

} // namespace

SubmitBillArgs submitBillArgsOf(const QVariantMap &args)
{
    SubmitBillArgs a;
    if (args.contains(QStringLiteral("editBill")))
        a.editBill = args.value(QStringLiteral("editBill")).value<Bill>();
    a.isCopy = args.value(QStringLiteral("isCopy"), false).toBool();
    a.fromAuto = args.value(QStringLiteral("fromAuto"), false).toBool();
    a.billTime = idOf(args, QStringLiteral("billTime"));
    a.initType = args.value(QStringLiteral("initType"), int(Bill::Spend)).toInt();
    a.initAssetId = idOf(args, QStringLiteral("initAssetId"));
    a.transferInAssetId = idOf(args, QStringLiteral("transferInAssetId"));
    if (args.contains(QStringLiteral("initImagePaths")))
        a.initImagePaths = args.value(QStringLiteral("initImagePaths")).toStringList();
    // A missing key gives an invalid variant, which can't be converted, so onSuccess then keeps
    // its default.
    if (args.value(QStringLiteral("onSuccess")).canConvert<BillSavedCallback>())
        a.onSuccess = args.value(QStringLiteral("onSuccess")).value<BillSavedCallback>();
    return a;
}

void registerBillEntryRoutes()
{
    NamedRoutes::define(Routes::kSubmitBill, [](const QVariantMap &args) {
        // At most one entry page is open.
        if (QPointer<SubmitBillPage> previous = openPage())
            previous->closePage();
        auto *page = new SubmitBillPage(submitBillArgsOf(args));
        openPage() = page;
        // The route is returned without waiting for start() to finish.
        fireAndForget(page->start(), "SubmitBillPage.start");
        return pageRoute(Routes::kSubmitBill, page);
    });
}

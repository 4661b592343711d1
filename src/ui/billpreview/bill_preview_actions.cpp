#include "ui/billpreview/bill_preview_actions.h"

#include "bean/book_member.h"
#include "core/async/fire_and_forget.h"
#include "core/bill/bill_links_loader.h"
#include "core/config/server_host_config.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "core/upload/file_item.h"
#include "generated/l10n/s.h"
#include "ui/billpreview/bill_handler.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/simple_option_list_sheet.h"

#include <QApplication>
#include <QClipboard>

namespace BillPreviewActions {

using Tap = BillPreviewContent::Tap;

QString actionText(BillPreviewContent::Action action)
{
    // In the order of the actions: copy, refund, edit, delete.
    static QString (*const texts[])()
        = { &S::copy_bill, &S::refund_title, &S::common_edit, &S::common_delete };
    return texts[int(action)]();
}

QString rowName(const QString &prefix, BillPreviewContent::RowKind kind)
{
    static const char *names[] = { "money", "fee", "received", "category", "owner", "source", "account",
        "time", "tags", "images", "remark" };
    return prefix + QLatin1String(names[int(kind)]);
}

void runAction(
    QWidget *sheet, const Bill &bill, BillPreviewContent::Action action, const std::function<void()> &refund)
{
    using Action = BillPreviewContent::Action;
    switch (action) {
    case Action::Copy:
        return copyBill(sheet, bill);
    case Action::Refund:
        return refund();
    case Action::Edit:
        return editBill(sheet, bill);
    case Action::Delete:
        return deleteBill(sheet, bill);
    }
}

void copyBill(QWidget *sheet, const Bill &bill)
{
    if (Bill::isOtherUserBill(&bill)) {
        toast(S::error_can_not_option_other_bill());
        return;
    }
    const Bill copy = bill; // the sheet's own copy goes with its route
    QPointer<Navigator> nav = Navigator::of(sheet);
    closeRouteOf(sheet);
    NamedRoutes::push(Routes::kSubmitBill,
        { { QStringLiteral("editBill"), QVariant::fromValue(copy) }, { QStringLiteral("isCopy"), true } },
        nav);
}

void editBill(QWidget *sheet, const Bill &bill)
{
    const Bill copy = bill;
    QPointer<Navigator> nav = Navigator::of(sheet);
    closeRouteOf(sheet);
    BillHandler::onEditBill(nav, copy);
}

void deleteBill(QWidget *sheet, const Bill &bill)
{
    QPointer<QWidget> self = sheet;
    BillHandler::onDeleteBill(sheet, bill, [self] {
        if (self)
            closeRouteOf(self);
    });
}

void rowTapped(QWidget *sheet, const Bill &bill, Tap tap, const AccountChoiceLook &accounts)
{
    switch (tap) {
    case Tap::CategoryStat:
        NamedRoutes::push(
            Routes::kSingleStat, { { QStringLiteral("bill"), QVariant::fromValue(bill) } }, sheet);
        break;
    case Tap::MemberStat: {
        const BookMember member(bill.bookId, bill.userName, bill.userid);
        NamedRoutes::push(
            Routes::kSingleStat, { { QStringLiteral("member"), QVariant::fromValue(member) } }, sheet);
        break;
    }
    case Tap::Instalments:
        NamedRoutes::push(Routes::kRepeatTaskTab, { { QStringLiteral("tab"), 0 } }, sheet);
        break;
    case Tap::RepeatTasks:
        NamedRoutes::push(Routes::kRepeatTaskTab, { { QStringLiteral("tab"), 1 } }, sheet);
        break;
    case Tap::Accounts:
        fireAndForget(openAccounts(sheet, bill, accounts), "detail sheet accounts");
        break;
    case Tap::CopyRemark:
        QApplication::clipboard()->setText(bill.remark.value_or(QString()));
        toast(S::remark_has_copied());
        break;
    case Tap::None:
        break;
    }
}

void openImages(QWidget *sheet, const Bill &bill, int index)
{
    // Every entry keeps its place, so the index of the tapped thumbnail
    // still points at its picture.
    QList<FileItemPtr> items;
    for (const QString &key : bill.images.value_or(QStringList())) {
        FileItem::Params p;
        p.fileKey = key;
        p.finalUrl = Bill::getImageUrl(key, BillImageSize::large);
        p.uploadSource = QStringLiteral("bill_image");
        items << makeFileItem(std::move(p));
    }
    NamedRoutes::push(Routes::kImagePreview,
        { { QStringLiteral("images"), QVariant::fromValue(items) }, { QStringLiteral("index"), index } },
        sheet);
}

QCoro::Task<> openAccounts(QPointer<QWidget> sheet, Bill bill, AccountChoiceLook look)
{
    if (!sheet || Bill::isOtherUserBill(&bill))
        co_return;
    const QString userId = SessionContext::instance().loginUserId();
    auto found = co_await BillLinksLoader::loadAccounts(bill, userId);
    if (!sheet || !found.ok() || found.value().empty())
        co_return;
    const std::vector<Asset> accounts = std::move(found).value();
    if (accounts.size() == 1) {
        openAccount(sheet, accounts.front());
        co_return;
    }
    const auto icon = [&look](const QString &file) {
        return look.serverIcons ? ServerHostConfig::getResUrl(file) : QStringLiteral("assets/icons/") + file;
    };
    SimpleOptionListSheetOptions o;
    o.title = S::goto_asset_details();
    if (look.iconSize > 0)
        o.iconSize = look.iconSize;
    QList<QString> icons;
    for (const Asset &a : accounts) {
        o.options << a.name;
        if (a.stype == 52)
            icons << icon(QStringLiteral("ic_asset_loan.svg"));
        else if (a.type == 5)
            icons << icon(QStringLiteral("ic_asset_debt.svg"));
        else
            icons << a.icon.value_or(QString());
    }
    o.icons = icons;
    o.semanticsIdentifier = look.semanticsIdentifier;
    const QString backTo = look.sheetRouteName;
    o.onSelected = [accounts, sheet, backTo](int i, const QString &) {
        if (!sheet || i < 0 || i >= int(accounts.size()))
            return;
        if (Navigator *nav = Navigator::of(sheet))
            nav->popUntilNamed(backTo);
        openAccount(sheet, accounts[size_t(i)]);
    };
    auto *choice = new SimpleOptionListSheet(std::move(o));
    pushOverlay(sheet, OverlayKind::Sheet, choice,
        choice->overlayOptions(sheet->window()->size(), look.semanticsIdentifier));
}

void openAccount(QWidget *context, const Asset &asset)
{
    NamedRoutes::push(
        Routes::kAssetDetail, { { QStringLiteral("id"), QString::number(asset.assetId) } }, context);
}

} // namespace BillPreviewActions

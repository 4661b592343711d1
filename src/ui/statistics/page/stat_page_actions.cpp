/*
 * Opens the sheets, pages and dialogs behind the statistics taps. The sheet openers take their
 * options from `filters`, which reads the shared filter providers at the call, and pass a newly
 * built sheet with its own name to `BillListSheetV2::open`. The image gallery and the
 * reimbursement page go through `NamedRoutes` with keyed arguments instead. No state is kept here,
 * so the calls need no order.
 */
#include "ui/statistics/page/stat_page_actions.h"

#include "bean/book_member.h"
#include "core/async/fire_and_forget.h"
#include "core/search/bill_image_gallery_data.h"
#include "core/statistics/stat_filter_providers.h"
#include "generated/l10n/s.h"
#include "ui/billsheets/bill_list_by_bill_flag_v2.h"
#include "ui/billsheets/bill_list_by_category_v2.h"
#include "ui/billsheets/bill_list_by_date_v2.h"
#include "ui/billsheets/bill_list_by_member_v2.h"
#include "ui/billsheets/bill_list_by_refund_diff_v2.h"
#include "ui/billsheets/bill_list_by_transfee_sheet_v2.h"
#include "ui/billsheets/bill_list_by_type_sheet_v2.h"
#include "ui/navigator/named_routes.h"
#include "ui/widget/dialog/dv_dialog_react.h"

BillListFilterOptions StatPageActions::filters(const QString &title, bool withMember)
{
    StatFilterProviders &p = statFilters();
    BillListFilterOptions o;
    o.sheet.title = title;
    o.dateFilter = p.dateFilter();
    o.bookFilter = p.bookFilter();
    // When left out, the member filter keeps its default in the options; `openFlag` and
    // `openMember` ask for this.
    if (withMember)
        o.memberFilter = p.memberFilter();
    o.currencyFilter = p.currencyFilter();
    o.tagsFilter = p.tagsFilter();
    o.categoriesFilter = p.categoriesFilter();
    return o;
}

void StatPageActions::openByType(QWidget *context, int billType, const QString &title)
{
    BillListSheetV2::open(context, new BillListByTypeSheetV2(filters(title), billType, false),
        QStringLiteral("stat_type_sheet"));
}

void StatPageActions::openFee(QWidget *context, bool isFee, const QString &title)
{
    BillListSheetV2::open(
        context, new BillListByTransfeeSheetV2(filters(title), isFee), QStringLiteral("stat_fee_sheet"));
}

void StatPageActions::openRefundDiff(QWidget *context, const QString &title)
{
    BillListSheetV2::open(
        context, new BillListByRefundDiffV2(filters(title)), QStringLiteral("stat_refund_diff_sheet"));
}

void StatPageActions::openFlag(
    QWidget *context, double notBudget, double notCount, int kind, const QString &title)
{
    BillListSheetV2::open(context, new BillListByBillFlagV2(filters(title, false), notBudget, notCount, kind),
        QStringLiteral("stat_flag_sheet"));
}

void StatPageActions::openByDate(QWidget *context, const DateFilter &date)
{
    BillListFilterOptions o = filters(S::bill_list_title());
    // The date must be replaced after `filters` has run, since that fills in the statistics' own
    // date; the book, member, currency, tags and categories stay as read.
    o.dateFilter = date;
    BillListSheetV2::open(context, new BillListByDateV2(o), QStringLiteral("stat_date_sheet"));
}

void StatPageActions::openByCategory(QWidget *context, const CategoryStat &stat)
{
    // The category is dereferenced below, so a stat without one opens nothing.
    if (!stat.category)
        return;
    BillListFilterOptions o = filters(S::bill_list_title());
    const BookFilter *books = statFilters().bookFilter();
    const std::optional<BookConfig> config = books ? books->getBookConfig() : std::nullopt;
    BillListSheetV2::open(context, new BillListByCategoryV2(o, *stat.category, config, true),
        QStringLiteral("stat_category_sheet"));
}

void StatPageActions::openMember(QWidget *context, const MemberStat &member, int side)
{
    const BookFilter *books = statFilters().bookFilter();
    // Without a book filter the book id is -1, and a missing user id becomes an empty string; the
    // name is passed on as it is, present or not.
    const BookMember m(books ? books->firstId() : -1, member.userName, member.userid.value_or(QString()));
    // The sheet is given the member itself, so the statistics' member filter is left out. The
    // localized text follows the name, and is the whole title when the member has no name.
    BillListFilterOptions o
        = filters(member.userName.value_or(QString()) + S::member_stat_list_prefix(), false);
    BillListSheetV2::open(context, new BillListByMemberV2(o, m, side), QStringLiteral("stat_member_sheet"));
}

void StatPageActions::openBxManage(QWidget *context, int type)
{
    NamedRoutes::push(Routes::kBxManage, { { QStringLiteral("type"), type } }, context);
}

void StatPageActions::openGallery(QWidget *context)
{
    // Scoped to the statistics' date, book, member, tags and categories;
    // the currency filter is not carried.
    StatFilterProviders &p = statFilters();
    const BookFilter *books = p.bookFilter();
    const BookMemberFilter *members = p.memberFilter();
    // Both filter pointers may be null: the books then become an empty list and the members an
    // empty set.
    const BillImageGalleryArgs args
        = BillImageGalleryArgs::fromStatistics(p.dateFilter(), books ? books->books() : QList<Book>(),
            p.tagsFilter(), p.categoriesFilter(), members ? members->asSet() : QSet<QString>());
    NamedRoutes::push(
        Routes::kBillImageGallery, { { QStringLiteral("args"), QVariant::fromValue(args) } }, context);
}

void StatPageActions::showTips(QWidget *context, const QString &title, const QString &message)
{
    DVDialogReact::Options o;
    o.title = title;
    o.message = message;
    o.withCancel = false;
    o.actionText = S::common_confirm();
    // The dialog's result is not used: the method starts it and returns without waiting for an
    // answer.
    fireAndForget(
        showDialogReact(context, new DVDialogReact(o), true, QStringLiteral("stat_tips_dialog")), "统计提示");
}

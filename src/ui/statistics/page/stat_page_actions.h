#pragma once

#include "bean/billlist/base_stat.h"
#include "bean/filter/date_filter.h"
#include "ui/billfilter/abs_bill_list_by_filter_sheet.h"

#include <QString>
#include <QWidget>

// What the statistics views open on a tap: bill-list sheets narrowed by the
// statistics filters as they are at the moment of the tap, the
// reimbursement page and the image gallery.
class StatPageActions {
public:
    // The date, book, member, currency, tags and categories filters.
    static BillListFilterOptions filters(const QString &title, bool withMember = true);

    static void openByType(QWidget *context, int billType, const QString &title);
    static void openFee(QWidget *context, bool isFee, const QString &title);
    static void openRefundDiff(QWidget *context, const QString &title);
    static void openFlag(QWidget *context, double notBudget, double notCount, int kind, const QString &title);
    static void openByDate(QWidget *context, const DateFilter &date);
    static void openByCategory(QWidget *context, const CategoryStat &stat);
    static void openMember(QWidget *context, const MemberStat &member, int side);
    static void openBxManage(QWidget *context, int type);
    static void openGallery(QWidget *context);
    // A tips dialog: the title and lines, closed by Confirm or a tap outside.
    static void showTips(QWidget *context, const QString &title, const QString &message);
};

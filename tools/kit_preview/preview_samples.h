#pragma once

#include "common/records/bill.h"

// The names a sample lunch expense shows, in the picture's language.
struct LunchTexts {
    const char *category;
    const char *account;
    const char *remark;
    const char *tripTag;
    const char *workTag;
};

// `b` as a lunch on the team: category 7, account 3, entered by Amy, two
// tags, both marks and a coupon of `coupon`.
inline Bill asLunch(Bill b, const LunchTexts &t, double coupon)
{
    Category c(0);
    c.id = 7;
    c.name = QString::fromUtf8(t.category);
    b.category = c;
    b.cateid = 7;
    b.fromact = QString::fromUtf8(t.account);
    b.assetid = 3;
    b.userName = QStringLiteral("Amy");
    b.remark = QString::fromUtf8(t.remark);
    Tag trip;
    trip.id = QStringLiteral("t1");
    trip.name = QString::fromUtf8(t.tripTag);
    Tag work;
    work.id = QStringLiteral("t2");
    work.name = QString::fromUtf8(t.workTag);
    b.tagList = QList<Tag> { trip, work };
    b.setFlag(3);
    b.setFeeOrCoupon(-coupon);
    return b;
}

#include "bean/bill_image_item.h"

#include "common/records/record_services.h"

QList<BillImageItem> BillImageItem::fromBill(const Bill &bill)
{
    QList<BillImageItem> out;
    if (!bill.images)
        return out;
    BillImageItem common;
    common.billId = bill.id;
    common.billType = bill.type;
    const auto currency = bill.getCurrencyExtra();
    common.money = currency ? currency->srcValue : bill.money;
    common.currencySymbol = currency && currency->srcSymbol ? *currency->srcSymbol : recordBaseCurrency();
    common.categoryName = bill.category && bill.category->name ? bill.category->name : bill.catename;
    common.time = bill.time;
    common.accountText = bill.getDescInfo();
    common.remark = bill.remark;
    if (bill.tagList)
        for (const Tag &t : *bill.tagList)
            if (!t.name.isEmpty())
                common.tagNames << t.name;
    common.userName = bill.userName;
    for (int i = 0; i < bill.images->size(); ++i) {
        BillImageItem item = common;
        const QString &image = bill.images->at(i);
        item.key = QString::number(bill.id) + QLatin1Char('_') + QString::number(i);
        item.largeUrl = Bill::getImageUrl(image, BillImageSize::large);
        item.mediumUrl = Bill::getImageUrl(image, BillImageSize::medium);
        item.imageIndex = i;
        out << item;
    }
    return out;
}

#pragma once

#include "common/records/bill.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One image of one bill as the bill-image gallery shows it.
class BillImageItem {
public:
    QString key; // bill id, "_" and the image's position: unique per image
    std::optional<QString> largeUrl;
    std::optional<QString> mediumUrl;
    qint64 billId = -1;
    int billType = 0;
    double money = 0;
    QString currencySymbol;
    std::optional<QString> categoryName;
    qint64 time = 0;
    std::optional<QString> accountText;
    std::optional<QString> remark;
    QStringList tagNames;
    std::optional<QString> userName;
    int imageIndex = 0;

    // One item per image of the bill, in the order of its images.
    static QList<BillImageItem> fromBill(const Bill &bill);
};

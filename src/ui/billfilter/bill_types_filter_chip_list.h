#pragma once

#include <QWidget>

// The bill-type filter of the import-pack list: a placeholder of zero size
// that the page places as its second list entry.
class BillTypesFilterChipList : public QWidget {
public:
    explicit BillTypesFilterChipList(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("bill_types_filter_chip_list"));
        setFixedSize(0, 0);
    }
    QSize sizeHint() const override { return { 0, 0 }; }
};

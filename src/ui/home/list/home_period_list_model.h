#pragma once

#include "ui/billlist/bill_list_model.h"

// The desktop home's bill list model. A paged period holds its first days
// only: once every held row is shown, the view's next fetch asks the list
// (moreWanted) to read the days after them.
class HomePeriodListModel : public BillListModel {
    Q_OBJECT
public:
    using BillListModel::BillListModel;

    // Whether days after the held ones are still in the file.
    void setMoreToRead(bool more) { _more = more; }
    bool moreToRead() const { return _more; }

    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    void moreWanted();

private:
    bool _more = false;
};

#pragma once

#include "bean/billlist/range_bill_list_single_group.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class BillListModel;
class QListView;
class QWidget;

// The bills a plan or a task made, in one group titled with their number.
class CycleBillRecords : public RangeBillListSingleGroup {
public:
    explicit CycleBillRecords(std::function<QString(int count)> title)
        : _title(std::move(title))
    {
    }
    int count = 0;
    // The reads of the list: only the latest one shows.
    quint64 request = 0;
    bool loaded = false; // a read was shown

protected:
    std::unique_ptr<BillGroupSingle> buildNewGroup(const Bill &) override;

private:
    std::function<QString(int)> _title;
};

// Those bills as a list of dated rows on `page`; a click or Enter on a bill
// opens its preview.
struct CycleBillList {
    QListView *view = nullptr;
    BillListModel *model = nullptr;
    CycleBillRecords *records = nullptr; // owned by the model
};
CycleBillList makeCycleBillList(
    QWidget *page, const QString &objectName, std::function<QString(int count)> title);
// Reads the bills of pack `packId` into the list, newest first: an older
// read never overwrites a newer one, and a failed read keeps what an earlier
// read showed. Gives how many bills it showed; none when it showed nothing.
QCoro::Task<std::optional<int>> showCycleBills(CycleBillList list, qint64 packId);

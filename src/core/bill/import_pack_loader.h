#pragma once

#include "bean/billlist/range_bill_list_day.h"
#include "core/presenter/result.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <utility>

// What the import-pack bill list reads: the bills of one import, grouped by
// day with the year in the titles, keyed by (pack id, newest first). The
// page starts at (-1, true), sets its pack when it starts, and its sort
// toggle flips the flag; each change is loaded again.
class ImportPackLoader {
public:
    using Key = std::pair<qint64, bool>;

    const Key &key() const { return _key; }
    void start(qint64 packId) { _key.first = packId; }
    void flipSort() { _key.second = !_key.second; }

    // The list for the current key, for the signed-in user.
    QCoro::Task<Result<std::shared_ptr<RangeBillListDay>>> load() const;

private:
    Key _key { -1, true };
};

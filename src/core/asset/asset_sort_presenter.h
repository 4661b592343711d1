#pragma once

#include "bean/asset.h"
#include "core/presenter/presenter.h"

#include <vector>

// The accounts of one list section in the user's own order: the ungrouped
// accounts of one type (and subtype), or the accounts of one custom group,
// always of one status. The server takes the order first; only then are the
// local sort values (that column alone) written and the lists told, also
// when the page has closed meanwhile.
class AssetSortPresenter : public Presenter {
public:
    struct Section {
        int type = Asset::typeCommon;
        int stype = -1; // any
        int status = 0;
        QString groupId; // empty: no group
    };

    explicit AssetSortPresenter(Section section, QObject *parent = nullptr)
        : Presenter(parent)
        , _section(std::move(section))
    {
    }

    const Section &section() const { return _section; }
    QCoro::Task<Result<std::vector<Asset>>> load();
    // Sends the ids in this order; on success the accounts carry 0..n-1 locally.
    QCoro::Task<Result<>> save(std::vector<Asset> ordered);

    // The row index an up (-1) or down (+1) move of `index` goes to; none
    // when it would leave the list.
    static std::optional<int> moveTarget(int index, int delta, int count);

private:
    Section _section;
};

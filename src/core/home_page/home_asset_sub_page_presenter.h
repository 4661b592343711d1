#pragma once

#include "asset/asset_list_presenter.h"

// The asset tab's loads and its hide action. Loads are numbered so that
// only the latest one to be started is shown, whatever order they end in.
class HomeAssetSubPagePresenter : public AssetListPresenter {
public:
    using AssetListPresenter::AssetListPresenter;

    // Hides (or shows again) the account locally, announces it, then tells
    // the server. When the server refuses, the local change is undone and
    // announced again, and the failure is returned for the screen to say so.
    QCoro::Task<Done> hideAccount(Asset account);

    int startLoad() { return ++_loads; }
    bool isLatestLoad(int load) const { return load == _loads; }

private:
    int _loads = 0;
};

#pragma once

#include "core/presenter/presenter.h"

// The one-time set-up of asset records on the server.
class AssetRecordSetup : public Presenter {
public:
    using Presenter::Presenter;

    // A set-up time of 10086 or less (or none) means not set up.
    static bool isSetUp();
    // On success the set-up time is stored and asset records are switched on;
    // otherwise nothing is stored.
    QCoro::Task<Result<qint64>> init();
};

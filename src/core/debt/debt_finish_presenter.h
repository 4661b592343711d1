#pragma once

#include "bean/asset.h"
#include "core/presenter/presenter.h"

#include <QDateTime>
#include <optional>

// Finishing a debt or loan on a date, or opening a finished one again. The
// server decides; only after it accepted are the status and the finish time
// written into the stored account (nothing else of the page's copy) and
// announced, whether or not the page is still open.
class DebtFinishPresenter : public Presenter {
public:
    using Presenter::Presenter;

    bool finishing = false;

    // `date`: the picked moment of a finish; none reopens. Gives the account
    // as written.
    QCoro::Task<Result<Asset>> doFinish(Asset account, std::optional<QDateTime> date);
    // The account after an accepted request.
    static Asset applyFinish(Asset account, std::optional<QDateTime> date);
};

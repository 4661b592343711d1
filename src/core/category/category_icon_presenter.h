#pragma once

#include "common/records/category.h"
#include "core/presenter/presenter.h"
#include "database/category_icon_dao.h"

#include <QList>

#include <optional>

// The local copy of the server's category icon library.
class CategoryIconPresenter : public Presenter {
public:
    explicit CategoryIconPresenter(QObject *parent = nullptr);

    // Downloads the library; the local table is replaced in the background
    // and the downloaded list given at once. A failure leaves the table.
    QCoro::Task<Result<QList<CategoryIcon>>> refresh();
    // Icons whose name contains the keyword; all without one.
    QCoro::Task<Result<QList<CategoryIcon>>> getAll(std::optional<QString> keyword = std::nullopt);

    static const QString kRefreshKey; // "time_last_refresh_cate_icons"
    static constexpr qint64 kRefreshLimitMs = 7200000;

private:
    QCoro::Task<Result<QList<CategoryIcon>>> _requestIcons();

    CategoryIconDao _dao;
};

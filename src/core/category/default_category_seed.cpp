#include "core/category/default_category_seed.h"

#include "common/catalogue/default_category_catalogue.h"
#include "core/functions.h"
#include "core/presenter/presenter.h"
#include "database/category_dao.h"

#include <QDebug>

QCoro::Task<Result<bool>> DefaultCategorySeed::ensure(QString userId, QString localeTag)
{
    std::vector<Category> roots;
    try {
        // One base per catalogue: ids of the same millisecond stay apart and
        // far above the small ids a server hands out.
        const qint64 base = generateId();
        qint64 next = 0;
        roots = DefaultCategoryCatalogue::buildAll(DefaultCategoryCatalogue::shipped(),
            DefaultCategoryCatalogue::languageOf(localeTag), userId, -1, [&] { return base + next++; });
    } catch (const std::exception &e) {
        qWarning().noquote() << "default categories not readable:" << e.what();
        co_return Failure { Failure::Kind::Table, std::nullopt, QString::fromUtf8(e.what()) };
    }
    CategoryDao dao;
    co_return co_await tableResult(dao.seedIfEmpty(userId, -1, std::move(roots)));
}

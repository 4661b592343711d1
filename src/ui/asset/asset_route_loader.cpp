#include "ui/asset/asset_route_loader.h"

#include "core/async/fire_and_forget.h"
#include "core/records/local_records.h"
#include "ui/navigator/navigator.h"
#include "ui/v2/components/route_helpers.h"

#include <QPointer>

AssetRouteLoader::AssetRouteLoader(qint64 assetId, Open open, QWidget *parent)
    : QWidget(parent)
    , _id(assetId)
    , _open(std::move(open))
{
    setObjectName(QStringLiteral("asset_route_loader"));
    setFixedSize(1, 1);
}

AssetRouteLoader::AssetRouteLoader(Asset account, Open open, QWidget *parent)
    : AssetRouteLoader(account.assetId, std::move(open), parent)
{
    _given = std::move(account);
}

void AssetRouteLoader::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (_started)
        return;
    _started = true;
    // The route is shown before the navigator counts it as pushed: closing
    // it from here would miss it and leave its scrim over what it opens.
    QMetaObject::invokeMethod(this, &AssetRouteLoader::start, Qt::QueuedConnection);
}

void AssetRouteLoader::start()
{
    fireAndForget(
        [](QPointer<AssetRouteLoader> self, qint64 id, std::optional<Asset> given) -> QCoro::Task<> {
            std::optional<Asset> account = std::move(given);
            if (!account) {
                const Result<std::optional<Asset>> found = co_await LocalRecords::account(id);
                if (!self)
                    co_return;
                // A table failure opens the page as a missing account does.
                account = found ? found.value() : std::nullopt;
            }
            QPointer<Navigator> nav = Navigator::of(self);
            Open open = self->_open;
            closeRouteOf(self);
            if (nav && open)
                open(nav, account);
        }(this, _id, _given),
        "asset route load");
}

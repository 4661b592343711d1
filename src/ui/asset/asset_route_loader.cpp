#include "ui/asset/asset_route_loader.h"

#include "core/async/fire_and_forget.h"
#include "database/asset_dao.h"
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

void AssetRouteLoader::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (_started)
        return;
    _started = true;
    fireAndForget(
        [](QPointer<AssetRouteLoader> self, qint64 id) -> QCoro::Task<> {
            const std::optional<Asset> account = co_await AssetDao().findById(QVariant(id));
            if (!self)
                co_return;
            QPointer<Navigator> nav = Navigator::of(self);
            Open open = self->_open;
            closeRouteOf(self);
            if (nav && open)
                open(nav, account);
        }(this, _id),
        "asset route load");
}

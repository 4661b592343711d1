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

void AssetRouteLoader::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (_started)
        return;
    _started = true;
    fireAndForget(
        [](QPointer<AssetRouteLoader> self, qint64 id) -> QCoro::Task<> {
            const Result<std::optional<Asset>> found = co_await LocalRecords::account(id);
            if (!self)
                co_return;
            // A table failure opens the page as a missing account does.
            const std::optional<Asset> account = found ? found.value() : std::nullopt;
            QPointer<Navigator> nav = Navigator::of(self);
            Open open = self->_open;
            closeRouteOf(self);
            if (nav && open)
                open(nav, account);
        }(this, _id),
        "asset route load");
}

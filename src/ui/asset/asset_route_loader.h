#pragma once

#include "bean/asset.h"

#include <QWidget>

#include <functional>
#include <optional>

// A route named by an account: a loading overlay that reads the account off
// the UI thread (or takes the one it was given), closes itself and opens
// what the account needs.
class AssetRouteLoader : public QWidget {
    Q_OBJECT
public:
    using Open = std::function<void(QWidget *navigator, const std::optional<Asset> &account)>;
    AssetRouteLoader(qint64 assetId, Open open, QWidget *parent = nullptr);
    AssetRouteLoader(Asset account, Open open, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void start();

    qint64 _id = -1;
    std::optional<Asset> _given;
    Open _open;
    bool _started = false;
};

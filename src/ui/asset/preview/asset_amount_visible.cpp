/*
 * Holds the one shared visibility flag and emits its signal only when the value really changes.
 */
#include "ui/asset/preview/asset_amount_visible.h"

AssetAmountVisible &AssetAmountVisible::instance()
{
    static AssetAmountVisible holder;
    return holder;
}

void AssetAmountVisible::setVisible(bool visible)
{
    if (_visible == visible)
        return;
    _visible = visible;
    emit changed(visible);
}

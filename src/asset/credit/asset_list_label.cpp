#include "asset/credit/asset_list_label.h"

#include "generated/l10n/s.h"

QString AssetListLabel::text() const
{
    switch (kind) {
    case Kind::Finished:
        return S::title_debtloan_finish_status();
    case Kind::Hidden:
        return S::common_hidden();
    case Kind::NotInCount:
        return S::asset_not_count();
    case Kind::SharedLimit:
        return S::credit_limit_share_short();
    }
    return {};
}

std::optional<QColor> AssetListLabel::fixedColor() const
{
    switch (kind) {
    case Kind::Hidden:
        return QColor::fromRgba(0xFF884A39);
    case Kind::SharedLimit:
        return QColor::fromRgba(0xFF2E98FF);
    default:
        return std::nullopt;
    }
}

AssetListLabel::Colors AssetListLabel::colors(const QColor &hint, bool dark) const
{
    const QColor base = fixedColor().value_or(hint);
    if (filled)
        return { QColor(Qt::white), base };
    QColor bg = base;
    bg.setAlphaF(dark ? 0.35f : 0.12f);
    return { base, bg };
}

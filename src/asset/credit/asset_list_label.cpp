/*
 * Turns a label's kind into localized text and a pair of colours. colors() starts from the kind's
 * fixed colour, or from the caller's hint colour for Finished and NotInCount, and then either puts
 * white on it or puts it on a faded copy of itself.
 */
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
    case Kind::BookInitial:
        return S::book_default_name();
    case Kind::BookShared:
        return S::book_label_share();
    case Kind::BookOwner:
        return S::book_member_role_owner();
    }
    return {};
}

std::optional<QColor> AssetListLabel::fixedColor() const
{
    switch (kind) {
    case Kind::Hidden:
        return QColor::fromRgba(0xFF884A39);
    case Kind::SharedLimit:
    case Kind::BookShared:
        return QColor::fromRgba(0xFF2E98FF);
    case Kind::BookInitial:
        return QColor::fromRgba(0xFF12AA9C);
    case Kind::BookOwner:
        return QColor::fromRgba(0xFF326BEB);
    default:
        return std::nullopt;
    }
}

AssetListLabel::Colors AssetListLabel::colors(const QColor &hint, bool dark) const
{
    const QColor base = fixedColor().value_or(hint);
    if (filled)
        return { QColor(Qt::white), base };
    // The alpha goes on a copy, so the text keeps the full strength of base while only the
    // background fades.
    QColor bg = base;
    bg.setAlphaF(dark ? 0.35f : 0.12f);
    return { base, bg };
}

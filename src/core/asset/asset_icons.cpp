/*
 * Turns an icon name, or failing that an account's type numbers, into the path of a packaged
 * picture. pathOf prefers the icon text and passes it through resolve.
 */
#include "core/asset/asset_icons.h"

#include <QHash>

namespace {
QString packaged(const char *name)
{
    return QStringLiteral("assets/asset_types/%1.svg").arg(QLatin1String(name));
}
} // namespace

namespace AssetIcons {

QString resolve(const QString &icon)
{
    static const QHash<QString, QString> named = [] {
        QHash<QString, QString> h;
        for (const char *n : { "asset_cash", "asset_bank", "asset_credit", "asset_huabei", "asset_recharge",
                 "asset_invest", "asset_debt", "asset_loan" })
            h.insert(QString::fromLatin1(n), packaged(n));
        return h;
    }();
    // "asset_cash" becomes "assets/asset_types/asset_cash.svg"; the match is exact, and text not
    // in the table is its own default.
    return named.value(icon, icon);
}

QString pathOf(const std::optional<QString> &icon, int type, int stype)
{
    if (icon && !icon->trimmed().isEmpty())
        return resolve(icon->trimmed());
    // The subtype wins over the type: stype 12 with type 1 gives the bank picture, while an
    // unlisted stype with type 1 falls through to cash. Neither known gives an empty string.
    switch (stype) {
    case 11:
        return packaged("asset_cash");
    case 12:
        return packaged("asset_bank");
    case 21:
        return packaged("asset_credit");
    case 22:
        return packaged("asset_huabei");
    case 51:
        return packaged("asset_debt");
    case 52:
        return packaged("asset_loan");
    default:
        break;
    }
    switch (type) {
    case 1:
        return packaged("asset_cash");
    case 2:
        return packaged("asset_credit");
    case 3:
        return packaged("asset_recharge");
    case 4:
        return packaged("asset_invest");
    default:
        return QString();
    }
}

} // namespace AssetIcons

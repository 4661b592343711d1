#pragma once

#include <QString>

#include <optional>

// The pictures of accounts and account types. The server's type list names
// its icons ("asset_cash", "asset_bank", …) and an account keeps the name of
// the type it was made from; those names are packaged pictures. An account
// without an icon (a bank without a logo, an older account) shows the
// picture of its kind.
namespace AssetIcons {

// The packaged picture of a named icon; any other text (an address, a
// packaged path, a file) as it stands.
QString resolve(const QString &icon);

// What an account or type of `type` and `stype` shows for `icon`.
QString pathOf(const std::optional<QString> &icon, int type, int stype);

} // namespace AssetIcons

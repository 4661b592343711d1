#pragma once

#include "common/records/category.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

// Bills tried out before signing in (user id '') name the categories of the
// signed-out catalogue, whose ids the server and the user's other devices do
// not know. At sign-in they take the user's own.
namespace GuestBills {
// The user's category a guest category stands for: same type, level and
// name (a subcategory also under a root of its parent's name); else the
// root of the parent's name; else none.
std::optional<qint64> matchOf(const Category &guest, const std::optional<QString> &guestParentName,
    const std::vector<Category> &userCategories);

// Points the signed-out bills of the default book at the user's categories,
// in one transaction; a category without match falls back to the user's
// default category of its type. The number of bills changed.
QCoro::Task<int> takeUserCategories(QString userId);
} // namespace GuestBills

#pragma once

#include "common/json/json.h"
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
// same shipped category in another language (`catalogue`, as
// DefaultCategoryCatalogue reads it); else the root its parent stands for;
// else none.
std::optional<qint64> matchOf(const Category &guest, const std::optional<QString> &guestParentName,
    const std::vector<Category> &userCategories, const Json &catalogue = Json());

// The categories the person made while trying the app out that the bills
// use and the user's catalogue has nothing for: each is made on the server
// in the user's default book (a root before its subcategories) and stored
// here, so takeUserCategories finds it by name. Stops at the first refusal
// or network failure: the rest fall back as takeUserCategories says. The
// number made.
QCoro::Task<int> carryOwnCategories(QString userId);

// Points the signed-out bills of the default book at the user's categories,
// in one transaction; a category without match falls back to the user's
// default category of its type. The number of bills changed.
QCoro::Task<int> takeUserCategories(QString userId);
} // namespace GuestBills

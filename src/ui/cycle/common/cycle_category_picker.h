#pragma once

#include "common/records/category.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// Lets the user pick a category of `bookId` on a sheet over `context`;
// nothing when the sheet is closed without a choice.
QCoro::Task<std::optional<Category>> pickCycleCategory(
    QWidget *context, qint64 bookId, int categoryType, QString routeName);

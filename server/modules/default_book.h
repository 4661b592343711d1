#pragma once

#include "common/json/json.h"

#include <QString>
#include <QVariant>

#include <optional>

class Sql;

// Each user's default book -1: nobody else reads or joins it, so its record
// is one row per user. Its name and cover are kept only once the user chose
// them; until then they answer none and the app shows its own default in
// the interface's language.
namespace DefaultBook {
// The book as the user's book list shows it (the shape of any book there).
Json view(Sql &db, const QString &userId);
// The name as stored: none for empty or for one of the app's own default
// names, so a book saved with the name the page showed stays unnamed.
QVariant chosenName(const QString &name);
void update(Sql &db, const QString &userId, const QVariant &name, const QVariant &cover);
void setConfig(Sql &db, const QString &userId, const QVariant &config);
void setSort(Sql &db, const QString &userId, qint64 sort);
} // namespace DefaultBook

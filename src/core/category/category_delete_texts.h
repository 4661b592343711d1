#pragma once

#include <QString>

#include <optional>

// The explanation lines of the page that deletes a category with bills.
struct CategoryDeleteFacts {
    qint64 count = 0; // the user's own bills in the category
    qint64 other = 0; // other members' bills in it
    QString name; // the deleted category
    std::optional<QString> replacement; // the chosen category, none while not chosen
    bool toNewBook = false; // the replacement is in another book
};

QString categoryDeleteCountMsg(const CategoryDeleteFacts &f);
QString categoryDeleteOptionMsg(const CategoryDeleteFacts &f);

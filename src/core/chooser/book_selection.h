#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The chosen books of the book chooser.
class BookSelection {
public:
    // `selectedBookIds` wins when not empty; else `currentBookId` when it is
    // -1 (the local default book) or more.
    BookSelection(
        bool singleChoice, const std::optional<QSet<qint64>> &selectedBookIds, qint64 currentBookId);

    const QSet<qint64> &ids() const { return _ids; }
    bool contains(qint64 id) const { return _ids.contains(id); }
    // A tap deselects a chosen book; otherwise, in single choice, it replaces
    // the choice.
    void tap(qint64 id);
    // Clears when every listed book is chosen, else chooses them all; true
    // when all are chosen afterwards.
    bool selectAll(const QList<qint64> &listed);

private:
    bool _single;
    QSet<qint64> _ids;
};

// A chooser title with its count from 5 entries on: "Title (5)".
QString chooserTitleWithCount(const QString &title, int count);

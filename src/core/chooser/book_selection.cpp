/*
 * Holds the chosen book ids in one set that the constructor fills and taps or select-all change.
 * The single-choice rule is applied only in tap.
 */
#include "core/chooser/book_selection.h"

BookSelection::BookSelection(
    bool singleChoice, const std::optional<QSet<qint64>> &selectedBookIds, qint64 currentBookId)
    : _single(singleChoice)
{
    if (selectedBookIds && !selectedBookIds->isEmpty())
        _ids = *selectedBookIds;
    if (_ids.isEmpty() && currentBookId >= -1)
        _ids = { currentBookId };
}

void BookSelection::tap(qint64 id)
{
    // remove reports whether the id was there, so tapping the chosen book in single choice leaves
    // nothing chosen.
    if (_ids.remove(id))
        return;
    if (_single)
        _ids.clear();
    _ids.insert(id);
}

bool BookSelection::selectAll(const QList<qint64> &listed)
{
    // An empty list with nothing chosen also takes this branch and returns false.
    if (_ids.size() == listed.size()) {
        _ids.clear();
        return false;
    }
    _ids = QSet<qint64>(listed.begin(), listed.end());
    return true;
}

QString chooserTitleWithCount(const QString &title, int count)
{
    if (count < 5)
        return title;
    return title + QStringLiteral(" (") + QString::number(count) + QStringLiteral(")");
}

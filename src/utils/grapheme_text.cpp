/*
 * Counts and cuts text at the grapheme boundaries Qt finds, so a cut never splits a letter from
 * its combining mark.
 */
#include "utils/grapheme_text.h"

#include <QTextBoundaryFinder>

int graphemeLength(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder starts at 0 and returns -1 past the end, so each positive position closes one
    // cluster.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString graphemePrefix(const QString &text, int count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype pos = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        // The text has fewer clusters than asked for, so it is returned whole.
        if (next < 0)
            return text;
        pos = next;
        ++seen;
    }
    return text.left(pos);
}

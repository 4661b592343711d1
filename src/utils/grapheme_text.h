#pragma once

#include <QString>

// User-perceived characters (grapheme clusters): an emoji made of several
// code units, or a letter with combining marks, counts once.
int graphemeLength(const QString &text);
// The first `count` user-perceived characters of `text`.
QString graphemePrefix(const QString &text, int count);

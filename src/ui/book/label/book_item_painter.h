#pragma once

#include "bean/book.h"

#include <QImage>
#include <QRectF>

class QPainter;

// The cover tile of a book (the book grid and the join preview): the cover
// picture under a dark layer, or the card colour for a plain cover; the
// name, the member count of a shared book, the "more" mark and the current
// mark.
struct BookTile {
    Book book;
    bool current = false;
    bool withMore = false;
    bool large = false; // 12 corners, else 8
    QImage cover; // null: not available (yet)
};
void paintBookTile(QPainter &p, const QRectF &rect, const BookTile &tile);
// Where the "more" mark of a tile lies.
QRectF bookTileMoreRect(const QRectF &rect);
// The cover picture of a book at `pixelSize`, from the image cache; null for
// a plain cover or one not downloaded yet.
QImage bookCoverImage(const Book &book, QSize pixelSize);

// The label row under a book's name in the chooser (Initial Book, Shared,
// Hidden, then "n Members"); gives its width.
double paintBookLabels(QPainter &p, QPointF topLeft, const Book &book);

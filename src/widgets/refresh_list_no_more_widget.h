#pragma once

#include <QRect>
#include <QString>

class QPainter;

// The end-of-list line: "--- message ---" centred in the small body style,
// with 16 of space above and below.
struct RefreshListNoMoreWidget {
    QString message;

    QString text() const;
    int height() const;
    void paint(QPainter &p, const QRect &rect) const;
};

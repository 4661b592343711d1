#pragma once

#include "bean/book.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

// A sheet of a few options of the book screens (add, options, display mode).
struct BookOptionSheet {
    QString title;
    QList<QString> options;
    QList<QString> subTitles;
    QList<QString> icons;
    int selectedIndex = -1;
    QString identifier;
};
// The index tapped (the sheet closes first), or -1 when it was dismissed.
QCoro::Task<int> pickBookOption(QWidget *context, BookOptionSheet sheet);

// One book from the book chooser with `title` over the books of the
// visibility filter, `markedId` marked (0: none); none when dismissed.
QCoro::Task<std::optional<Book>> pickBook(QWidget *context, QString title, int filter, qint64 markedId);

// A loading overlay over `context` while a request runs, which a tap
// outside may close; the page learns whether it is still open.
class BookLoading {
public:
    BookLoading(QWidget *context, bool cancelOnTouchOutSide);
    // Closes it when it is still open.
    void close();

private:
    struct State;
    std::shared_ptr<State> _state;
};

#pragma once

#include "bean/book.h"

#include <QWidget>

#include <functional>

class AddBillActionChip;

// The book chip of the entry page's option row, shown while signed in; a
// tap asks the page to choose another book, or refuses when the edited
// bill's book may not change.
class SubmitBillBookWidget : public QWidget {
    Q_OBJECT
public:
    SubmitBillBookWidget(int margin, std::function<void()> onChoose, QWidget *parent = nullptr);

    void setState(bool signedIn, const Book &book, bool canChange);
    AddBillActionChip *chip() const { return _chip; }

private:
    AddBillActionChip *_chip;
    std::function<void()> _onChoose;
    bool _canChange = true;
};

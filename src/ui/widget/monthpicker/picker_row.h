#pragma once

#include "bean/book.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/monthpicker/dv_date_picker_items.h"

#include <optional>

// A tappable setting row of the period pickers: the title filling the row,
// the value and a right chevron at its end, and optionally a divider under it.
class PickerRow : public PickerCell {
    Q_OBJECT
public:
    struct Style {
        TextRole titleRole = TextRole::BodyMedium;
        TextRole valueRole = TextRole::BodyMedium;
        // The value's colour is that of this role's text.
        TextRole valueColorRole = TextRole::BodySmall;
        double chevronSize = 17;
        QMargins padding { 16, 12, 16, 12 };
        bool divider = true;
    };
    PickerRow(QString title, QString value, Style style, QWidget *parent = nullptr);

    QString title() const { return _title; }
    QString value() const { return _value; }
    void setValue(QString value);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _title;
    QString _value;
    Style _style;
};

// Closes the top route (the picker's sheet or dialog), then opens the book
// editor on `book`.
void closeAndEditBook(QWidget *context, Book book);

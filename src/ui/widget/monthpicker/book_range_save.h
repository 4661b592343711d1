#pragma once

#include "bean/book_config.h"

#include <optional>

class QWidget;

// Stores a display range chosen in a period picker in the current book,
// without holding the picker up: the save runs on after the picker closes,
// owned by the window's navigator, and a failure is told in a toast after
// the book's previous range has been put back.
void saveBookRangeInBackground(QWidget *context, std::optional<BookConfig> config);

#pragma once

#include "asset/credit/asset_list_label.h"
#include "bean/book.h"
#include "core/network/api/book_api.h"

#include <QList>
#include <QString>

#include <optional>

// The rules of the book screens that need no widget.
namespace BookPageRules {

// The labels under a book's name, in order: Initial Book (id -1), Shared
// (more than one member), Hidden (not visible).
QList<AssetListLabel> labelsOf(const Book &book);
// "3 Members" for a shared book, none otherwise.
std::optional<QString> memberText(const Book &book);

// The books whose name holds `text` (letter case ignored); all of them for
// an empty text. A book without a name never matches a text.
QList<Book> search(const QList<Book> &books, const QString &text);

enum class Layout { Mobile, Tablet, Desktop };
// Columns of the cover grid.
int columnCount(int shown, Layout layout, bool landscape, int storedColumns);

// What a tap on a tile does: nothing, the hidden toast, or the switch.
enum class TileTap { Ignore, HiddenToast, Choose };
TileTap tapOf(const Book &book, qint64 currentBookId);

// The display mode of a range: "all", "y", "q", else monthly.
QString displayModeText(const std::optional<BookConfig> &config);
// Monthly from a start day: no configuration, no range or a custom month.
bool isMonthly(const std::optional<BookConfig> &config);
// The hard-coded toast for a name that cannot be saved, none when it can.
std::optional<QString> nameError(const QString &trimmed);

// The warning of the delete page, none when nothing is left unresolved.
std::optional<QString> unresolvedMessage(const std::optional<BookDeleteCheckResult> &check);

// The sideways offset of the shaken warning at `t` (0 to 1) of its 500 ms:
// 0, -10, 10, -8, 6, -4, 0 in linear steps weighted 1, 2, 2, 2, 2, 1.
double shakeOffsetAt(double t);

// The owner of a book is the signed-in user.
bool ownsBook(const Book &book, const QString &loginUserId);

} // namespace BookPageRules

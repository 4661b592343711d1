#pragma once

#include <QString>

#include <optional>

struct sqlite3;
class SqlConnection;

// The tokens of the bills' remark index: every pair of neighbouring
// characters of a text, case-folded, and its last character alone, so any
// piece of a remark of one character or more is found through the index
// (Chinese words are often two characters, which a trigram index cannot
// serve). Every character counts, spaces and signs too: a keyword is
// matched as it is typed.
namespace remark_tokenizer {

// The tokenizer's name in the index's definition.
inline constexpr char kName[] = "dovane_pairs";

// Makes the tokenizer known to this connection (each connection that
// writes bills needs it: the index's triggers tokenize every new remark).
// False when the engine has no full-text module.
bool registerOn(sqlite3 *db);

// The index query whose rows hold every remark that contains `keyword`
// case-insensitively (as the search's own test finds it, or more); none for
// an empty keyword.
std::optional<QString> matchQuery(const QString &keyword);

// Brings the index up to date with the bills written since it last was
// (their ids noted by the bill table's triggers): at most `most` of them,
// all for a negative `most`. One transaction; nothing when the file has no
// index. A search calls it before it reads the index. True when more are
// left.
bool catchUp(SqlConnection &c, qsizetype most = -1);

// The character the index keeps for `c`: its simple case folding, which
// gives every character that a case-insensitive match takes for it the
// same one.
char32_t fold(char32_t c);

} // namespace remark_tokenizer

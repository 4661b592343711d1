#pragma once
// Compiled-in message tables as the text generator emits them. The generator
// splits every template into segments at build time, so nothing is parsed
// when a text is shown.
#include <QString>

struct MessageSegment {
    const char16_t *text; // literal piece, or nullptr when the segment is an argument
    qsizetype length;
    int arg; // argument index, -1 for a literal piece
};

struct Message {
    bool present; // false: the catalogue has no entry for the key
    const char16_t *text; // fixed text (argument-free keys)
    qsizetype length;
    const MessageSegment *segments; // template of a parameterised key
    int segmentCount;
};

// The four compiled-in catalogues, in the order the registry knows them.
enum class CatalogueId { En = 0, ZhCN = 1, ZhHK = 2, ZhTW = 3 };
inline constexpr int kCatalogueCount = 4;

struct MessageTables {
    int keyCount;
    const char *const *keyNames; // by key id
    const int *argCounts; // by key id
    const Message *defaults; // English defaults, by key id (always present)
    const Message *const *catalogues; // kCatalogueCount arrays, by key id
};

// Joins a message's pieces and arguments in one pass; arguments are inserted
// unchanged. An argument the caller did not pass stays visible as "{n}".
QString fillMessage(const Message &message, const QString *args, int argCount);

// The text of key `id` in the current catalogue, or its English default when
// the current locale has no catalogue or the catalogue lacks the key.
QString lookupMessage(const MessageTables &tables, int id, const QString *args, int argCount);

// Key id by name, -1 when the tables have no such key.
int messageKeyId(const MessageTables &tables, QStringView key);

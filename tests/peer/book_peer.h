#pragma once

#include "peer/api_peer.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>

// The server's books on an API stand-in, shared between users: each book
// has its owner and members. It serves the list, create and edit, copy,
// order, visibility, members and leaving, invitation codes (8 digits) and
// joining, the delete check, deletion and the clearing of a date range
// and the merge of one book into another.
class BookPeer {
public:
    explicit BookPeer(ApiPeer &api);

    // A book owned by `owner` (a new id unless one is given); gives its id.
    qint64 addBook(const QString &owner, const QString &name, int visible = 1, int sort = 0, qint64 id = 0);
    // The id the next created book gets.
    qint64 nextId() const;
    void addMember(qint64 bookId, const QString &userId, const QString &name);
    // The book as stored, or null.
    Json book(qint64 bookId) const;
    QStringList memberIds(qint64 bookId) const;
    // What "book/deletecheck" answers for the book.
    void setUnresolved(qint64 bookId, int owner, int member);
    // The code that opens the book (created on first ask).
    QString codeOf(qint64 bookId);
    // The last clear: book id, start and end as sent.
    struct Clear {
        QString bookId;
        qint64 start = 0;
        qint64 end = 0;
    };
    Clear lastClear() const;
    QString lastOrder() const;
    // The last merge: source and target book ids as sent.
    std::pair<QString, QString> lastMerge() const;
    // The bill count a merge answers.
    void setMergedBills(int count);
    // Runs on the server's thread after a merge was accepted, with the
    // source and target book ids: the store of the bills moves them.
    void setOnMerge(std::function<void(qint64 from, qint64 to)> hook);
    int calls(const char *path) const;

private:
    struct Stored {
        Json book;
        QString owner;
        std::map<QString, QString> members; // id to name, the owner included
        int ownerUnresolved = 0;
        int memberUnresolved = 0;
    };
    Json viewFor(const Stored &s) const;
    Stored *find(const QString &bookId);
    void count(const char *path);

    mutable QMutex _mutex;
    std::map<qint64, Stored> _books;
    std::map<QString, qint64> _codes;
    std::map<std::string, int> _calls;
    Clear _clear;
    QString _order;
    std::pair<QString, QString> _merge;
    int _mergeBills = 0;
    std::function<void(qint64, qint64)> _onMerge;
    qint64 _nextId = 7000;
    int _nextCode = 48213570;
};

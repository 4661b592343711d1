#pragma once

#include "bean/book_member.h"
#include "bean/filter/base_filter.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <optional>

// The members whose bills a statistics page counts, identified by user id.
// Listeners hear `changed` after every change made through the operations.
class BookMemberFilter : public QObject, public BaseFilter<QString> {
    Q_OBJECT
public:
    explicit BookMemberFilter(
        const std::optional<BookMember> &member = std::nullopt, QObject *parent = nullptr);

    const QList<BookMember> &members() const { return _members; }

    // Nothing for none; otherwise appended unless present, and listeners are
    // told either way.
    void addMember(const std::optional<BookMember> &member);
    bool contains(const QString &userId) const;
    bool contains2(const BookMember &member) const { return contains(member.id); }
    void toggle(const BookMember &member);
    // Nothing when the other is null.
    void copy(const BookMemberFilter *other, bool notify = true);
    QSet<QString> asSet() const;
    bool hasValue() const { return !_members.isEmpty(); }

    QString getKey() const override { return QStringLiteral("members"); }
    QString getValue() const override;

signals:
    void changed();

private:
    QList<BookMember> _members;
};

/*
 * Keeps the selected members in a list where no id occurs twice, and announces changes through one
 * signal. Adding and toggling look a member up by id alone, so a member whose other fields differ
 * still counts as present. A copy can be made silently.
 */
#include "bean/filter/book_member_filter.h"

#include <QStringList>

BookMemberFilter::BookMemberFilter(const std::optional<BookMember> &member, QObject *parent)
    : QObject(parent)
{
    // Appended without a signal, since no listener can be connected during construction.
    if (member)
        _members.append(*member);
}

void BookMemberFilter::addMember(const std::optional<BookMember> &member)
{
    if (!member)
        return;
    if (!contains(member->id))
        _members.append(*member);
    emit changed();
}

bool BookMemberFilter::contains(const QString &userId) const
{
    for (const BookMember &m : _members)
        if (m.id == userId)
            return true;
    return false;
}

void BookMemberFilter::toggle(const BookMember &member)
{
    if (contains(member.id))
        _members.removeIf([&member](const BookMember &m) { return m.id == member.id; });
    else
        _members.append(member);
    emit changed();
}

void BookMemberFilter::copy(const BookMemberFilter *other, bool notify)
{
    if (!other)
        return;
    _members = other->_members;
    if (notify)
        emit changed();
}

QSet<QString> BookMemberFilter::asSet() const
{
    QSet<QString> out;
    for (const BookMember &m : _members)
        out.insert(m.id);
    return out;
}

// Ids keep the order of selection, so the same members picked in another order give another text.
QString BookMemberFilter::getValue() const
{
    QStringList parts;
    for (const BookMember &m : _members)
        parts << m.id;
    return parts.join(u',');
}

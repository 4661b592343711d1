/*
 * Holds private copies of the statistics filters while a filter list is open and writes them back
 * to the shared providers. The constructor fills the copies; in apply-at-once mode an edit of
 * categories, tags, books or members is also pushed to the providers, followed by a refresh.
 * Otherwise edits stay local until confirm() packs them into a StatFilterChoice, whose
 * applyToStatistics() writes them. Categories are not part of that choice, so confirm() and
 * reset() write them to the providers themselves.
 */
#include "core/statistics/stat_filter_working_copy.h"

#include "bean/user.h"
#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/session/session_context.h"
#include "database/book_member_dao.h"

#include <QPointer>
#include <QSet>

namespace {
// None when signed out, when no user is held, or when the held JSON gives no user.
std::optional<BookMember> signedInMember()
{
    const auto &held = SessionContext::instance().user();
    if (!SessionContext::instance().signedIn() || !held)
        return std::nullopt;
    const std::optional<User> user = User::fromJson(*held);
    if (!user)
        return std::nullopt;
    return BookMember::fromUser(*user, -1);
}
} // namespace

void StatFilterChoice::applyToStatistics() const
{
    StatFilterProviders &p = statFilters();
    p.setDateFilter(date);
    BookFilter books;
    books.addAll(this->books);
    p.bookFilter()->copy(books);
    BookMemberFilter chosen;
    for (const BookMember &m : members)
        chosen.addMember(m);
    p.memberFilter()->copy(&chosen);
    p.setTagsFilter(tags);
    // Raised last, so that a reload finds the period, books, members and tags already in place.
    p.increaseRefresh();
}

StatFilterChoice StatFilterChoice::defaults()
{
    StatFilterChoice c;
    c.date = DateFilter::newMonthFilter();
    c.books = { BookManager::instance().currentBook() };
    return c;
}

StatFilterWorkingCopy::StatFilterWorkingCopy(bool applyAtOnce, QObject *parent)
    : QObject(parent)
    , _applyAtOnce(applyAtOnce)
    , _books(new BookFilter(BookManager::instance().currentBook(), this))
    , _members(new BookMemberFilter(signedInMember(), this))
    , _time(new StatTimePanelModel(applyAtOnce, this))
{
    StatFilterProviders &p = statFilters();
    _books->copy(*p.bookFilter(), false);
    _members->copy(p.memberFilter(), false);
    if (p.categoriesFilter())
        _categories = p.categoriesFilter()->copy();
    if (p.tagsFilter())
        _tags = p.tagsFilter()->copy();
    // Connected only after the copies are filled, so filling them starts no member load; the first
    // load is left to the caller.
    connect(_books, &BookFilter::changed, this,
        [this] { fireAndForget(reloadMembers(), "statistics filter: members of the chosen books"); });
}

void StatFilterWorkingCopy::setCategories(const CategoriesFilter &chosen)
{
    // An empty choice is stored as none, so "all categories" has a single form here and in the
    // providers.
    _categories = chosen.isEmpty() ? std::nullopt : std::optional<CategoriesFilter>(chosen.copy());
    if (_applyAtOnce) {
        statFilters().setCategoriesFilter(_categories ? std::optional(_categories->copy()) : std::nullopt);
        statFilters().increaseRefresh();
    }
    emit categoriesChanged();
}

void StatFilterWorkingCopy::setTagList(const QList<Tag> &tags)
{
    // Starting from the present filter keeps its match mode; without one, the new filter matches
    // any tag.
    TagsFilter filter = _tags.value_or(TagsFilter(false, {}, TagMatchMode::any));
    filter.addAll(tags);
    _tags = filter;
    if (_applyAtOnce) {
        statFilters().setTagsFilter(filter.copy());
        statFilters().increaseRefresh();
    }
    emit tagsChanged();
}

void StatFilterWorkingCopy::setTagMatchMode(TagMatchMode mode)
{
    TagsFilter filter = _tags.value_or(TagsFilter(false, {}, TagMatchMode::any));
    filter.mode = mode;
    _tags = filter;
    if (_applyAtOnce) {
        statFilters().setTagsFilter(filter.copy());
        statFilters().increaseRefresh();
    }
    emit tagsChanged();
}

void StatFilterWorkingCopy::tapBook(const Book &book)
{
    // With A and B chosen, a tap on A leaves B alone, and a further tap on B is ignored here.
    if (_books->books().size() == 1 && _books->contains(book.bookId))
        return;
    _books->toggle(book);
    if (_applyAtOnce) {
        // The side column's book choice reaches the statistics as well.
        statFilters().bookFilter()->copy(*_books);
        statFilters().increaseRefresh();
    }
}

void StatFilterWorkingCopy::chooseMember(const BookMember &member)
{
    _members->toggle(member);
    if (_applyAtOnce) {
        statFilters().memberFilter()->copy(_members, false);
        statFilters().increaseRefresh();
    }
}

// The first occurrence of an id wins: lists (a, b) and (b, c) give a, b, c.
QList<BookMember> StatFilterWorkingCopy::mergeMembers(const std::vector<std::vector<BookMember>> &perBook)
{
    QList<BookMember> out;
    QSet<QString> seen;
    for (const auto &members : perBook) {
        for (const BookMember &m : members) {
            if (seen.contains(m.id))
                continue;
            seen.insert(m.id);
            out.append(m);
        }
    }
    return out;
}

QCoro::Task<> StatFilterWorkingCopy::reloadMembers()
{
    QPointer self = this;
    // Counted before the sign-in check, so that a signed-out call also outdates a load still
    // waiting on the database.
    const quint64 load = ++*_loads;
    std::shared_ptr<quint64> loads = _loads;
    if (!SessionContext::instance().signedIn()) {
        _shown.clear();
        emit shownMembersChanged();
        co_return;
    }
    const QList<Book> books = _books->books();
    std::vector<std::vector<BookMember>> perBook;
    BookMemberDao dao;
    for (const Book &book : books) {
        std::vector<BookMember> members = co_await dao.listMembersForBook(book);
        // Repeated after each wait, since the object may be gone or a newer load may have raised
        // the counter from 1 to 2. The local share of the counter stays readable without the
        // object.
        if (!self || *loads != load)
            co_return;
        perBook.push_back(std::move(members));
    }
    _shown = mergeMembers(perBook);
    // Done before the signal, so that its listeners find the member filter already pruned.
    _pruneMembers();
    emit shownMembersChanged();
}

void StatFilterWorkingCopy::_pruneMembers()
{
    QSet<QString> present;
    for (const BookMember &m : _shown)
        present.insert(m.id);
    BookMemberFilter kept;
    for (const BookMember &m : _members->members())
        if (present.contains(m.id))
            kept.addMember(m);
    // The kept members all come from the current filter, so equal sizes mean nobody was dropped
    // and no refresh is needed. With a and b chosen but b and c shown, only b is kept: 1 against
    // 2, so the filter is rewritten.
    if (kept.members().size() == _members->members().size())
        return;
    _members->copy(&kept);
    if (_applyAtOnce) {
        statFilters().memberFilter()->copy(_members, false);
        statFilters().increaseRefresh();
    }
}

// Raises no refresh for the categories it writes; applyToStatistics() on the returned choice does
// that.
StatFilterChoice StatFilterWorkingCopy::confirm() const
{
    statFilters().setCategoriesFilter(_categories ? std::optional(_categories->copy()) : std::nullopt);
    StatFilterChoice c;
    c.date.copy(_time->filter());
    c.books = _books->books();
    c.members = _members->members();
    c.tags = _tags;
    return c;
}

StatFilterChoice StatFilterWorkingCopy::reset()
{
    statFilters().setCategoriesFilter(std::nullopt);
    return StatFilterChoice::defaults();
}

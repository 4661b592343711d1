#pragma once

#include "bean/book.h"
#include "bean/book_member.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/book_member_filter.h"
#include "bean/filter/categories_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/tags_filter.h"
#include "core/statistics/stat_filter_providers.h"
#include "core/statistics/stat_time_panel_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaType>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What the narrow filter page hands its owner on Confirm or Reset.
struct StatFilterChoice {
    DateFilter date;
    QList<Book> books;
    QList<BookMember> members;
    std::optional<TagsFilter> tags;

    // The owner's handler: the period, books, members and tags go to the
    // statistics, which then reload.
    void applyToStatistics() const;
    // Reset: this month, the current book, no member and no tag.
    static StatFilterChoice defaults();
};
using StatFiltersCallback = std::function<void(StatFilterChoice)>;

// The filter list's working copies of the statistics filters, filled from
// the statistics when the list opens and dropped with it. In apply-at-once
// mode each change also goes to the statistics at once.
class StatFilterWorkingCopy : public QObject {
    Q_OBJECT
public:
    explicit StatFilterWorkingCopy(bool applyAtOnce, QObject *parent = nullptr);

    bool applyAtOnce() const { return _applyAtOnce; }
    BookFilter *books() const { return _books; }
    BookMemberFilter *members() const { return _members; }
    StatTimePanelModel *timePanel() const { return _time; }
    const std::optional<CategoriesFilter> &categories() const { return _categories; }
    const std::optional<TagsFilter> &tags() const { return _tags; }

    // The category sheet's choice: no categories means all (none).
    void setCategories(const CategoriesFilter &chosen);
    void setTagList(const QList<Tag> &tags);
    void setTagMatchMode(TagMatchMode mode);
    // A tap on a book row: one book always stays chosen.
    void tapBook(const Book &book);
    void chooseMember(const BookMember &member);

    // The members of the chosen books, in book order without repeats; the
    // latest load wins. Chosen members of books no longer chosen leave the
    // member filter.
    QCoro::Task<> reloadMembers();
    const QList<BookMember> &shownMembers() const { return _shown; }
    static QList<BookMember> mergeMembers(const std::vector<std::vector<BookMember>> &perBook);

    // Confirm: the categories go to the statistics; the rest to the owner.
    StatFilterChoice confirm() const;
    // Reset: no categories; the owner gets the defaults.
    static StatFilterChoice reset();

signals:
    void categoriesChanged();
    void tagsChanged();
    void shownMembersChanged();

private:
    void _pruneMembers();

    bool _applyAtOnce;
    StatFilterProviders::Lease _lease;
    BookFilter *_books;
    BookMemberFilter *_members;
    StatTimePanelModel *_time;
    std::optional<CategoriesFilter> _categories;
    std::optional<TagsFilter> _tags;
    QList<BookMember> _shown;
    std::shared_ptr<quint64> _loads = std::make_shared<quint64>(0);
};

// Carries the owner's handler through a route's arguments.
struct StatFiltersCallbackHolder {
    StatFiltersCallback fn;
};
Q_DECLARE_METATYPE(StatFiltersCallbackHolder)

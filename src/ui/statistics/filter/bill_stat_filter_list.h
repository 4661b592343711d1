#pragma once

#include "core/statistics/stat_filter_working_copy.h"
#include "ui/base/dv_tappable.h"

#include <QScrollArea>

class BookMemberFilterList;
class SelectTagsListTile;
class StatFilterBookList;
class StatFilterTimePanel;

// The category row of the filter list: its title, the chosen categories' label, an arrow.
class StatCategoryFilterRow : public DVTappable {
    Q_OBJECT
public:
    explicit StatCategoryFilterRow(QWidget *parent = nullptr);
    void setLabel(const QString &label);
    QString label() const { return _label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _label;
};

// The scrolling list of the statistics filters: period, tags, categories,
// members and books, edited in working copies of the statistics filters.
class BillStatFilterList : public QScrollArea {
    Q_OBJECT
public:
    explicit BillStatFilterList(bool applyAtOnce, QWidget *parent = nullptr);

    StatFilterWorkingCopy *copy() const { return _copy; }
    StatFilterTimePanel *timePanel() const { return _time; }
    StatCategoryFilterRow *categoryRow() const { return _category; }
    SelectTagsListTile *tagRow() const { return _tags; }
    StatFilterBookList *bookList() const { return _books; }
    BookMemberFilterList *memberList() const { return _members; }

    DateFilter getDateFilter() const;
    const BookFilter *getBookFilter() const { return _copy->books(); }
    const BookMemberFilter *getMemberFilter() const { return _copy->members(); }
    std::optional<CategoriesFilter> getCategoriesFilter() const { return _copy->categories(); }
    std::optional<TagsFilter> getTagsFilter() const { return _copy->tags(); }

    QCoro::Task<> chooseCategories();

private:
    StatFilterWorkingCopy *_copy;
    StatFilterTimePanel *_time = nullptr;
    StatCategoryFilterRow *_category = nullptr;
    SelectTagsListTile *_tags = nullptr;
    StatFilterBookList *_books = nullptr;
    BookMemberFilterList *_members = nullptr;
};

#pragma once

#include "bean/book_member.h"
#include "ui/base/dv_tappable.h"

#include <QPointer>
#include <QWidget>

class QGridLayout;
class StatFilterWorkingCopy;

// A member to choose: the round avatar with a chosen mark, the name below.
class BookMemberForChoose : public DVTappable {
    Q_OBJECT
public:
    BookMemberForChoose(BookMember member, bool chosen, QWidget *parent = nullptr);
    const BookMember &member() const { return _member; }
    bool chosen() const { return _chosen; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    BookMember _member;
    bool _chosen;
};

// The members of the chosen books as avatars to pick; it follows the book
// choice of the list's working copy. Absent while signed out.
class BookMemberFilterList : public QWidget {
    Q_OBJECT
public:
    BookMemberFilterList(StatFilterWorkingCopy *copy, QWidget *parent = nullptr);
    QList<BookMemberForChoose *> cells() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();

    QPointer<StatFilterWorkingCopy> _copy;
    QWidget *_grid = nullptr;
    QGridLayout *_gridLayout = nullptr;
};

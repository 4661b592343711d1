#pragma once

#include "bean/book.h"
#include "bean/book_member.h"
#include "core/book/book_reads_presenter.h"
#include "ui/asset/submit/asset_form_kit.h"
#include "ui/base/base_state.h"

#include <QCoro/QCoroTask>
#include <QListView>

class QStandardItemModel;

// The members of a book as painted rows: the avatar, the name with the
// Creator label beside the owner, and Remove or Quit where the signed-in
// user may do that (a tap on it, or Enter on the row).
class BookMemberList : public QListView {
    Q_OBJECT
public:
    explicit BookMemberList(QWidget *parent = nullptr);
    void setMembers(const Book &book, const QList<BookMember> &members);
    std::function<void(const QString &memberId)> onQuit;
    static constexpr int kRowHeight = 68;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QStandardItemModel *_model;
};

// The settings of one book: edit, categories, hiding, type and creation
// time, merge, clear and delete, and its members with removing, quitting
// and inviting.
class BookDetailPage : public AssetFormFrame, public BaseState, public BookMemberView {
    Q_OBJECT
public:
    explicit BookDetailPage(Book book, QWidget *parent = nullptr);

    void onGetMembers(QList<BookMember> members) override;
    QCoro::Task<> _refresh();
    QCoro::Task<> _toggleVisible();
    // The stored book again, shown in place of the one the page holds.
    QCoro::Task<> _reloadBook();
    QCoro::Task<> _startQuitBook(QString memberId);
    QCoro::Task<> _doQuitBook(QString memberId);
    void getInvitedCode();

    const Book &book() const { return _book; }
    const QList<BookMember> &members() const { return _members; }
    BookMemberList *memberList() const { return _list; }
    bool canEditBook() const;

protected:
    EventMap initEventBus() override;

private:
    void _showMemberPermissionSheet();
    void ownerOnly(const QString &refused, const std::function<void()> &action);

    Book _book;
    QList<BookMember> _members;
    BookMemberPresenterImpl *_presenter;
    BookMemberList *_list = nullptr;
    AssetSwitchRow _hideRow;
    AssetValueRow _typeRow;
    int _bookSerial = 0;
    bool _toggling = false;
};

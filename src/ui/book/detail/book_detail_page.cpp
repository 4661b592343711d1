/*
 * Shows one book with its settings rows and member list, and starts editing, hiding, migrating,
 * clearing, deleting, inviting and removing members. The list paints its rows from model roles and
 * reports taps and keys through one onQuit callback, where an empty id asks for an invitation. The
 * page works on its own copies, _book and _members: the presenter delivers the members, and
 * "book_refresh_local" events reload the book from the local records. Both paths end in
 * setMembers, because the row buttons depend on the owner as well as on the members.
 */
#include "ui/book/detail/book_detail_page.h"

#include "asset/credit/asset_list_label.h"
#include "core/async/fire_and_forget.h"
#include "core/book/book_writes.h"
#include "core/config/server_host_config.h"
#include "core/functions.h"
#include "core/records/local_records.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/asset/preview/asset_list_delegate.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/ui_base.h"
#include "ui/book/book_sheets.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/dialog/dv_dialog_react.h"
#include "ui/widget/dv_switch_widget.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"
#include "ui/widget/tipssheet/tile_tips_list_sheet.h"
#include "utils/date_utils.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {
// setMembers fills these roles, and the delegate and the input handlers read them back; their
// values must stay distinct.
constexpr int kMemberRole = Qt::UserRole + 1; // the member's user id
constexpr int kAvatarRole = Qt::UserRole + 5;
constexpr int kOwnerRole = Qt::UserRole + 2;
constexpr int kActionRole = Qt::UserRole + 3; // the button's text, empty for none
constexpr int kInviteRole = Qt::UserRole + 4;

QString loginUserId()
{
    return SessionContext::instance().loginUserId();
}

// The button is 64 by 28 and ends 16 before the row's right edge, so a row from x 0 to 400 has it
// from 320 to 384. Painting and hit testing share this function, which keeps the tap area on the
// drawn button.
QRectF actionRect(const QRectF &row)
{
    return QRectF(row.right() - 16 - 64, row.center().y() - 14, 64, 28);
}

// Paints both kinds of row from the model roles: the invite row, or a member with avatar, name,
// owner label and action button. The button is only drawn, not a widget, so BookMemberList handles
// its taps and keys.
class MemberRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Has to agree with setMembers, which fixes the height of the list from the same kRowHeight.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return { option.rect.width(), BookMemberList::kRowHeight };
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const AppTheme &theme = currentTheme();
        const QRectF r = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->fillRect(r, theme.color(ColorRole::CardBgV2));
        const QRectF avatar(r.left() + 16, r.center().y() - 24, 48, 48);
        // The avatar is requested at the pixel ratio of the target, so that it stays sharp on a
        // scaled screen.
        const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        TextStyle bold;
        bold.size = 15;
        bold.weight = 700;
        if (index.data(kInviteRole).toBool()) {
            p->setPen(QPen(theme.color(ColorRole::Hint), 1));
            p->setBrush(Qt::NoBrush);
            // Inset by 1 to keep the outline within the avatar's box.
            p->drawEllipse(avatar.adjusted(1, 1, -1, -1));
            const QPointF c = avatar.center();
            // A plus sign of two strokes, each 18 long, crossing at the centre of the circle.
            p->drawLine(QPointF(c.x() - 9, c.y()), QPointF(c.x() + 9, c.y()));
            p->drawLine(QPointF(c.x(), c.y() - 9), QPointF(c.x(), c.y() + 9));
            p->setFont(bold.font());
            p->setPen(theme.color(ColorRole::PrimaryTextV2));
            p->drawText(QRectF(avatar.right() + 12, r.top(), r.width() - 120, r.height()),
                Qt::AlignLeft | Qt::AlignVCenter, S::book_member_invite());
        } else {
            const QString name = index.data(Qt::DisplayRole).toString();
            IconPixmapCache::Badge b;
            b.path = index.data(kAvatarRole).toString();
            b.letter = name.left(1);
            b.size = 48;
            b.iconPercent = 0.5;
            b.background = theme.color(ColorRole::SubtleBgV2);
            b.foreground = theme.color(ColorRole::SecondaryTextV2);
            b.dpr = dpr;
            b.photo = true;
            p->drawImage(avatar.topLeft(), IconPixmapCache::instance().badge(b));
            const bool owner = index.data(kOwnerRole).toBool();
            // An owner's name takes the upper part, from 20 above the centre to 2 below it, which
            // leaves room for the label that starts 4 below. Other names are centred in the full
            // row height.
            const double nameTop = owner ? r.center().y() - 20 : r.top();
            const double nameH = owner ? 22 : r.height();
            p->setFont(bold.font());
            p->setPen(theme.color(ColorRole::PrimaryTextV2));
            // The width keeps the name clear of the button: in a row from x 0 to 400 it starts at
            // 76 and ends at 296, while the button begins at 320.
            p->drawText(QRectF(avatar.right() + 12, nameTop, r.width() - 180, nameH),
                Qt::AlignLeft | Qt::AlignVCenter, name);
            if (owner) {
                AssetListLabel label = AssetListLabel::of(AssetListLabel::Kind::BookOwner);
                label.filled = true;
                paintAssetLabel(
                    *p, QPointF(avatar.right() + 12, r.center().y() + 4), label, assetRowStyle(theme));
            }
            const QString action = index.data(kActionRole).toString();
            if (!action.isEmpty()) {
                const QRectF box = actionRect(r);
                p->setPen(Qt::NoPen);
                p->setBrush(theme.color(ColorRole::DangerSoftBgV2));
                p->drawRoundedRect(box, 14, 14);
                p->setPen(theme.color(ColorRole::DangerTextV2));
                TextStyle small;
                small.size = 13;
                small.weight = 500;
                p->setFont(small.font());
                p->drawText(box, Qt::AlignCenter, action);
            }
        }
        paintDivider(*p, r, theme);
        // Drawn last, so that neither the background nor the divider covers it; the inset keeps
        // the line, 2 wide, inside the row.
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(theme.color(ColorRole::FocusRingV2), 2));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r.adjusted(1, 1, -1, -1));
        }
        p->restore();
    }
};
} // namespace

BookMemberList::BookMemberList(QWidget *parent)
    : QListView(parent)
    , _model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("book_member_list"));
    setFrameShape(QFrame::NoFrame);
    // No scroll bars, because setMembers makes the list as tall as its rows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setModel(_model);
    setItemDelegate(new MemberRowDelegate(this));
}

// Rebuilds the model from scratch and appends the invite row last, so the list holds at least that
// row. It appears for members who are not the owner too; getInvitedCode is what refuses them.
void BookMemberList::setMembers(const Book &book, const QList<BookMember> &members)
{
    _model->clear();
    const QString me = loginUserId();
    for (const BookMember &m : members) {
        auto *item = new QStandardItem(m.name.value_or(QString()));
        item->setData(m.id, kMemberRole);
        item->setData(m.avatar.value_or(QString()), kAvatarRole);
        item->setData(m.id == book.userid, kOwnerRole);
        // The owner can remove others and a member can leave, while the owner's own row gets no
        // button. With owner A and members B and C, A sees a button on B and C, and B sees one on
        // B alone.
        QString action;
        if (me == book.userid && m.id != me)
            action = S::common_remove();
        else if (me == m.id && m.id != book.userid)
            action = S::book_member_quit();
        item->setData(action, kActionRole);
        // Setting the flags outright drops ItemIsEditable, which a standard item has by default,
        // so a double click opens no editor.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        _model->appendRow(item);
    }
    auto *invite = new QStandardItem(S::book_member_invite());
    invite->setData(true, kInviteRole);
    invite->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    _model->appendRow(invite);
    // Room for every row plus 2 spare: three members and the invite row make 4 * kRowHeight + 2.
    setFixedHeight(kRowHeight * _model->rowCount() + 2);
}

// The invite row reacts over its whole area, a member row only on its drawn button.
void BookMemberList::mouseReleaseEvent(QMouseEvent *e)
{
    const QModelIndex index = indexAt(e->position().toPoint());
    QListView::mouseReleaseEvent(e);
    if (!index.isValid() || e->button() != Qt::LeftButton || !onQuit)
        return;
    if (index.data(kInviteRole).toBool()) {
        onQuit(QString());
        return;
    }
    // The text is tested first, since a row without a button would otherwise react on the empty
    // spot where one would be.
    if (!index.data(kActionRole).toString().isEmpty()
        && actionRect(visualRect(index)).contains(e->position()))
        onQuit(index.data(kMemberRole).toString());
}

// Lets the keyboard reach the drawn buttons, which cannot take focus themselves. With a current
// row and a callback set, Return, Enter and Space are consumed even if the row has no action;
// other keys go on to the base class.
void BookMemberList::keyPressEvent(QKeyEvent *e)
{
    const QModelIndex index = currentIndex();
    if (index.isValid() && onQuit
        && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        if (index.data(kInviteRole).toBool())
            onQuit(QString());
        else if (!index.data(kActionRole).toString().isEmpty())
            onQuit(index.data(kMemberRole).toString());
        return;
    }
    QListView::keyPressEvent(e);
}

BookDetailPage::BookDetailPage(Book book, QWidget *parent)
    : AssetFormFrame(S::title_book_detail(), QStringLiteral("book_detail_page"), parent)
    , _book(std::move(book))
    , _presenter(new BookMemberPresenterImpl(this, this))
{
    QPointer<BookDetailPage> self = this;
    // The book as stored now: the page follows every save.
    auto withBook = [self] {
        return QVariantMap { { QStringLiteral("book"), QVariant::fromValue(self->_book) } };
    };
    addGap();
    addRow(makeAssetValueRow(S::str_edit(), QString(), QStringLiteral("book_detail_edit"), [self] {
        // ownerOnly runs its action before it returns, so this test of the page also covers the
        // inner callback.
        if (self)
            self->ownerOnly(S::book_can_not_edit_other_book(), [self] {
                NamedRoutes::push(Routes::kBookSubmit,
                    { { QStringLiteral("editBook"), QVariant::fromValue(self->_book) } }, self);
            });
    }).row);
    // Opens without ownerOnly, so a member who does not own the book gets there as well.
    addRow(
        makeAssetValueRow(S::category_manage(), QString(), QStringLiteral("book_detail_categories"), [self] {
            if (self)
                NamedRoutes::push(Routes::kCategoryManage,
                    { { QStringLiteral("bookId"), QString::number(self->_book.bookId) },
                        { QStringLiteral("tab"), 0 } },
                    self);
        }).row);
    // Built for the owner only; otherwise the toggle stays null, which is why later uses test it
    // first.
    if (canEditBook()) {
        // The switch means hidden, hence the negated isVisible(). Its callback ignores the new
        // value, because _toggleVisible derives the target from _book.
        _hideRow = makeAssetSwitchRow(S::book_hide_title(), S::book_hide_tips_message(),
            QStringLiteral("book_detail_hide"), !_book.isVisible(), [self](bool) {
                if (self)
                    fireAndForget(self->_toggleVisible(), "book visibility");
            });
        if (_hideRow.row->subTitleLabel())
            _hideRow.row->subTitleLabel()->setWordWrap(true);
        addRow(_hideRow.row);
    }
    _typeRow = makeAssetValueRow(S::str_book_type(), QString(), QStringLiteral("book_detail_type"), {});
    _typeRow.set(_book.typeName.value_or(QString()));
    _typeRow.arrow->hide();
    addRow(_typeRow.row);
    AssetValueRow created = makeAssetValueRow(
        S::title_book_create_time(), QString(), QStringLiteral("book_detail_created"), {});
    created.set(time2DateTimeNoSecond(_book.createtimeInSec));
    created.arrow->hide();
    addRow(created.row);
    addGap();
    addRow(makeAssetValueRow(
        S::migrate_book_title(), QString(), QStringLiteral("book_detail_migrate"), [self, withBook] {
            if (self)
                self->ownerOnly(S::migrate_book_error_only_owner(),
                    [self, withBook] { NamedRoutes::push(Routes::kBookMigrate, withBook(), self); });
        }).row);
    addRow(makeAssetValueRow(
        S::book_clear_title(), QString(), QStringLiteral("book_detail_clear"), [self, withBook] {
            if (self)
                self->ownerOnly(S::error_only_book_owner_can_clear(),
                    [self, withBook] { NamedRoutes::push(Routes::kClearBook, withBook(), self); });
        }).row);
    addRow(makeAssetValueRow(
        S::title_book_delete(), QString(), QStringLiteral("book_detail_delete"), [self, withBook] {
            if (!self)
                return;
            // Tested before ownership, so that this book gets its own message whoever is signed
            // in.
            if (self->_book.bookId == -1) {
                toast(S::error_can_not_delete_default_book());
                return;
            }
            self->ownerOnly(S::error_can_not_delete_other_book(),
                [self, withBook] { NamedRoutes::push(Routes::kDeleteBook, withBook(), self); });
        }).row);
    addGap();
    AssetValueRow members = makeAssetValueRow(
        S::book_member_title(), QString(), QStringLiteral("book_detail_permission"), [self] {
            if (self)
                self->_showMemberPermissionSheet();
        });
    members.set(S::book_member_permission());
    addRow(members.row);
    _list = new BookMemberList(this);
    _list->onQuit = [self](const QString &memberId) {
        if (!self)
            return;
        if (memberId.isEmpty())
            self->getInvitedCode();
        else
            fireAndForget(self->_startQuitBook(memberId), "book member quit");
    };
    // _members is still empty here, so the invite row stands alone until the first load returns.
    _list->setMembers(_book, _members);
    addRow(_list);
    DVRefreshIndicatorOptions pull;
    pull.onRefresh = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_refresh();
    };
    new DVRefreshIndicator(scrollArea(), std::move(pull));
    initState();
    // Queued, so that the first load starts from the event loop after the page is built.
    QTimer::singleShot(0, this, [self] {
        if (self)
            fireAndForget(self->_refresh(), "book members");
    });
}

EventMap BookDetailPage::initEventBus()
{
    QPointer<BookDetailPage> self = this;
    return { { QStringLiteral("book.delete"),
                 [self](const QVariant &data) {
                     // The event carries a list with the book's id first; the deletion of another
                     // book leaves this page open.
                     const QVariantList ids = data.toList();
                     if (self && !ids.isEmpty() && ids.first().toLongLong() == self->_book.bookId)
                         closeRouteOf(self);
                 } },
        // Sent after every stored book change: an edit made from here, a
        // hide, a sync.
        { QStringLiteral("book_refresh_local"), [self](const QVariant &) {
             if (self)
                 fireAndForget(self->_reloadBook(), "book details reload");
         } } };
}

// Several events can start reads that overlap. Each call takes a new serial, and a read that is no
// longer the latest is dropped: if the second call begins before the first returns, only the
// second may replace _book. A failed read or a missing record keeps the old copy.
QCoro::Task<> BookDetailPage::_reloadBook()
{
    QPointer<BookDetailPage> self = this;
    const int serial = ++_bookSerial;
    const Result<std::optional<Book>> stored = co_await LocalRecords::book(_book.bookId);
    if (!self || serial != _bookSerial || !stored || !stored.value())
        co_return;
    _book = *stored.value();
    _typeRow.set(_book.typeName.value_or(QString()));
    // Left alone while a hide request runs, since _toggleVisible sets the switch when that request
    // ends.
    if (_hideRow.toggle && !_toggling)
        _hideRow.toggle->setValue(!_book.isVisible());
    // The owner label and the buttons derive from _book.userid, so the rows are rebuilt although
    // _members is unchanged.
    _list->setMembers(_book, _members);
}

bool BookDetailPage::canEditBook() const
{
    return _book.isBookOwner(loginUserId());
}

// Ownership is tested at each tap rather than when the rows are built, so a reloaded _book counts
// at once.
void BookDetailPage::ownerOnly(const QString &refused, const std::function<void()> &action)
{
    if (!canEditBook()) {
        toast(refused);
        return;
    }
    action();
}

QCoro::Task<> BookDetailPage::_refresh()
{
    const QString user = loginUserId();
    // The members arrive through onGetMembers, not as a result here. The load is awaited so that
    // the task of a pull to refresh lasts as long as the load does.
    auto load = _presenter->getMembers(user, _book.bookId);
    co_await std::move(load);
}

void BookDetailPage::onGetMembers(QList<BookMember> members)
{
    _members = std::move(members);
    _list->setMembers(_book, _members);
}

// Flips the visibility on the server first and changes _book only on success. The switch has
// already moved with the tap, so each path that ends a request sets it again from _book.
QCoro::Task<> BookDetailPage::_toggleVisible()
{
    if (_book.bookId == -1) {
        toast(S::book_hide_except_default());
        // Undoes the move of the tap, since this book stays visible.
        if (_hideRow.toggle)
            _hideRow.toggle->setValue(false);
        co_return;
    }
    // A tap during a request sends nothing; the switch is put right when the running request ends.
    if (_toggling)
        co_return;
    QPointer<BookDetailPage> self = this;
    _toggling = true;
    // For a visible book hide is true, so false is sent; success stores 0 and the switch ends on.
    // After a failure _book still says visible and the switch goes back to off.
    const bool hide = _book.isVisible();
    const Done done = co_await BookWrites::setVisible(_book.bookId, !hide);
    if (!self)
        co_return;
    _toggling = false;
    if (done)
        _book.visible = hide ? 0 : 1;
    // The switch shows what the server holds.
    if (_hideRow.toggle)
        _hideRow.toggle->setValue(!_book.isVisible());
}

// Follows the same two cases as setMembers to pick the question, and returns without asking for
// other pairs, such as the owner's own id. The id is taken by value because it is used after the
// dialog's await, when a caller's string could be gone.
QCoro::Task<> BookDetailPage::_startQuitBook(QString memberId)
{
    QPointer<BookDetailPage> self = this;
    const QString me = loginUserId();
    QString message;
    if (me == _book.userid && memberId != me)
        message = S::book_member_remove_confirm();
    else if (me == memberId && memberId != _book.userid)
        message = S::book_member_quit_confirm();
    else
        co_return;
    // Shared with the dialog's callback; it stays false unless the user confirms, so closing the
    // dialog in another way removes nobody.
    auto confirmed = std::make_shared<bool>(false);
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    o.isDanger = true;
    o.onConfirm = [confirmed] { *confirmed = true; };
    DVDialogV2 *dialog = DVDialogV2::text(message, S::common_tips(), o);
    auto shown = DVDialogV2::show(this, dialog, QStringLiteral("book_quit_confirm"));
    co_await std::move(shown);
    if (self && *confirmed)
        co_await _doQuitBook(memberId);
}

QCoro::Task<> BookDetailPage::_doQuitBook(QString memberId)
{
    QPointer<BookDetailPage> self = this;
    // Both values are fixed before the await, because a reload can replace _book while the request
    // runs. Someone who is not the owner can only be removing themselves.
    const bool quitting = !canEditBook();
    const qint64 bookId = _book.bookId;
    BookLoading loading(this, true);
    const Done done = co_await BookWrites::removeMember(bookId, memberId, quitting);
    // Closed before the page is tested, so that the overlay does not depend on the page still
    // being there or on the request's success.
    loading.close();
    if (!self || !done || quitting)
        co_return; // leaving the book closes the page through "book.delete"
    // Searched by id after the request, since a refresh may have replaced _members in the meantime
    // and shifted the positions.
    for (int i = 0; i < _members.size(); ++i)
        if (_members[i].id == memberId) {
            _members.removeAt(i);
            break;
        }
    _list->setMembers(_book, _members);
}

// Ownership is tested first: a user who is not the owner gets the toast, and the owner of book -1
// gets a dialog explaining that it takes no members. The code sheet opens only past both tests.
void BookDetailPage::getInvitedCode()
{
    if (!canEditBook()) {
        toast(S::book_member_invite_only_owner());
        return;
    }
    if (_book.bookId == -1) {
        DVDialogReact::Options o;
        o.title = S::common_tips();
        o.message = S::book_member_not_for_default_book();
        o.actionText = S::common_i_see();
        o.withCancel = false;
        OverlayOptions overlay;
        overlay.routeName = QStringLiteral("book_invite_default");
        pushOverlay(this, OverlayKind::Dialog, new DVDialogReact(o), overlay);
        return;
    }
    NamedRoutes::push(
        Routes::kBookInviteCodeSheet, { { QStringLiteral("bookId"), QString::number(_book.bookId) } }, this);
}

// The tiles are fixed text and icons, the same for the owner and for members; nothing here reads
// _book.
void BookDetailPage::_showMemberPermissionSheet()
{
    BaseTipsListSheetOptions o;
    o.title = S::book_member_permission();
    o.semanticsIdentifier = QStringLiteral("book_member_permission");
    const QList<TileItem> tiles {
        { S::book_member_role_owner(), S::book_member_permission_owner(),
            ServerHostConfig::getResUrl(QStringLiteral("ic_book_owner.svg")) },
        { S::book_member_role_member(), S::book_member_permission_member(),
            ServerHostConfig::getResUrl(QStringLiteral("ic_book_member2.svg")) },
        { S::common_please_notice(), S::book_member_permission_more(),
            ServerHostConfig::getResUrl(QStringLiteral("ic_book_permission_notice.svg")) },
    };
    OverlayOptions overlay;
    overlay.routeName = QStringLiteral("book_member_permission");
    pushOverlay(this, OverlayKind::Sheet, new TileTipsListSheet(o, tiles), overlay);
}

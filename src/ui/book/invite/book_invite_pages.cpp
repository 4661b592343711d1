/*
 * Shows a book's invitation code for copying, and takes a code typed by another user through to
 * joining that book. The code sheet starts with a placeholder and a disabled copy button, then
 * loads on the next turn of the event loop; a retry runs the same load. Joining takes two steps
 * that share _found, _foundCode and _busy: the lookup stores the book and its code, showFound
 * swaps the form for a preview, and only then can the join be sent. Each coroutine keeps a
 * QPointer to its widget and tests it after co_await, because the widget may be gone by then.
 */
#include "ui/book/invite/book_invite_pages.h"

#include "core/async/fire_and_forget.h"
#include "core/book/book_reads_presenter.h"
#include "core/book/book_writes.h"
#include "core/config/api_configs.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/assetrecord/asset_help_doc.h"
#include "ui/base/ui_base.h"
#include "ui/book/label/book_item_painter.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/input_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/dv_process_button.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/tipssheet/index_tips_list_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

BookInviteCodeSheet::BookInviteCodeSheet(qint64 bookId, QWidget *parent)
    : QWidget(parent)
    , _bookId(bookId)
    , _presenter(new BookReadsPresenter(this))
{
    setObjectName(QStringLiteral("book_invite_code_sheet"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 12, 20, 20);
    col->setSpacing(12);
    auto *codeRow = new QHBoxLayout;
    TextStyle large;
    large.size = 30;
    large.weight = 700;
    _label = themedLabel(QStringLiteral("…"), large, roleColor(ColorRole::PrimaryTextV2));
    _label->setObjectName(QStringLiteral("book_invite_code"));
    _label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    codeRow->addStretch(1);
    codeRow->addWidget(_label);
    auto *help = DVBtnV2::secondaryWhite(QStringLiteral("?"),
        [] { AssetHelpDoc::open(ApiConfigs::getShareBookGuideUrl(), S::book_share_title()); });
    help->setObjectName(QStringLiteral("book_invite_guide"));
    codeRow->addWidget(help);
    codeRow->addStretch(1);
    col->addLayout(codeRow);
    auto *tips = themedLabel(S::book_member_invite_code_tips2(), textStyleOf(TextRole::BodySmall),
        roleColor(ColorRole::SecondaryTextV2));
    tips->setWordWrap(true);
    tips->setAlignment(Qt::AlignCenter);
    col->addWidget(tips);
    // The callbacks below hold this guarded pointer, not a bare `this`, so one that runs after the
    // sheet is destroyed does nothing.
    QPointer<BookInviteCodeSheet> self = this;
    _failed = new ServerUnreachableNotice(this, ServerUnreachableNotice::Kind::Read);
    _failed->setRetry([self] {
        if (!self)
            return;
        self->_label->setText(QStringLiteral("…"));
        fireAndForget(self->load(), "book invite code");
    });
    col->addWidget(_failed);
    DVBtnV2PrimaryOptions copy;
    copy.semanticsIdentifier = QStringLiteral("book_invite_copy");
    _copy = DVBtnV2::primary(
        S::click_to_copy(),
        [self] {
            if (self)
                self->copyCode();
        },
        copy);
    // Nothing to copy until a code is shown.
    _copy->setEnabled(false);
    col->addWidget(_copy);
    // The zero timer lets the constructor return before the first load starts. With the sheet as
    // its context object, the timer is dropped if the sheet is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self)
            fireAndForget(self->load(), "book invite code");
    });
}

// Fetches the code and brings label, button and notice in line with the outcome. A failed request
// and an empty code end the same way: _code is reset, the label shows the load error, copying is
// disabled and the notice offers a retry. A code from an earlier load does not survive a failed
// one.
QCoro::Task<> BookInviteCodeSheet::load()
{
    QPointer<BookInviteCodeSheet> self = this;
    auto call = ServerUnreachableNotice::post([&] { return _presenter->inviteCode(_bookId); });
    const Result<QString> code = co_await std::move(call);
    if (!self)
        co_return;
    if (code && !code.value().isEmpty())
        _code = code.value();
    else
        _code.reset();
    _label->setText(_code.value_or(S::common_load_error()));
    _copy->setEnabled(_code.has_value());
    if (_code)
        _failed->hide();
    else
        _failed->showLoadFailed(unreachableServerOf(code));
}

void BookInviteCodeSheet::copyCode()
{
    // Without a code shown there is nothing to copy and nothing to say.
    if (_code)
        copyToClipboard(*_code, QStringLiteral("已复制"));
}

BookTileView::BookTileView(Book book, QWidget *parent)
    : QWidget(parent)
    , _book(std::move(book))
{
    setObjectName(QStringLiteral("join_book_preview"));
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

// Width divided by the tile's width-to-height ratio, cut to whole pixels: 360 wide gives 145 high,
// which is also the size hint.
int BookTileView::heightForWidth(int w) const
{
    return int(w / 2.4785714285714286);
}

void BookTileView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    BookTile tile;
    tile.book = _book;
    tile.large = true;
    // The cover is asked for in device pixels so that it stays sharp on dense screens: a 360 x 145
    // tile at ratio 2 asks for 720 x 290.
    tile.cover = bookCoverImage(_book, (QSizeF(size()) * devicePixelRatioF()).toSize());
    paintBookTile(p, QRectF(rect()), tile);
}

JoinBookPage::JoinBookPage(QWidget *parent)
    : AssetFormFrame(S::title_book_join(), QStringLiteral("join_book_page"), parent)
    , _presenter(new BookReadsPresenter(this))
{
    QPointer<JoinBookPage> self = this;
    _code = new TextEditingController(QString(), this);
    addGap();
    OptionEditItemOptions field;
    field.hint = S::common_click_to_input();
    field.keyboardType = KeyboardType::number;
    field.autofocus = true;
    // Submitting from the field and pressing the button start the same lookup; its _busy test
    // absorbs a second trigger while the first one runs.
    field.onSubmitted = [self](const QString &) {
        if (self)
            fireAndForget(self->_startGetBookInfo(), "book code lookup");
    };
    addRow(makeAssetEditRow(S::book_invite_code(), _code, QStringLiteral("join_book_code"), field));
    ProcessButtonOptions lookup;
    lookup.semanticsIdentifier = QStringLiteral("join_book_lookup");
    lookup.onPressed = [self] {
        if (self)
            fireAndForget(self->_startGetBookInfo(), "book code lookup");
    };
    addGap();
    _lookup = new ProcessButton(S::common_confirm(), lookup);
    addRow(_lookup);
    auto *guide = DVBtnV2::secondaryTonal(S::book_join_guide_title(), [self] {
        if (self)
            self->_showInviteCodeGuideSheet();
    });
    guide->setObjectName(QStringLiteral("join_book_guide"));
    addGap();
    addRow(guide);
}

// Looks up the typed code and moves the page on to the preview. It does nothing while a request
// runs, or once a book is found, as showFound has then cleared the form.
QCoro::Task<> JoinBookPage::_startGetBookInfo()
{
    if (_busy || _found)
        co_return;
    const QString code = _code->text().trimmed();
    // The form of the code is judged before anything is requested, so an empty or malformed one
    // costs only a toast. Too short and not a code share one message.
    switch (BookWrites::inviteCodeForm(code)) {
    case BookWrites::CodeForm::Empty:
        toast(S::book_invite_code_empty());
        co_return;
    case BookWrites::CodeForm::Short:
    case BookWrites::CodeForm::NotACode:
        toast(S::book_invite_code_short());
        co_return;
    case BookWrites::CodeForm::Ok:
        break;
    }
    QPointer<JoinBookPage> self = this;
    _busy = true;
    _lookup->setProcessing(true);
    const Result<Book> found = co_await _presenter->bookByCode(code);
    if (!self)
        co_return;
    _busy = false;
    _lookup->setProcessing(false);
    // A failed lookup leaves the form and the typed text in place; _busy is already cleared, so
    // the user can try again.
    if (!found)
        co_return;
    _found = found.value();
    // The join later sends this trimmed code, the very one that found the previewed book, and does
    // not read the field again.
    _foundCode = code;
    showFound();
}

void JoinBookPage::showFound()
{
    clearRows();
    QPointer<JoinBookPage> self = this;
    addGap();
    addRow(new BookTileView(*_found));
    ProcessButtonOptions join;
    join.semanticsIdentifier = QStringLiteral("join_book_confirm");
    join.onPressed = [self] {
        if (self)
            fireAndForget(self->_startJoin(), "book join");
    };
    addGap();
    // The button exists only from here on. _startJoin can use it without a null test because it
    // first requires _found, which is set just before this method runs.
    _join = new ProcessButton(S::book_join_confirm(), join);
    addRow(_join);
    _join->setFocus();
}

// Joins with the stored code. Success closes the page; failure keeps the preview and makes its
// button usable again.
QCoro::Task<> JoinBookPage::_startJoin()
{
    if (_busy || !_found)
        co_return;
    QPointer<JoinBookPage> self = this;
    _busy = true;
    _join->setProcessing(true);
    const Result<Book> joined = co_await BookWrites::join(_foundCode);
    if (!self)
        co_return;
    _busy = false;
    _join->setProcessing(false);
    if (joined)
        closeRouteOf(this);
}

void JoinBookPage::_showInviteCodeGuideSheet()
{
    BaseTipsListSheetOptions o;
    o.title = S::book_join_guide_title();
    o.semanticsIdentifier = QStringLiteral("book_join_guide");
    const QList<IndexTip> items { IndexTip(S::book_join_guide_1()), IndexTip(S::book_join_guide_2()),
        IndexTip(S::book_join_guide_3()) };
    SheetOptions sheet;
    sheet.routeName = QStringLiteral("book_join_guide");
    fireAndForget(showSheet(this, new IndexTipsListSheet(std::move(o), items), sheet), "book join guide");
}

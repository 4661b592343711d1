/*
 * Takes a category that is to be deleted, lets the user choose another one for its bills, and then
 * runs the deletion. The choice and its book are kept together: the sheet's callback stores them
 * through setReplacement, and rebuild derives the texts, the colours and the visibility of the
 * confirm button from them. That button opens the code dialog, whose callback starts the deletion;
 * a success is announced on the event bus before the page's route is closed. Callbacks and
 * coroutines reach the page through a QPointer, because it can be destroyed while they wait.
 */
#include "ui/category/manage/category_delete_check_page.h"

#include "core/async/fire_and_forget.h"
#include "core/category/manage_presenter.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/category/choose/choose_category_sheet_widget.h"
#include "ui/common/manage_dialogs.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/dialogs/confirm_code_dialog_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/button/dv_button_common.h"
#include "ui/widget/dv_option_item.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// Wraps its text, so a long sentence grows downwards instead of widening the page. The caller sets
// the text; the parent owns the label.
QLabel *smallLine(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setFont(currentTheme().text(TextRole::BodySmall).font());
    bindThemePalette(label, { { QPalette::WindowText, roleColor(ColorRole::SecondaryTextV2) } });
    return label;
}
} // namespace

// The category is moved into _category, so the body must read the member and not the parameter.
// The two numbers are not interpreted here: they are kept for facts(), which hands them to the
// text functions.
CategoryDeleteCheckPage::CategoryDeleteCheckPage(
    Category category, qint64 count, qint64 other, QWidget *parent)
    : QWidget(parent)
    , _category(std::move(category))
    , _own(count)
    , _other(other)
    , _presenter(new ManagePresenter(this))
{
    setObjectName(QStringLiteral("category_delete_check_page"));
    setAccessibleName(S::category_delete_title());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    DVAppBarOptions bar;
    bar.title = S::category_delete_title();
    column->addWidget(DVAppBar::build(bar, this));

    auto *content = new QWidget(this);
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(0);

    auto *deleted = new QLabel(_category.name.value_or(QString()), content);
    bindThemePalette(deleted, { { QPalette::WindowText, roleColor(ColorRole::Secondary) } });
    OptionItemOptions top;
    top.semanticsIdentifier = QStringLiteral("category_delete_category");
    rows->addWidget(new OptionItem(S::category_delete_category(), deleted, top, content));

    auto *chosen = new QWidget(content);
    auto *chosenColumn = new QVBoxLayout(chosen);
    chosenColumn->setContentsMargins(0, 0, 0, 0);
    chosenColumn->setSpacing(2);
    // Left without text here: rebuild() fills both lines of this cell, the name above and the book
    // below.
    _chosenName = new QLabel(chosen);
    _chosenName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _chosenBook = smallLine(chosen);
    _chosenBook->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    chosenColumn->addWidget(_chosenName);
    chosenColumn->addWidget(_chosenBook);
    OptionItemOptions pick;
    pick.semanticsIdentifier = QStringLiteral("category_delete_choose");
    // Shared by both callbacks below. It turns null when the page is destroyed, so a late tap does
    // nothing.
    QPointer self = this;
    pick.onTap = [self] {
        if (self)
            fireAndForget(self->_chooseNewCategory(), "choose new category");
    };
    rows->addWidget(new OptionItem(S::category_delete_move_to_new_cate(), chosen, pick, content));
    rows->addSpacing(16);
    _count = smallLine(content);
    _count->setObjectName(QStringLiteral("category_delete_count_msg"));
    _option = smallLine(content);
    _option->setObjectName(QStringLiteral("category_delete_option_msg"));
    _newBook = smallLine(content);
    _newBook->setObjectName(QStringLiteral("category_delete_new_book_msg"));
    // This sentence does not depend on the choice, so it is set once and rebuild() merely shows or
    // hides the line.
    _newBook->setText(QStringLiteral("- ") + S::category_delete_move_to_new_book());
    rows->addWidget(_count);
    rows->addSpacing(6);
    rows->addWidget(_option);
    rows->addSpacing(6);
    rows->addWidget(_newBook);
    rows->addSpacing(24);
    DVButtonCommonOptions confirm;
    confirm.color = ColorRole::Error;
    confirm.semanticsIdentifier = QStringLiteral("category_delete_confirm");
    confirm.onPressed = [self] {
        if (self)
            self->_beforeDelete();
    };
    _confirm = new DVButtonCommon(S::common_delete_confirm(), confirm, content);
    rows->addWidget(_confirm);
    rows->addStretch(1);
    column->addWidget(content, 1);
    // Must come last, since it writes to the labels and the button made above without checking
    // them for null.
    rebuild();
}

// False while no book has been handed over. For a category of book 5, a choice from book 5 gives
// false and one from book 8 gives true.
bool CategoryDeleteCheckPage::_isMoveToNewBook() const
{
    return _book && _book->bookId != _category.bookId;
}

CategoryDeleteFacts CategoryDeleteCheckPage::facts() const
{
    CategoryDeleteFacts f;
    f.count = _own;
    f.other = _other;
    f.name = _category.name.value_or(QString());
    // Without a choice the replacement name keeps its default, so the texts can be built before
    // the user has picked anything.
    if (_replacement)
        f.replacement = _replacement->name.value_or(QString());
    f.toNewBook = _isMoveToNewBook();
    return f;
}

// Sets category and book in one go, because the texts compare the book with the old category's. An
// empty book counts as staying in the same book.
void CategoryDeleteCheckPage::setReplacement(const Category &replacement, const std::optional<Book> &book)
{
    _replacement = replacement;
    _book = book;
    rebuild();
}

// Works from the stored choice alone, so it can be run again at any time. It runs once at
// construction and after each new choice.
void CategoryDeleteCheckPage::rebuild()
{
    if (_replacement) {
        _chosenName->setText(_replacement->name.value_or(QString()));
        bindThemePalette(_chosenName, { { QPalette::WindowText, roleColor(ColorRole::Secondary) } });
    } else {
        _chosenName->setText(S::common_not_select());
        bindThemePalette(_chosenName, { { QPalette::WindowText, roleColor(ColorRole::Hint) } });
    }
    const bool newBook = _isMoveToNewBook();
    _chosenBook->setVisible(newBook);
    // Reading _book is allowed here because newBook is true only when a book is set.
    if (newBook)
        _chosenBook->setText(S::book() + QStringLiteral(": ") + _book->name.value_or(QString()));
    const CategoryDeleteFacts f = facts();
    _count->setText(QStringLiteral("- ") + categoryDeleteCountMsg(f));
    _option->setText(QStringLiteral("- ") + categoryDeleteOptionMsg(f));
    _newBook->setVisible(newBook);
    // Hidden until there is a replacement, which keeps the deletion out of reach before a choice.
    _confirm->setVisible(_replacement.has_value());
}

QCoro::Task<> CategoryDeleteCheckPage::_chooseNewCategory()
{
    QPointer self = this;
    // The callback is created before the sheet it has to close. The shared box is filled right
    // after construction, and the QPointer in it turns null if the sheet goes first.
    auto held = std::make_shared<QPointer<QWidget>>();
    ChooseCategorySheetOptions options;
    // Leaves out the category being deleted, so it cannot be picked as its own replacement.
    options.excludeIds = { _category.id.value_or(-1) };
    options.withBookEntry = true;
    // Depth 2 offers subcategories as well as roots, and the type is that of the old category, so
    // bills stay within their type.
    auto *sheet = new ChooseCategorySheetWidget(
        S::choose_new_category(), _category.bookId, 2, _category.type,
        [self, held](const Category &c, const std::optional<Book> &b) {
            if (*held)
                closeRouteOf(*held);
            if (self)
                self->setReplacement(c, b);
        },
        options);
    *held = sheet;
    OverlayOptions o;
    o.routeName = QStringLiteral("ChooseCategorySheetWidget");
    // The choice does not come back through this await; the callback above has already delivered
    // it.
    co_await showOverlay(this, OverlayKind::Sheet, sheet, o);
}

void CategoryDeleteCheckPage::_beforeDelete()
{
    QPointer self = this;
    ConfirmCodeDialogV2Options o;
    o.title = S::category_delete_title();
    o.msgPrefix = S::category_delete_confirm_msg_prefix();
    showConfirmCodeDialogV2(
        this,
        [self] {
            if (self)
                fireAndForget(self->_doDelete(), "category delete with bills");
        },
        o);
}

QCoro::Task<> CategoryDeleteCheckPage::_doDelete()
{
    // Guards the reads of _replacement further down, which would be undefined on an empty
    // optional.
    if (!_replacement) {
        toast(S::category_delete_select_new_category());
        co_return;
    }
    QPointer self = this;
    // Copied before the wait: the event below is sent even if the page, and _category with it, is
    // gone by then.
    const qint64 id = _category.id.value_or(-1);
    const int type = _category.type;
    LoadingNote loading(this);
    // The bills go to the replacement's book; only the user's own leave
    // this book (the presenter's rule).
    Done done = co_await _presenter->deleteCategory(id, _replacement->id.value_or(-1), _replacement->bookId);
    loading.close();
    if (!done)
        co_return; // the page stays with its choice; the request layer said why
    // Sent before the check on the page, so listeners hear of the deletion even when the user has
    // left. The payload is a list, the id first and then the type.
    eventBus().sendEvent(QStringLiteral("category.delete"), QVariantList { id, type });
    if (self)
        closeRouteOf(self);
}

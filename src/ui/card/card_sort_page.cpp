/*
 * Lets the user put the cards in a new order and stores it on request. Moves change just the list
 * model; save() then hands the whole order to the presenter. _loaded keeps the order last read, to
 * return to when saving is refused, _changed decides whether Save is shown, and _saving blocks
 * moves and a second save while one is running. The load and the save are coroutines that check
 * that the page still exists after waiting.
 */
#include "ui/card/card_sort_page.h"

#include "core/async/fire_and_forget.h"
#include "core/card/submit_card_presenter_impl.h"
#include "core/records/local_records.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/card/card_item_delegate.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace card_sort_page_detail {
// A card moves by its handle: press there, drag, release over the new
// place. Alt+Up and Alt+Down move the current card from the keyboard.
class SortListView : public QListView {
public:
    explicit SortListView(QWidget *parent)
        : QListView(parent)
    {
        setViewportMargins(12, 0, 12, 0);
    }
    // Gets the row a card leaves and the row it should end up in; the two differ.
    std::function<void(int from, int to)> onMove;

protected:
    // The base class is not called, so the list's own press handling does not interfere with the
    // handle. A press anywhere on a row makes it current for the keyboard, but a move begins just
    // from the handle.
    void mousePressEvent(QMouseEvent *e) override
    {
        const QPoint pos = e->position().toPoint();
        const QModelIndex index = indexAt(pos);
        _from = -1;
        if (index.isValid()) {
            QRectF rect = visualRect(index);
            // The handle is placed within the card, so the gap below it is cut off first.
            rect.setBottom(rect.bottom() - CardItemDelegate::kGap);
            if (cardHandleRect(rect).contains(pos))
                _from = index.row();
            setCurrentIndex(index);
        }
        e->accept();
    }
    // Swallowed so that dragging does not set off the base class's own selection and drag
    // handling.
    void mouseMoveEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (_from < 0)
            return;
        QModelIndex target = indexAt(e->position().toPoint());
        // A release off the rows still counts: above the view it means the first row, elsewhere
        // the last. With five rows, letting go below them gives 4.
        int to = target.isValid() ? target.row() : (e->position().y() < 0 ? 0 : model()->rowCount() - 1);
        const int from = _from;
        // Cleared before the callback, so the move is finished whatever the callback does.
        _from = -1;
        if (to != from && onMove)
            onMove(from, to);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if ((e->modifiers() & Qt::AltModifier) && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
            const int from = currentIndex().row();
            const int to = from + (e->key() == Qt::Key_Up ? -1 : 1);
            // Without a current card the row is -1 and the first test refuses it. In a list of
            // three, Alt+Down on row 2 asks for 3 and is refused as well.
            if (from >= 0 && to >= 0 && to < model()->rowCount() && onMove) {
                onMove(from, to);
                // The selection follows the card, so pressing the keys again moves the same one
                // further.
                setCurrentIndex(model()->index(to, 0));
            }
            // Also reached when the move was refused, which keeps Alt with an arrow from turning
            // into ordinary navigation.
            return;
        }
        QListView::keyPressEvent(e);
    }

private:
    // Row of the card being dragged, or -1 when no drag is under way.
    int _from = -1;
};
} // namespace card_sort_page_detail

CardSortPage::CardSortPage(bool inDialog, bool autoLoad, QWidget *parent)
    : QWidget(parent)
    , _inDialog(inDialog)
    , _model(new CardListModel(this))
    , _presenter(new CardSortPresenter(this))
{
    setObjectName(QStringLiteral("card_sort_page"));
    setAccessibleName(S::card_sort_title());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    SimpleBarActionOptions saveOptions;
    saveOptions.title = S::common_save();
    saveOptions.highLight = true;
    saveOptions.semanticsIdentifier = QStringLiteral("card_sort_save");
    // The action is kept in a member because updateActions() shows, hides and disables it later.
    _saveAction = DVAppBar::buildSimpleBarAction(
        [this] { fireAndForget(save(), "CardSortPage.save"); }, saveOptions, this);
    DVAppBarOptions bar;
    bar.title = S::card_sort_title();
    if (_inDialog)
        bar.closeIcon = QIcon();
    bar.actions = { _saveAction };
    column->addWidget(DVAppBar::build(bar, this));

    auto *hint = new QLabel(S::category_sort_by_drag(), this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setContentsMargins(0, 12, 0, 12);
    hint->setFont(currentTheme().text(TextRole::BodySmall).font());
    bindThemePalette(hint, { { QPalette::WindowText, roleColor(ColorRole::SecondaryTextV2) } });
    column->addWidget(hint);

    auto *list = new card_sort_page_detail::SortListView(this);
    _list = list;
    _list->setObjectName(QStringLiteral("card_sort_list"));
    _list->setModel(_model);
    _list->setItemDelegate(new CardItemDelegate(true, _list));
    // Row heights depend on the width (thumbnail lines): lay out again on resizes.
    _list->setResizeMode(QListView::Adjust);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setStyleSheet(QStringLiteral(
        "QListView { background: transparent; } QListView::item:selected { background: transparent; }"));
    list->onMove = [this](int from, int to) { moveCard(from, to); };
    column->addWidget(_list, 1);
    // Nothing has moved yet, so this hides Save from the start.
    updateActions();
    if (autoLoad) {
        QPointer self = this;
        QTimer::singleShot(0, this, [self] {
            if (self)
                fireAndForget(self->_loadList(), "CardSortPage._loadList");
        });
    }
}

CardSortPage::~CardSortPage() = default;

QCoro::Task<> CardSortPage::_loadList()
{
    QPointer self = this;
    Result<std::vector<Card>> read = co_await LocalRecords::cardsInOrder();
    // The page may have been closed during the read, so it is tested before any member is touched.
    if (!self || !read)
        co_return; // a failed read (logged) keeps the list as it is
    std::vector<Card> cards = std::move(read).value();
    // The copy for going back has to be taken before the cards are moved into the model.
    _loaded = cards;
    _model->setCards(std::move(cards));
}

void CardSortPage::moveCard(int from, int to)
{
    // Refusing moves during a save keeps the list on screen equal to the order being stored. The
    // model itself turns down positions outside the list.
    if (_saving || !_model->moveCard(from, to))
        return;
    // Set by any accepted move, so Save stays visible even if a second move puts the card back.
    _changed = true;
    updateActions();
}

void CardSortPage::updateActions()
{
    _saveAction->setVisible(_changed);
    _saveAction->setEnabled(!_saving);
}

QCoro::Task<> CardSortPage::save()
{
    if (_saving)
        co_return;
    QPointer self = this;
    // Set before waiting, because the event loop runs on meanwhile and could deliver another tap
    // or move.
    _saving = true;
    updateActions();
    const bool stored = co_await _presenter->save(_model->cards());
    // The page may be gone by the time the answer comes, and then there is nothing left to update.
    if (!self)
        co_return;
    _saving = false;
    if (stored) {
        _changed = false;
        updateActions();
        // Closing comes last, and the coroutine ends right after it without using the page again.
        closeRouteOf(this);
        co_return;
    }
    // Refused: the server layer has said why. Nothing local changed, so the
    // page shows the stored order again.
    _model->setCards(_loaded);
    // The list equals the last read again, so Save hides until the next move.
    _changed = false;
    updateActions();
}

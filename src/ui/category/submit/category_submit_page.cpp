/*
 * Lets the user add or edit a category by giving it a name and an icon from the library, or add
 * several at once from chosen icons. Stored icons are shown first and a download replaces them
 * when they are absent or too old; both pass through _onGetData, which rebuilds the groups and
 * then the grid. The _multiple flag decides what a tap on an icon does and which way _onSubmit
 * goes. Coroutines hold a QPointer to the page and test it after waiting, as the page may be
 * closed meanwhile.
 */
#include "ui/category/submit/category_submit_page.h"

#include "core/async/fire_and_forget.h"
#include "core/category/category_icon_presenter.h"
#include "core/category/manage_presenter.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/category/category_item.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/common/manage_dialogs.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/components/switch_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"

#include <QCoro/QCoroTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kFirstLoadDelayMs = 250;
constexpr int kNameMaxLength = 20;
// The smallest selection that asks for confirmation: 7 icons are submitted at once, 8 bring up the
// dialog.
constexpr int kAskFromCount = 8;
const QString kMultiTipsKey = QStringLiteral("category_multi_showv2");

// Compares contents, so a copy of a record from the search results matches the one from its group.
bool sameIcon(const CategoryIcon &a, const CategoryIcon &b)
{
    return a.icon == b.icon && a.name == b.name && a.groupName == b.groupName;
}

bool holds(const QList<CategoryIcon> &list, const CategoryIcon &icon)
{
    return std::any_of(list.begin(), list.end(), [&](const CategoryIcon &i) { return sameIcon(i, icon); });
}

// The chosen icon at the end of the name row: an empty circle while none.
class ChosenIconView : public QWidget {
public:
    // Takes a function instead of fixed values and calls it at each paint, so a change shows after
    // a plain update().
    explicit ChosenIconView(std::function<std::pair<QString, std::optional<QString>>()> what, QWidget *parent)
        : QWidget(parent)
        , _what(std::move(what))
    {
        setFixedSize(int(getCategoryIconSize()), int(getCategoryIconSize()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto [name, icon] = _what();
        CategoryIconOptions o;
        o.iconSize = getCategoryIconSize();
        paintCategoryIcon(p, QPointF(0, 0), icon ? name : QString(), icon, o, currentTheme());
    }

private:
    std::function<std::pair<QString, std::optional<QString>>()> _what;
};

QWidget *row(QWidget *parent, const QString &title, QWidget *trailing, const QString &subTitle = {})
{
    auto *w = new QWidget(parent);
    // A plain child widget does not fill its background by itself; without this the Window colour
    // bound below would not show.
    w->setAutoFillBackground(true);
    bindThemePalette(w, { { QPalette::Window, roleColor(ColorRole::CardBgV2) } });
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(16, 10, 16, 10);
    auto *texts = new QVBoxLayout();
    auto *label = new QLabel(title, w);
    bindThemePalette(label, { { QPalette::WindowText, roleColor(ColorRole::PrimaryTextV2) } });
    texts->addWidget(label);
    if (!subTitle.isEmpty()) {
        auto *sub = new QLabel(subTitle, w);
        // The name lets the caller find this label again, as the constructor does to get
        // _parentHint.
        sub->setObjectName(QStringLiteral("row_subtitle"));
        sub->setWordWrap(true);
        sub->setFont(currentTheme().text(TextRole::BodySmall).font());
        bindThemePalette(sub, { { QPalette::WindowText, roleColor(ColorRole::Hint) } });
        texts->addWidget(sub);
    }
    h->addLayout(texts, 1);
    if (trailing)
        h->addWidget(trailing);
    return w;
}

// A grid that taps its cells by mouse, Enter or Space.
class IconGridView : public QListView {
public:
    std::function<void(int)> onTap;
    explicit IconGridView(QWidget *parent)
        : QListView(parent)
    {
        setViewMode(QListView::IconMode);
        setResizeMode(QListView::Adjust);
        setMovement(QListView::Static);
        setUniformItemSizes(true);
        setFrameShape(QFrame::NoFrame);
        setSelectionMode(QAbstractItemView::NoSelection);
        setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Looked up before the base handler runs, since slots called from there could change the
        // model or scroll the view.
        const QModelIndex index = indexAt(e->position().toPoint());
        QListView::mouseReleaseEvent(e);
        if (index.isValid() && e->button() == Qt::LeftButton && onTap)
            onTap(index.row());
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // These keys end here and do not reach the base class, while the others go on to it, so
        // arrow keys still move the current cell.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
            && currentIndex().isValid() && onTap) {
            onTap(currentIndex().row());
            return;
        }
        QListView::keyPressEvent(e);
    }
};

struct PanelLook {
    int columns;
    double iconSize;
    double ratio; // cell width : height
    int groupShare; // grid width : group column width is groupShare : 1
};

// The order of the cases matters. A small phone gets three columns in either orientation, then a
// landscape window that is not mobile gets six. The third case takes the remaining landscape
// windows and the portrait ones that are not tablets, which leaves portrait tablets for the last.
// A square window counts as portrait, because the width has to exceed the height.
PanelLook panelLookFor(QSizeF window)
{
    const bool landscape = window.width() > window.height();
    if (Responsive::isSmallPhone(window))
        return { 3, 32, 1.3, 4 };
    if (landscape && !Responsive::isMobile(window))
        return { 6, 42, 2.0, 16 };
    if (landscape || !Responsive::isTablet(window))
        return { 4, 32, 0.85, 4 };
    return { 4, 42, 1.5, 4 };
}
} // namespace

CategorySubmitPage::CategorySubmitPage(std::optional<qint64> bookId, int type,
    std::optional<Category> category, std::optional<Category> parent, QWidget *parent_)
    : QWidget(parent_)
    , _bookId(bookId)
    , _type(type)
    , _category(std::move(category))
    , _parent(std::move(parent))
    , _presenter(new ManagePresenter(this))
    , _icons(new CategoryIconPresenter(this))
{
    setObjectName(QStringLiteral("category_submit_page"));
    const QString title = isEdit() ? S::category_edit()
                                   : (isSubCategory() ? S::category_add_child() : S::category_add_parent());
    setAccessibleName(title);
    // Only the icon text is known here, not its library record. _chosenRecord stays unset, so the
    // first tap on an icon takes effect even if it is the same one.
    if (isEdit())
        _chosenIcon = _category->icon;
    // Callbacks below that may run after the page is gone capture this guarded pointer and test
    // it, instead of relying on the raw page pointer.
    QPointer self = this;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    SimpleBarActionOptions save;
    save.tooltips = S::common_save();
    save.title = S::common_save();
    save.highLight = true;
    save.semanticsIdentifier = QStringLiteral("category_submit_save");
    DVAppBarOptions bar;
    bar.title = title;
    bar.actions = { DVAppBar::buildSimpleBarAction(
        [self] {
            if (self)
                fireAndForget(self->_onSubmit(), "CategorySubmitPage._onSubmit");
        },
        save, this) };
    column->addWidget(DVAppBar::build(bar, this));

    auto *form = new QWidget(this);
    auto *formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(12, 12, 12, 0);
    formColumn->setSpacing(0);
    // Editing concerns one existing category, so the switch is left out and _multipleSwitch has to
    // be tested for null elsewhere.
    if (!isEdit()) {
        _multipleSwitch = new DVSwitchV2(false, [self](bool on) {
            if (self)
                self->setMultiple(on, true);
        });
        _multipleSwitch->setObjectName(QStringLiteral("category_submit_multiple"));
        _multipleSwitch->setAccessibleName(S::category_submit_multiple());
        formColumn->addWidget(row(form, S::category_submit_multiple(), _multipleSwitch));
        formColumn->addSpacing(12);
    }
    // isSubCategory() has to imply that _parent is set, as it is dereferenced here without a
    // further test.
    if (isSubCategory()) {
        auto *parentView = new QWidget(form);
        auto *ph = new QHBoxLayout(parentView);
        ph->setContentsMargins(0, 0, 0, 0);
        ph->addWidget(new QLabel(_parent->name.value_or(QString()), parentView));
        const Category p = *_parent;
        ph->addWidget(new ChosenIconView(
            [p] { return std::pair<QString, std::optional<QString>>(p.name.value_or(QString()), p.icon); },
            parentView));
        QWidget *parentRow = row(form, S::category_parent(), parentView, S::category_parent_select_hint());
        _parentHint = parentRow->findChild<QLabel *>(QStringLiteral("row_subtitle"));
        // Hidden while one category is being added; setMultiple shows it together with the
        // multiple mode.
        _parentHint->hide();
        formColumn->addWidget(parentRow);
    }
    _name = new QLineEdit(form);
    _name->setObjectName(QStringLiteral("category_name_input"));
    _name->setAccessibleName(S::category_name_hint());
    _name->setPlaceholderText(S::category_name_hint());
    _name->setMaxLength(kNameMaxLength);
    _name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _name->setFrame(false);
    bindThemePalette(_name, { { QPalette::Text, roleColor(ColorRole::Secondary) } });
    if (isEdit())
        _name->setText(_category->name.value_or(QString()));
    // Enter just ends the typing; submitting is left to the save action.
    connect(_name, &QLineEdit::returnPressed, _name, &QWidget::clearFocus);
    auto *nameEnd = new QWidget(form);
    auto *nh = new QHBoxLayout(nameEnd);
    nh->setContentsMargins(0, 0, 0, 0);
    nh->addWidget(_name, 1);
    // Reads the name and icon at paint time, so _onClickItem has only to set them and ask for a
    // repaint.
    _iconPreview = new ChosenIconView(
        [self] {
            if (!self)
                return std::pair<QString, std::optional<QString>>();
            return std::pair<QString, std::optional<QString>>(self->_name->text(), self->_chosenIcon);
        },
        nameEnd);
    nh->addWidget(_iconPreview);
    _nameRow = row(form, isSubCategory() ? S::category_child_name() : S::category_name(), nameEnd);
    formColumn->addWidget(_nameRow);
    column->addWidget(form);
    _unreachable = new ServerUnreachableNotice(this, ServerUnreachableNotice::Kind::Write);
    column->addWidget(_unreachable);

    auto *iconHeader = new QLabel(S::category_submit_icon(), this);
    QFont bold = currentTheme().text(TextRole::BodyMedium).font();
    bold.setBold(true);
    iconHeader->setFont(bold);
    iconHeader->setContentsMargins(16, 12, 16, 8);
    _iconHeader = iconHeader;
    _iconHeader->hide();
    column->addWidget(_iconHeader);

    auto *panelHost = new QWidget(this);
    // Pages are switched by number, so the order of the addWidget calls counts: 0 is the loading
    // sign, 1 the icon panel, 2 the hint for an empty library.
    _panelStack = new QStackedLayout(panelHost);
    auto *spinner = new QLabel(QStringLiteral("…"), panelHost);
    spinner->setObjectName(QStringLiteral("category_icons_loading"));
    spinner->setAlignment(Qt::AlignCenter);
    _panelStack->addWidget(spinner);
    auto *panel = new QWidget(panelHost);
    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(12, 0, 12, 0);
    _search = new QLineEdit(panel);
    _search->setObjectName(QStringLiteral("category_icon_search"));
    _search->setPlaceholderText(S::category_search_hint());
    _search->setAccessibleName(S::category_search_hint());
    _search->setClearButtonEnabled(true);
    connect(_search, &QLineEdit::textChanged, this, [this] { _onSearchChanged(); });
    connect(_search, &QLineEdit::returnPressed, _search, &QWidget::clearFocus);
    panelColumn->addWidget(_search);
    auto *split = new QHBoxLayout();
    _groupModel = new QStandardItemModel(this);
    _groupList = new QListView(panel);
    _groupList->setObjectName(QStringLiteral("category_icon_groups"));
    _groupList->setModel(_groupModel);
    _groupList->setItemDelegate(new CategoryIconGroupDelegate(_groupList));
    _groupList->setFrameShape(QFrame::NoFrame);
    _groupList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _groupList->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(_groupList, &QListView::clicked, this, [this](const QModelIndex &i) { showGroup(i.row()); });
    // Activation covers the keyboard. Where a click also activates, showGroup runs twice with the
    // same row and ends in the same state.
    connect(_groupList, &QListView::activated, this, [this](const QModelIndex &i) { showGroup(i.row()); });
    auto *grid = new IconGridView(panel);
    _grid = grid;
    _grid->setObjectName(QStringLiteral("category_icon_grid"));
    _iconModel = new CategoryIconModel(this);
    // Looks at _multiple and _selection each time it is asked, so no cell is marked in single
    // mode.
    _iconModel->setSelected(
        [this](const CategoryIcon &icon) { return _multiple && holds(_selection, icon); });
    _grid->setModel(_iconModel);
    // The sizes are starting values; refreshPanel replaces them with ones fitted to the window.
    _iconDelegate = new CategoryIconDelegate(32, QSize(80, 80), _grid);
    _grid->setItemDelegate(_iconDelegate);
    grid->onTap = [this](int row) {
        if (row >= 0 && row < _iconModel->icons().size())
            _onClickItem(_iconModel->icons()[row]);
    };
    split->addWidget(_groupList, 1);
    split->addWidget(_grid, 4);
    panelColumn->addLayout(split, 1);
    _panelStack->addWidget(panel);
    // After the loads: a library with nothing in it.
    auto *none = new EmptyListHintWidget({}, panelHost);
    none->setObjectName(QStringLiteral("category_icons_empty"));
    _panelStack->addWidget(none);
    column->addWidget(panelHost, 1);

    // Starts the loading from the event loop, after the constructor has returned.
    QTimer::singleShot(0, this, [self] {
        if (self)
            fireAndForget(self->_initData(), "CategorySubmitPage._initData");
    });
}

// An existing category keeps its own type, and a new subcategory takes its parent's. The
// constructor's type counts only when neither is there: with type 0 passed and a parent of type 1,
// the result is 1.
int CategorySubmitPage::submitType() const
{
    if (_category)
        return _category->type;
    if (_parent)
        return _parent->type;
    return _type;
}

// Shows what is stored first, so the user need not wait for the network, and then downloads if
// nothing was stored or the refresh limit has passed. The empty hint may appear only after both
// attempts.
QCoro::Task<> CategorySubmitPage::_initData()
{
    QPointer self = this;
    co_await QCoro::sleepFor(std::chrono::milliseconds(kFirstLoadDelayMs));
    if (!self)
        co_return;
    Result<QList<CategoryIcon>> local = co_await _icons->getAll();
    if (!self)
        co_return;
    // A failed read is treated like an empty store, which leads to a download below.
    const QList<CategoryIcon> list = local ? local.value() : QList<CategoryIcon>();
    _onGetData(list);
    if (list.isEmpty()
        || isExpired(CategoryIconPresenter::kRefreshKey, CategoryIconPresenter::kRefreshLimitMs))
        co_await _refreshData();
    if (!self)
        co_return;
    // Nothing stored and nothing downloaded: no more loading to wait for.
    if (_groups.isEmpty())
        _panelStack->setCurrentIndex(2);
}

QCoro::Task<> CategorySubmitPage::_refreshData()
{
    QPointer self = this;
    Result<QList<CategoryIcon>> list = co_await _icons->refresh();
    if (!self)
        co_return;
    // A failed download keeps the icons shown and is tried again next time.
    if (!list)
        co_return;
    // A successful but empty download also gets here and clears the icons shown before.
    _onGetData(list.value());
    recordExpire(CategoryIconPresenter::kRefreshKey);
}

// Rebuilds all that is derived from the library. The multiple selection is dropped, while the
// single chosen icon and the name stay as they are.
void CategorySubmitPage::_onGetData(const QList<CategoryIcon> &list)
{
    _groups = groupCategoryIcons(list);
    _selection.clear();
    _groupModel->clear();
    for (const CategoryIconGroup &g : std::as_const(_groups))
        _groupModel->appendRow(new QStandardItem(g.header.groupName.value_or(QString())));
    // Keeps the group index valid for refreshPanel: with group 5 chosen and a new list of 4
    // groups, it goes back to 0.
    if (_chosenGroup >= _groups.size())
        _chosenGroup = 0;
    _iconHeader->setVisible(!_groups.isEmpty());
    // An empty list shows the loading sign rather than the empty hint, because a download may
    // still follow; _initData makes the final switch.
    _panelStack->setCurrentIndex(_groups.isEmpty() ? 0 : 1);
    if (!_groups.isEmpty())
        _groupList->setCurrentIndex(_groupModel->index(_chosenGroup, 0));
    // Runs a search in progress again on the new groups, and refills the grid in either case.
    _onSearchChanged();
}

// Leaves _selection alone, so a multiple selection can span several groups.
void CategorySubmitPage::showGroup(int index)
{
    if (index < 0 || index >= _groups.size())
        return;
    _chosenGroup = index;
    refreshPanel();
}

void CategorySubmitPage::_onSearchChanged()
{
    _searching = !_search->text().trimmed().isEmpty();
    _results = _searching ? searchCategoryIcons(_groups, _search->text()) : QList<CategoryIcon>();
    refreshPanel();
}

// Sizes the cells for the current window and fills the grid from the search results or the chosen
// group. The size is set before the icons because the model reset in setIcons makes the view lay
// itself out again.
void CategorySubmitPage::refreshPanel()
{
    const PanelLook look = panelLookFor(window() ? QSizeF(window()->size()) : QSizeF(size()));
    // Results come from all groups, so the group column has no meaning during a search.
    _groupList->setVisible(!_searching);
    // The lower bound covers a grid that has not been laid out yet.
    const int width = std::max(200, _grid->viewport()->width());
    // Two pixels less per cell leave slack for the intended number of columns. A viewport of 400
    // with 4 columns gives 400 / 4 - 2 = 98, and a ratio of 0.85 makes the cell 115 high. At 200
    // with 6 columns the sum is 31, so the minimum of 48 applies.
    const int cellWidth = std::max(48, width / look.columns - 2);
    _iconDelegate->setCell(QSize(cellWidth, int(cellWidth / look.ratio)), look.iconSize);
    if (_searching)
        _iconModel->setIcons(_results);
    else
        _iconModel->setIcons(_groups.isEmpty() ? QList<CategoryIcon>() : _groups[_chosenGroup].icons);
}

// In multiple mode a tap toggles the icon, so a second tap takes it out again. In single mode it
// replaces the chosen icon.
void CategorySubmitPage::_onClickItem(const CategoryIcon &icon)
{
    if (_multiple) {
        const auto it = std::find_if(
            _selection.begin(), _selection.end(), [&](const CategoryIcon &i) { return sameIcon(i, icon); });
        if (it != _selection.end())
            _selection.erase(it);
        else
            _selection.append(icon);
        // Installs the same predicate again for its side effect: setSelected announces all rows as
        // changed, and the grid repaints.
        _iconModel->setSelected([this](const CategoryIcon &i) { return _multiple && holds(_selection, i); });
        return;
    }
    // A repeated tap does nothing, so a name typed after choosing the icon is not overwritten.
    if (_chosenRecord && sameIcon(*_chosenRecord, icon))
        return;
    _chosenRecord = icon;
    _chosenIcon = icon.icon;
    // A new category takes over the icon's name as a suggestion; an edited one keeps its own. The
    // cursor position comes from the field's text, which the length limit may have made shorter
    // than the icon's name.
    if (!isEdit()) {
        _name->setText(icon.name.value_or(QString()));
        _name->setCursorPosition(int(_name->text().size()));
    }
    _iconPreview->update();
}

void CategorySubmitPage::setMultiple(bool on, bool withTips)
{
    // The tip returns each time the mode is switched on by hand until it has been confirmed. The
    // dialog is not awaited, so the mode changes underneath it at once.
    if (on && withTips && !KV::getUserBool(kMultiTipsKey, false)) {
        DVDialogV2::TextOptions o;
        o.confirmText = S::common_i_see();
        o.dismissible = false;
        o.onConfirm = [] { KV::saveUserBool(kMultiTipsKey, true); };
        fireAndForget(ignoringValue(DVDialogV2::show(this,
                          DVDialogV2::text(S::category_multiple_select_tips(), S::common_tips(), o),
                          QStringLiteral("category_multiple_tips"))),
            "multiple tips");
    }
    _multiple = on;
    // Brings the switch in line when the mode was set from code, and leaves it alone when it
    // already shows the value.
    if (_multipleSwitch && _multipleSwitch->value() != on)
        _multipleSwitch->setValue(on);
    // Cleared in both directions, so each change of mode starts without marked icons.
    _selection.clear();
    // Several categories are submitted from their icon records alone, so there is no name to
    // enter.
    _nameRow->setVisible(!on);
    if (_parentHint)
        _parentHint->setVisible(on);
    _iconModel->setSelected([this](const CategoryIcon &i) { return _multiple && holds(_selection, i); });
}

QCoro::Task<> CategorySubmitPage::_onSubmit()
{
    QPointer self = this;
    if (_multiple) {
        if (_selection.isEmpty()) {
            toast(S::category_please_select());
            co_return;
        }
        // The shared flag stays false unless the confirm button runs its callback, so closing the
        // dialog any other way cancels the submission. It is shared because the dialog's callback
        // and this coroutine both hold it.
        if (_selection.size() >= kAskFromCount) {
            DVDialogV2::TextOptions o;
            o.withCancel = true;
            auto confirmed = std::make_shared<bool>(false);
            o.onConfirm = [confirmed] { *confirmed = true; };
            co_await DVDialogV2::show(this,
                DVDialogV2::text(S::category_confirm_add_multiple(_selection.size()), S::common_tips(), o),
                QStringLiteral("category_confirm_multiple"));
            if (!self || !*confirmed)
                co_return;
        }
        co_await _submitMultipleCategory();
        co_return;
    }
    // Trimmed of white space, no-break spaces included.
    QString name = _name->text();
    // Applies inside the name as well: a no-break space between two words is submitted as an
    // ordinary one.
    name.replace(QChar(0xA0), QLatin1Char(' '));
    name = name.trimmed();
    if (name.isEmpty()) {
        toast(S::category_name_hint());
        co_return;
    }
    // -1 stands for no parent here, and for no existing category in the id below.
    const qint64 parentId = _parent ? _parent->id.value_or(-1) : -1;
    const qint64 id = _category ? _category->id.value_or(-1) : -1;
    // An edited category stays in its own book, whatever book the page was opened with.
    const std::optional<qint64> book = _category ? std::optional<qint64>(_category->bookId) : _bookId;
    const QString chosenIconText = _chosenIcon.value_or(QString());
    const int type = submitType();
    // The lambda refers to locals by reference; they live in the coroutine frame, which lasts
    // through the await below.
    auto call = ServerUnreachableNotice::post(
        [&] { return _presenter->submit(book, parentId, id, name, chosenIconText, type); });
    Done done = co_await std::move(call);
    if (!self)
        co_return;
    // Gets the outcome before the early return, so it hears of success as well as failure. After a
    // failure the page stays open with the input kept.
    _unreachable->showAfter(done);
    if (!done)
        co_return;
    toast(isEdit() ? S::batch_modify_success() : S::add_success());
    closeRouteOf(this);
}

QCoro::Task<> CategorySubmitPage::_submitMultipleCategory()
{
    QPointer self = this;
    LoadingNote loading(this);
    const qint64 parentId = _parent ? _parent->id.value_or(-1) : -1;
    auto call = ServerUnreachableNotice::post(
        [&] { return _presenter->submitMultiple(_bookId, parentId, _selection, submitType()); });
    Result<SubmitMultipleResult> r = co_await std::move(call);
    // Closed as soon as the answer is in, ahead of every early return.
    loading.close();
    if (!self)
        co_return;
    _unreachable->showAfter(r);
    if (!r)
        co_return;
    const std::optional<Json> &repeats = r.value().repeats;
    // With repeats reported, the page stays open and lists them. The selection is emptied first,
    // so another save does not send the same icons again. Without repeats the page closes.
    if (repeats && repeats->is_array() && !repeats->empty()) {
        _selection.clear();
        _iconModel->setSelected([this](const CategoryIcon &i) { return _multiple && holds(_selection, i); });
        _showRepeat(*repeats);
        co_return;
    }
    closeRouteOf(this);
}

// Reads the entries leniently: one that is not an object is skipped, and a name or icon that is
// missing or not a string stays unset.
void CategorySubmitPage::_showRepeat(const Json &repeats)
{
    QList<CategoryIcon> icons;
    for (const Json &entry : repeats) {
        if (!entry.is_object())
            continue;
        CategoryIcon icon;
        if (entry.contains("name") && entry["name"].is_string())
            icon.name = QString::fromStdString(entry["name"].get<std::string>());
        if (entry.contains("icon") && entry["icon"].is_string())
            icon.icon = QString::fromStdString(entry["icon"].get<std::string>());
        icons << icon;
    }
    // Captures the icons by value, so the builder does not depend on this function's locals when
    // the sheet is built.
    std::function<QWidget *()> builder = [icons] {
        auto *body = new QWidget();
        auto *v = new QVBoxLayout(body);
        auto *grid = new IconGridView(body);
        grid->setObjectName(QStringLiteral("category_repeat_grid"));
        auto *model = new CategoryIconModel(grid);
        model->setIcons(icons);
        grid->setModel(model);
        grid->setItemDelegate(new CategoryIconDelegate(32, QSize(80, 66), grid));
        // Rounds up to rows of four and allows 70 for each: 5 icons make (5 + 3) / 4 = 2 rows,
        // hence 2 * 70 + 8 = 148.
        grid->setMinimumHeight(int((icons.size() + 3) / 4) * 70 + 8);
        v->addWidget(grid);
        DVBottomSheetV2::Options o;
        o.title = S::category_submit_repeat();
        o.subtitle = S::category_submit_repeat_hint();
        o.child = body;
        auto *sheet = new DVBottomSheetV2(o);
        sheet->setObjectName(QStringLiteral("category_repeat_sheet"));
        return static_cast<QWidget *>(sheet);
    };
    SheetV2Options o;
    o.routeName = QStringLiteral("category_repeat_sheet");
    fireAndForget(ignoringValue(showSheetV2(this, builder, o)), "category repeats");
}

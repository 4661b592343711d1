/*
 * Keeps the chosen category for each book and type, and decides how taps and newly loaded lists
 * change it. The grid state writes its choices to the notifier, whose changed signal carries them
 * to the presenter through bindChooseCategory; the state's own _onSelect callback tells its owner
 * separately. The book has to be set before a list is applied, because the state looks up its
 * choice under the current book id. Each load settles the choice and the open panel against the
 * new roots first and stores the roots last. The static functions at the end work out the grid's
 * columns, cell ratio and icon size.
 */
#include "core/bill/choose_category_state.h"

#include "core/bill/submit_bill_presenter.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

bool isTrueRoot(const Category &c)
{
    // A missing level counts as 1 and a missing parent as -1, so a record with neither is a root.
    return c.level.value_or(1) == 1 && c.parentId.value_or(-1) == -1;
}

// The record with `id` among the roots and their children.
std::optional<Category> findIn(const QList<Category> &roots, qint64 id)
{
    for (const Category &root : roots) {
        if (root.id == id)
            return root;
        for (const Category &child : root.subList.value_or(QList<Category> {}))
            if (child.id == id)
                return child;
    }
    return std::nullopt;
}

} // namespace

bool ChooseCategoryNotifier::select(const std::optional<Category> &category)
{
    if (!category)
        return false;
    const QPair<qint64, int> key { category->bookId, category->type };
    const auto it = _chosen.constFind(key);
    // Choosing the same id again neither emits nor replaces the stored record; update() is the way
    // to put in a newer record of the same category.
    if (it != _chosen.cend() && it->id == category->id)
        return false;
    _chosen.insert(key, *category);
    emit changed(key.first, key.second);
    return true;
}

std::optional<Category> ChooseCategoryNotifier::get(qint64 bookId, int type) const
{
    const auto it = _chosen.constFind({ bookId, type });
    return it == _chosen.cend() ? std::nullopt : std::optional<Category>(*it);
}

void ChooseCategoryNotifier::update(const Category &category)
{
    _chosen.insert({ category.bookId, category.type }, category);
    emit changed(category.bookId, category.type);
}

void ChooseCategoryNotifier::drop(qint64 bookId, int type)
{
    // Emits only if there was something to remove.
    if (_chosen.remove({ bookId, type }) > 0)
        emit changed(bookId, type);
}

void bindChooseCategory(ChooseCategoryNotifier *notifier, SubmitBillPresenter *presenter)
{
    QPointer<SubmitBillPresenter> target = presenter;
    // The presenter is the connection's context, so the connection ends with it. Only later
    // changes are passed on; a choice made before binding is not sent.
    QObject::connect(
        notifier, &ChooseCategoryNotifier::changed, presenter, [notifier, target](qint64 bookId, int type) {
            if (!target)
                return;
            // The signal carries only the key, so the record is read back here; none means the
            // choice was dropped.
            if (const std::optional<Category> c = notifier->get(bookId, type))
                target->setCategory(*c);
            else
                target->clearCategory(bookId, type);
        });
}

ChooseCategoryState::ChooseCategoryState(
    int cateType, qint64 initCategoryId, ChooseCategoryNotifier *notifier, OnSelect onSelect)
    : _type(cateType)
    , _initId(initCategoryId)
    , _notifier(notifier)
    , _onSelect(std::move(onSelect))
{
}

void ChooseCategoryState::setBookId(qint64 bookId)
{
    if (_bookId == bookId)
        return;
    // The very first book leaves _openEverSet alone, so the first load may still open a panel by
    // default. Choices of the former book stay in the notifier under their own key.
    const bool first = _bookId == -1 && !_roots;
    _bookId = bookId;
    if (!first) {
        _open = std::nullopt;
        _openEverSet = true; // closed, not "never set": no default expansion after a switch
    }
    _roots = std::nullopt;
    _userChose = false;
}

std::optional<Category> ChooseCategoryState::chosen() const
{
    return _notifier ? _notifier->get(_bookId, _type) : std::nullopt;
}

void ChooseCategoryState::applyInitialLoad(QList<Category> roots)
{
    // _onSelect runs inside this call, before the new roots are stored, so roots() still returns
    // the old value during the callback.
    setSelectedCategory(roots);
    _roots = std::move(roots);
}

void ChooseCategoryState::applyServerRefresh(QList<Category> roots)
{
    // An empty server list is ignored, and the list already shown stays.
    if (roots.isEmpty())
        return;
    if (_userChose) {
        // Keep what the user chose meanwhile, on its new record; gone: drop it.
        const std::optional<Category> current = chosen();
        if (current && current->id) {
            if (const std::optional<Category> fresh = findIn(roots, *current->id))
                _notifier->update(*fresh);
        }
        dropIfGone(roots);
        followOpenNode(roots);
        _roots = std::move(roots);
        return;
    }
    // If the initial category is not found, select() gets none and leaves the old choice standing,
    // so dropIfGone must follow to remove one that the list lacks.
    setSelectedCategory(roots);
    dropIfGone(roots);
    followOpenNode(roots);
    _roots = std::move(roots);
}

void ChooseCategoryState::applyLocalReload(QList<Category> roots)
{
    // Unlike a server refresh, an empty list is applied here and drops any choice. The initial
    // choice is not made again.
    dropIfGone(roots);
    followOpenNode(roots);
    _roots = std::move(roots);
}

void ChooseCategoryState::dropIfGone(const QList<Category> &roots)
{
    const std::optional<Category> current = chosen();
    // A choice without an id cannot be found again, so it is dropped as well.
    if (current && (!current->id || !findIn(roots, *current->id))) {
        _notifier->drop(_bookId, _type);
        if (_onSelect)
            _onSelect(std::nullopt);
    }
}

void ChooseCategoryState::followOpenNode(const QList<Category> &roots)
{
    if (!_open)
        return;
    for (const Category &root : roots)
        if (root.id == _open->category.id) {
            // Only the record is replaced; the panel keeps its row and position.
            _open->category = root;
            return;
        }
}

void ChooseCategoryState::setSelectedCategory(const QList<Category> &roots)
{
    std::optional<Category> result;
    // Without an initial id the first root is chosen, and its panel may open. With one, true roots
    // and their children are searched, and no panel is opened.
    if (_initId <= 0) {
        if (!roots.isEmpty())
            result = roots.first();
        expandFirstSubListDefault(result);
    } else {
        for (const Category &root : roots) {
            if (!isTrueRoot(root))
                continue;
            if (root.id == _initId) {
                result = root;
                break;
            }
            const QList<Category> children = root.subList.value_or(QList<Category> {});
            const auto it = std::find_if(
                children.cbegin(), children.cend(), [&](const Category &c) { return c.id == _initId; });
            if (it != children.cend()) {
                result = *it;
                break;
            }
        }
    }
    if (_notifier)
        _notifier->select(result);
    // Called even when nothing was found, with none.
    if (_onSelect)
        _onSelect(result);
}

void ChooseCategoryState::expandFirstSubListDefault(const std::optional<Category> &category)
{
    // Opens a panel by itself at most once: any earlier opening or closing sets _openEverSet and
    // rules it out. Row and position are 0 because the category is the first root.
    if (!_expand || _openEverSet || !category || category->subList.value_or(QList<Category> {}).isEmpty())
        return;
    _open = CategoryOpenNode { *category, 0, 0 };
    _openEverSet = true;
}

void ChooseCategoryState::clickRoot(const Category &root, int row, int position)
{
    // A tap on the open root closes its panel and makes the root itself the choice, in place of a
    // chosen child.
    if (_open && _open->category.id == root.id) {
        _open = std::nullopt;
        _openEverSet = true;
        _userChose = true;
        if (_notifier)
            _notifier->select(root);
        return;
    }
    if (!root.subList.value_or(QList<Category> {}).isEmpty())
        _open = CategoryOpenNode { root, row, position };
    else
        _open = std::nullopt;
    _openEverSet = true;
    _userChose = true;
    const std::optional<Category> current = _notifier ? _notifier->get(root.bookId, _type) : std::nullopt;
    // Opening a root whose child is already chosen keeps that child: with child 21 of root 2
    // chosen, a tap on root 2 only opens the panel. The different fallbacks, -1 and -2, keep a
    // missing parent from matching a missing id.
    const bool keepChild = current && current->parentId.value_or(-1) == root.id.value_or(-2);
    if (!keepChild && _notifier)
        _notifier->select(root);
    if (_onSelect)
        _onSelect(root);
}

void ChooseCategoryState::clickSub(const Category &child)
{
    _userChose = true;
    if (_notifier)
        _notifier->select(child);
    if (_onSelect)
        _onSelect(child);
}

QList<Category> ChooseCategoryState::openChildren() const
{
    return _open ? _open->category.subList.value_or(QList<Category> {}) : QList<Category> {};
}

int ChooseCategoryState::chosenRootIndex(std::optional<Category> *shownSub) const
{
    if (shownSub)
        *shownSub = std::nullopt;
    const std::optional<Category> c = chosen();
    if (!c || !_roots)
        return -1;
    qint64 rootId = -1;
    if (isTrueRoot(*c)) {
        // A root choice shows in its own cell; a level 2 choice shows in its parent's cell, with
        // the child handed out through shownSub.
        rootId = c->id.value_or(-1);
    } else if (c->level.value_or(1) == 2 && c->parentId.value_or(-1) > 0) {
        rootId = *c->parentId;
        if (shownSub)
            *shownSub = c;
    } else {
        return -1;
    }
    for (int i = 0; i < _roots->size(); ++i)
        if (_roots->at(i).id == rootId)
            return i;
    // No cell shows the choice, so the child set above is taken back; shownSub is filled only
    // together with a valid index.
    if (shownSub)
        *shownSub = std::nullopt;
    return -1;
}

int ChooseCategoryState::columnsForWidth(double layoutWidth)
{
    if (layoutWidth >= 1100)
        return 8;
    if (layoutWidth >= 500)
        return 6;
    return 5;
}

double ChooseCategoryState::itemRatio(
    double layoutWidth, double layoutHeight, bool tinySquare, bool smallPhone, bool broad, bool landscape)
{
    if (tinySquare)
        return 1.4;
    if (smallPhone)
        return 0.9;
    // Uses the same width limits as columnsForWidth. On wide layouts the shape decides: 1300 by
    // 900 is about 1.44 and gives 1.9, 1200 by 1000 is 1.2 and gives 1.0. A height of 0 also gives
    // 1.0, without dividing by it.
    if (layoutWidth >= 1100)
        return layoutHeight > 0 && layoutWidth / layoutHeight >= 1.3 ? 1.9 : 1.0;
    if (layoutWidth >= 500) {
        if (landscape)
            return broad ? 2.1 : 1.8;
        return 1.25;
    }
    return broad ? 1.25 : 1.2;
}

double ChooseCategoryState::categoryPickerIconSize(
    int columns, bool tinySquare, double rowWidth, double ratio)
{
    const double cellWidth = rowWidth / std::max(columns, 1);
    const double cellHeight = cellWidth / (ratio > 0 ? ratio : 1.0);
    // The shorter side of the cell sets the size, within fixed limits. A 600 wide row with 6
    // columns and ratio 1.25 has cells of 100 by 80, so the icon is 41.6; 360 with 5 columns and
    // ratio 1.2 gives 31.2, raised to 32. Column counts below 1 and ratios of 0 or less are
    // replaced by 1 above.
    const double size = 0.52 * std::min(cellWidth, cellHeight);
    return tinySquare ? std::clamp(size, 20.0, 26.0) : std::clamp(size, 32.0, 42.0);
}

/*
 * Makes the rows of registered list views readable and operable for screen readers.
 * setItemRowActions stores a view's callbacks and installs a factory, which gives registered list
 * views a ListInterface. That object creates a RowInterface for a row when it is first asked for
 * and keeps its id for reuse. Rows read their text from the model, their position from the view
 * and their extra actions and check state from the stored callbacks. Rows are checked against the
 * model before reuse, because it can change between two requests.
 */
#include "ui/a11y/item_view_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>

namespace item_view_accessible {

// Keyed by the view's address, so an entry has to go when its view is destroyed; otherwise a new
// object at the same address would inherit the callbacks.
QHash<const QObject *, ItemRowActions> &registry()
{
    static QHash<const QObject *, ItemRowActions> views;
    return views;
}

// The pointer leads into the hash and holds only until the registry changes, so look it up for
// each use and do not keep it.
const ItemRowActions *actionsOf(const QObject *view)
{
    const auto it = registry().constFind(view);
    return it == registry().constEnd() ? nullptr : &it.value();
}

// One row of the view: it has no object of its own, so it holds its index
// and is valid while the view and the row live (a reset of the model ends it).
class RowInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowInterface(QAbstractItemView *view, const QModelIndex &index)
        : _view(view)
        , _index(index)
    {
    }

    int row() const { return _index.row(); }

    bool isValid() const override { return _view && _index.isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return _view ? _view->window()->windowHandle() : nullptr; }
    // Goes through Qt's cache of interfaces, so each row of a view gets the same list object as
    // its parent.
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(_view.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString &) override { }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name: {
            // The accessible text wins, and the display text stands in when the model gives none,
            // so ordinary models need no extra role.
            const QString spoken = _index.data(Qt::AccessibleTextRole).toString();
            return spoken.isEmpty() ? _index.data(Qt::DisplayRole).toString() : spoken;
        }
        case QAccessible::Description:
            return _index.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect is relative to the viewport, while accessibility clients expect screen
        // coordinates, hence the shift by the viewport's global origin.
        const QRect r = _view->visualRect(_index);
        return r.translated(_view->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const QRect r = _view->visualRect(_index);
        // An empty rectangle intersects nothing, so a row the view does not lay out also counts as
        // offscreen.
        if (!r.intersects(_view->viewport()->rect()))
            s.offscreen = true;
        if (_view->focusPolicy() != Qt::NoFocus) {
            s.focusable = true;
            s.focused = _view->hasFocus() && _view->currentIndex() == QModelIndex(_index);
        }
        if (!_view->isEnabled())
            s.disabled = true;
        // A callback that returns no value leaves the row without a check state, which differs
        // from returning false: that is a checkable row that is unchecked.
        if (const ItemRowActions *a = actionsOf(_view); a && a->checked) {
            if (const std::optional<bool> checked = a->checked(_index)) {
                s.checkable = true;
                s.checked = *checked;
            }
        }
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast has to name the action base: the result travels as a void pointer, and with two
        // base classes that part sits at a different address from the object itself.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        if (!isValid() || !_view->isEnabled())
            return {};
        // Press comes first and is offered even when the view has no callbacks for names.
        QStringList names { pressAction() };
        if (const ItemRowActions *a = actionsOf(_view); a && a->names)
            names += a->names(_index);
        return names;
    }

    void doAction(const QString &name) override
    {
        // actionNames is empty for an ended row or a disabled view, so this one test also keeps
        // the code below from using a view that is gone.
        if (!actionNames().contains(name))
            return;
        const QModelIndex index = _index;
        if (name == pressAction()) {
            // As a click on the row: `clicked`, and `activated` where the
            // style activates on a single click.
            QPointer<QAbstractItemView> view = _view;
            emit view->clicked(index);
            if (view
                && view->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, view))
                emit view->activated(index);
            return;
        }
        if (const ItemRowActions *a = actionsOf(_view); a && a->run)
            a->run(index, name);
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QAbstractItemView> _view;
    QPersistentModelIndex _index;
};

// The view as a list of the rows it draws.
class ListInterface : public QAccessibleWidget {
public:
    explicit ListInterface(QAbstractItemView *view)
        : QAccessibleWidget(view, QAccessible::List)
    {
    }
    // Rows have no QObject whose end would remove them from Qt's cache, so the list deletes each
    // one it registered.
    ~ListInterface() override
    {
        for (QAccessible::Id id : std::as_const(_rows))
            QAccessible::deleteAccessibleInterface(id);
    }

    QAbstractItemView *view() const { return static_cast<QAbstractItemView *>(widget()); }

    int childCount() const override
    {
        const QAbstractItemModel *m = view()->model();
        return m ? m->rowCount(view()->rootIndex()) : 0;
    }

    QAccessibleInterface *child(int i) const override
    {
        QAbstractItemModel *m = view()->model();
        if (!m || i < 0 || i >= childCount())
            return nullptr;
        // A kept row is reused only if its persistent index still points to the row it is filed
        // under. Take rows 0 to 4 with row 3 removed: the old row 4 now reports 3, so asking for
        // row 3 drops the entries under 3 and 4, keeps 0 to 2 and builds a new row 3.
        if (const auto it = _rows.constFind(i); it != _rows.constEnd()) {
            auto *kept = static_cast<RowInterface *>(QAccessible::accessibleInterface(*it));
            if (kept && kept->isValid() && kept->row() == i)
                return kept;
            // The rows moved or the model was reset under it: every row
            // that ended goes, so a list that shrank keeps no stale rows.
            for (auto row = _rows.begin(); row != _rows.end();) {
                auto *held = static_cast<RowInterface *>(QAccessible::accessibleInterface(*row));
                if (held && held->isValid() && held->row() == row.key()) {
                    ++row;
                    continue;
                }
                QAccessible::deleteAccessibleInterface(*row);
                row = _rows.erase(row);
            }
        }
        const auto *list = qobject_cast<const QListView *>(view());
        // A list view may show a column other than the first; the row has to read the same column,
        // or it would speak text that is not on screen.
        const int column = list ? list->modelColumn() : 0;
        auto *row = new RowInterface(view(), m->index(i, column, view()->rootIndex()));
        // Registering hands the object to Qt's cache, and only the id is kept here. An unusable
        // entry under this number was erased above, so the insert does not lose an id.
        _rows.insert(i, QAccessible::registerAccessibleInterface(row));
        return row;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Searches only the rows handed out so far. A row that has ended gives -1, although it is
        // still filed under its old number.
        for (auto it = _rows.constBegin(); it != _rows.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return child->isValid() ? it.key() : -1;
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex at = view()->indexAt(local);
        return at.isValid() ? child(at.row()) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        // The current row counts as focused only while the view itself has the keyboard focus.
        const QModelIndex current = view()->currentIndex();
        if (!view()->hasFocus() || !current.isValid())
            return nullptr;
        return child(current.row());
    }

private:
    mutable QHash<int, QAccessible::Id> _rows;
};

// Qt asks with the class name of the object and then those of its base classes, so subclasses of
// QListView arrive here too. Returning null for unregistered views leaves them to Qt's own
// interfaces.
QAccessibleInterface *factory(const QString &key, QObject *object)
{
    if (key != QLatin1String("QListView") || !actionsOf(object))
        return nullptr;
    return new ListInterface(static_cast<QAbstractItemView *>(object));
}

} // namespace item_view_accessible

// Call this before anything asks for the view's accessible interface, since Qt keeps the first one
// it creates. A later call for the same view just swaps the callbacks.
void setItemRowActions(QAbstractItemView *view, ItemRowActions actions)
{
    if (!view)
        return;
    // The static's initialiser runs once per process, so the factory is not installed again for
    // every view.
    static const bool installed = [] {
        QAccessible::installFactory(item_view_accessible::factory);
        return true;
    }();
    (void)installed;
    auto &views = item_view_accessible::registry();
    // Connects on the first registration only, so repeated calls do not pile up handlers. The
    // lambda uses the pointer purely as a key, which is all that is allowed once the view is being
    // destroyed.
    if (!views.contains(view))
        QObject::connect(
            view, &QObject::destroyed, [view] { item_view_accessible::registry().remove(view); });
    views.insert(view, std::move(actions));
}

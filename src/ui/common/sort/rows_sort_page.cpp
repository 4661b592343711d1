/*
 * Runs an ordering page from first load to saved order. The stack shows a placeholder until load()
 * has put the rows in the model, then the list. A move sets _changed, which brings up Save; save()
 * sends the ids in the model's order and either closes the page or leaves _changed set for another
 * try. updateActions() has to follow each change of _changed or _saving.
 */
#include "ui/common/sort/rows_sort_page.h"

#include "core/async/fire_and_forget.h"
#include "generated/l10n/s.h"
#include "ui/common/lazy_load_empty_page.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"

#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

RowsSortPage::RowsSortPage(QString title, QString idPrefix, bool inSheet, QWidget *parent)
    : QWidget(parent)
    , _model(new SortRowsModel(this))
{
    setObjectName(idPrefix + QStringLiteral("_page"));
    setAccessibleName(title);
    _stack = new QStackedLayout(this);
    _stack->addWidget(new LazyLoadEmptyPage(title));
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    SimpleBarActionOptions saveOptions;
    saveOptions.title = S::common_save();
    saveOptions.highLight = true;
    saveOptions.semanticsIdentifier = idPrefix + QStringLiteral("_save");
    QPointer self = this;
    _saveAction = DVAppBar::buildSimpleBarAction(
        [self] {
            if (self)
                fireAndForget(self->save(), "RowsSortPage.save");
        },
        saveOptions, content);
    DVAppBarOptions bar;
    bar.title = title;
    if (inSheet)
        bar.closeIcon = QIcon();
    bar.actions = { _saveAction };
    column->addWidget(DVAppBar::build(bar, content));
    column->addWidget(buildSortTipsWidget(content));
    _list = new SortRowsView(_model, content);
    _list->setObjectName(idPrefix + QStringLiteral("_list"));
    _list->onMove = [this](int, int) {
        _changed = true;
        updateActions();
    };
    column->addWidget(_list, 1);
    _stack->addWidget(content);
    updateActions();
}

void RowsSortPage::startLoading()
{
    QPointer self = this;
    // The zero timer waits for the event loop. By then the subclass is fully constructed, which
    // load() needs because it calls the virtual loadRows().
    QTimer::singleShot(0, this, [self] {
        if (self)
            fireAndForget(self->load(), "RowsSortPage.load");
    });
}

QCoro::Task<> RowsSortPage::load()
{
    QPointer self = this;
    std::optional<QList<SortRow>> rows = co_await loadRows();
    if (!self)
        co_return;
    // No rows still leads to the list page; the model is just left as it was.
    if (rows)
        _model->setRows(std::move(*rows));
    _loaded = true;
    _stack->setCurrentIndex(1);
    _list->setFocus();
    if (_model->rowCount() > 0)
        _list->setCurrentIndex(_model->index(0, 0));
}

void RowsSortPage::moveRow(int from, int to)
{
    // save() has already collected the ids, so a move made now would be missing from them, yet a
    // success would clear _changed.
    if (!_saving)
        _list->moveRow(from, to);
}

void RowsSortPage::updateActions()
{
    _saveAction->setVisible(_changed);
    _saveAction->setEnabled(!_saving);
}

QCoro::Task<> RowsSortPage::save()
{
    if (_saving || !_changed)
        co_return;
    QPointer self = this;
    // Set before the first wait, so a second call returns at the check above.
    _saving = true;
    updateActions();
    QStringList ids;
    for (const SortRow &row : _model->rows())
        ids << row.id;
    // The page may be destroyed during the wait, so self is tested before a member is touched.
    const bool saved = co_await saveRows(ids);
    if (!self)
        co_return;
    _saving = false;
    if (saved) {
        _changed = false;
        updateActions();
        // Closing comes last, since the page may not outlive it.
        closeRouteOf(this);
        co_return;
    }
    // Refused: the server layer has said why; the user's order stays to
    // be saved again.
    updateActions();
}

/*
 * Loads currencies from the local store or the API and shows them in a sheet where a tap hands one
 * to the callback. Both loading paths pass their rows through prepared, which lets prepareRows
 * work before the rows are shown; onGetData then fills the model that painting, labels and taps
 * read. The sheet can be deleted while a load waits, so the loading steps hold a QPointer across
 * each wait and return no rows once it is gone.
 */
#include "ui/currency/currency_list_sheet.h"

#include "core/async/fire_and_forget.h"
#include "currency/currency_manage_presenter_impl.h"
#include "ui/currency/currency_item_delegate.h"
#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QPointer>

namespace currencylistsheet {
AbsListSheetOptions baseOptions(QString title, QString semanticsIdentifier)
{
    AbsListSheetOptions o;
    o.title = std::move(title);
    o.draggable = false;
    o.isV2 = true;
    o.roundTop = true;
    o.semanticsIdentifier = std::move(semanticsIdentifier);
    return o;
}
} // namespace currencylistsheet

// The title and identifier are passed to the base options as copies because the body reads both
// again. The model is a child of the sheet and is deleted with it.
CurrencyListSheet::CurrencyListSheet(QString title, ChooseCallback onChoose, CurrencyListModel::Kind kind,
    QString semanticsIdentifier, QWidget *parent)
    : AbsListSheetWidget<Currency>(
        currencylistsheet::baseOptions(title, semanticsIdentifier), std::nullopt, parent)
    , _onChoose(std::move(onChoose))
    , _presenter(new CurrencyManagePresenterImpl(nullptr, this))
    , _model(new CurrencyListModel(kind, this))
{
    setObjectName(semanticsIdentifier);
    setAccessibleName(title);
}

CurrencyListSheet::~CurrencyListSheet() = default;

bool CurrencyListSheet::emptyHintShown()
{
    QWidget *empty = emptyPlaceHolder();
    // isHidden() looks at the placeholder's own state, so the answer does not depend on whether
    // the sheet itself is on screen yet.
    return empty && !empty->isHidden();
}

QRect CurrencyListSheet::rowRect(int row)
{
    return listView()->visualRect(listView()->model()->index(row, 0));
}

void CurrencyListSheet::addTitleAction(
    const QString &text, const QString &semanticsIdentifier, std::function<void()> onTap)
{
    ActionItem action;
    action.text = text;
    action.onTap = std::move(onTap);
    action.semanticsIdentifier = semanticsIdentifier;
    // Actions keep the order in which they were added. buildActions returns a copy of the list, so
    // one added later is missing from a list already handed out.
    _actions << action;
}

QList<ActionItem> CurrencyListSheet::buildActions()
{
    return _actions;
}

// Does nothing by default. The rows arrive by value, so work done on them here does not change the
// list that prepared returns.
QCoro::Task<> CurrencyListSheet::prepareRows(std::vector<Currency>)
{
    co_return;
}

QCoro::Task<std::optional<QList<Currency>>> CurrencyListSheet::prepared(
    std::optional<std::vector<Currency>> rows)
{
    // No rows at all stays distinct from an empty list: the first is passed on as nullopt, the
    // second still goes through prepareRows.
    if (!rows)
        co_return std::nullopt;
    QPointer<CurrencyListSheet> self = this;
    co_await prepareRows(*rows);
    if (!self)
        co_return std::nullopt;
    co_return QList<Currency>(rows->begin(), rows->end());
}

QCoro::Task<std::optional<QList<Currency>>> CurrencyListSheet::loadFromDB()
{
    QPointer<CurrencyListSheet> self = this;
    std::optional<std::vector<Currency>> rows = co_await listFromDB();
    if (!self)
        co_return std::nullopt;
    co_return co_await prepared(std::move(rows));
}

QCoro::Task<bool> CurrencyListSheet::needRefresh(std::optional<QList<Currency>> local)
{
    // Nothing to choose from is never fresh, whenever the last download was.
    if (!local || local->isEmpty())
        co_return true;
    // Reached only with at least one local row; then the presenter alone decides.
    co_return co_await _presenter->needRefresh();
}

QCoro::Task<std::optional<QList<Currency>>> CurrencyListSheet::loadFromAPI()
{
    QPointer<CurrencyListSheet> self = this;
    std::optional<std::vector<Currency>> rows = co_await listFromAPI();
    if (!self)
        co_return std::nullopt;
    co_return co_await prepared(std::move(rows));
}

void CurrencyListSheet::onGetData(std::optional<QList<Currency>> list)
{
    // Without a result the model and the base class keep what they have, so rows already listed
    // stay. An empty list does go through and clears the model.
    if (!list)
        return;
    // The model is filled before the base class is told, since the sheet's painting, labels and
    // taps look rows up there by index. It also has to copy the list before the move below empties
    // it.
    _model->setRows(std::vector<Currency>(list->begin(), list->end()));
    AbsListSheetWidget<Currency>::onGetData(std::move(list));
}

QCoro::Task<> CurrencyListSheet::reload()
{
    QPointer<CurrencyListSheet> self = this;
    co_await loadData();
    // Sent once loadData has finished, without looking at whether it brought any rows.
    if (self)
        emit loaded();
}

void CurrencyListSheet::startLoading()
{
    // The caller does not wait for the load; loaded() tells when it has ended.
    fireAndForget(reload(), "CurrencyListSheet.reload");
}

int CurrencyListSheet::itemHeight(int, int) const
{
    // The same height the item delegate uses, which paintCurrencyRow then divides between its two
    // text lines.
    return currencyRowStyle(currentTheme()).height;
}

void CurrencyListSheet::paintItem(QPainter &p, const QRect &rect, int index) const
{
    // The index comes from the list view while the rows come from _model; without this check an
    // index past the end would make at() throw during painting.
    if (index < 0 || index >= _model->rowCount())
        return;
    CurrencyRowData row = _model->rowData(index);
    row.last = index == _model->rowCount() - 1;
    paintCurrencyRow(p, rect, row, currencyRowStyle(currentTheme()), false);
}

QString CurrencyListSheet::itemLabel(int index) const
{
    if (index < 0 || index >= _model->rowCount())
        return {};
    return currencyRowSpokenText(_model->rowData(index));
}

void CurrencyListSheet::onItemTapped(int index)
{
    // A stale index or a missing callback makes the tap do nothing.
    if (index < 0 || index >= _model->rowCount() || !_onChoose)
        return;
    // Copied first: the callback may close and delete the sheet.
    const Currency picked = _model->at(index);
    const ChooseCallback choose = _onChoose;
    choose(picked);
}

OverlayOptions CurrencyListSheet::sheetOverlayOptions(const QString &route)
{
    OverlayOptions o;
    o.routeName = route;
    o.contentPaintsPanel = true;
    o.sheetHeightRange = std::pair(0.4, 0.8);
    return o;
}

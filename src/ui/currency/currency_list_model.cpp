/*
 * Holds the listed currencies and a price map, and combines them into row data when a view or
 * painter asks. Rates and the base code are looked up on each request and not stored per row, so a
 * new price map or base currency only needs a change signal. The model's kind decides whether a
 * row carries a rate and a switch.
 */
#include "ui/currency/currency_list_model.h"

#include "core/session/session_context.h"
#include "currency/currency_convertor.h"
#include "ui/currency/currency_item_delegate.h"

CurrencyListModel::CurrencyListModel(Kind kind, QObject *parent)
    : QAbstractListModel(parent)
    , _kind(kind)
{
    // Rates and the base code of every row follow a new base currency.
    connect(&SessionContext::instance(), &SessionContext::baseCurrencyChanged, this,
        &CurrencyListModel::refreshAll);
}

void CurrencyListModel::setRows(std::vector<Currency> rows)
{
    // A reset makes views drop their selection and indexes; setAt and setPriceMap send dataChanged
    // instead, which keeps both.
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

void CurrencyListModel::setPriceMap(CurrencyPriceMap map)
{
    _prices = std::move(map);
    refreshAll();
}

void CurrencyListModel::setAt(int row, Currency currency)
{
    // Checked before the cast to size_t, which would turn -1 into a huge index.
    if (row < 0 || row >= rowCount())
        return;
    _rows[size_t(row)] = std::move(currency);
    const QModelIndex i = index(row);
    emit dataChanged(i, i);
}

int CurrencyListModel::indexOfSymbol(const QString &symbol) const
{
    for (size_t i = 0; i < _rows.size(); ++i)
        if (_rows[i].symbol == symbol)
            return int(i);
    return -1;
}

void CurrencyListModel::refreshAll()
{
    // With no rows the range would run from an invalid index to row -1.
    if (!_rows.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
}

int CurrencyListModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : int(_rows.size());
}

CurrencyRowData CurrencyListModel::rowData(int row) const
{
    // at() throws std::out_of_range for a bad row, so callers check the index first, as data()
    // does.
    const Currency &c = at(row);
    CurrencyRowData d;
    d.name = c.name;
    d.symbol = c.symbol;
    d.sign = c.sign;
    d.logo = c.logo.value_or(QString());
    d.baseCode = SessionContext::instance().baseCurrency();
    if (_kind != Kind::Simple)
        d.price = CurrencyConvertor::getCurrencyPrice(&_prices, c.symbol);
    if (_kind == Kind::Manage)
        d.selected = c.iscommon == 1;
    d.last = row == rowCount() - 1;
    return d;
}

QVariant CurrencyListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case RowRole:
        return QVariant::fromValue(rowData(index.row()));
    case SymbolRole:
        return at(index.row()).symbol;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return currencyRowSpokenText(rowData(index.row()));
    default:
        return {};
    }
}

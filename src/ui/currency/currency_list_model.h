#pragma once

#include "bean/currency.h"
#include "currency/currency_price_map.h"

#include <QAbstractListModel>
#include <QMetaType>

#include <optional>
#include <vector>

// What a currency row paints.
struct CurrencyRowData {
    QString name;
    QString symbol;
    QString sign;
    QString logo;
    std::optional<double> price; // none: the row shows no rate
    QString baseCode;
    std::optional<bool> selected; // none: no switch
    bool last = false;
};
Q_DECLARE_METATYPE(CurrencyRowData)

// The currencies a picker or the management page lists, with their rates
// from a price map against the session's base currency.
class CurrencyListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { RowRole = Qt::UserRole + 1, SymbolRole };
    enum class Kind {
        Simple, // name, code and sign
        SimpleWithPrice, // and the rate
        Manage, // the rate and a selection switch
    };

    explicit CurrencyListModel(Kind kind, QObject *parent = nullptr);

    void setRows(std::vector<Currency> rows);
    void setPriceMap(CurrencyPriceMap map);
    const std::vector<Currency> &rows() const { return _rows; }
    const Currency &at(int row) const { return _rows.at(size_t(row)); }
    void setAt(int row, Currency currency);
    int indexOfSymbol(const QString &symbol) const;
    const CurrencyPriceMap &priceMap() const { return _prices; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    CurrencyRowData rowData(int row) const;

private:
    void refreshAll();

    Kind _kind;
    std::vector<Currency> _rows;
    CurrencyPriceMap _prices;
};

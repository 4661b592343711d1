#pragma once

#include "core/search/bill_list_figures.h"

#include <QIcon>
#include <QWidget>

#include <functional>
#include <optional>

class BillListCore;
class DVTappable;
class QGridLayout;
class QLabel;

// The summary card above a list of found bills: title, count, a sort
// button, and a grid of the list's figures (expense, income and balance
// always, the others when present). It computes nothing of its own.
class BillListStatSummaryWidget : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QString title;
        bool showCount = false;
        std::function<void()> onSort;
        QIcon sortIcon;
        std::optional<QString> sortLabel;
        bool withTopMargin = false;
        std::optional<QString> idPrefix;
        std::function<void()> onImagesTap;
    };
    // One figure of the grid.
    struct Cell {
        QString key; // spend, income, balance, transfer, ... images
        QString caption;
        QString valueText;
        double amount = 0;
        std::optional<QString> spokenCaption;
        bool isImages = false;
    };

    explicit BillListStatSummaryWidget(Fields fields, QWidget *parent = nullptr);

    // Rebuilt by the owner whenever the list or a field changes.
    void setFields(Fields fields);
    void setBillList(const BillListCore *list);
    // The figures themselves, for a list shown a part at a time.
    void setFigures(std::optional<BillListFigures> figures);
    // The figures are being read: the card shows a loading mark in their
    // place (never zeros).
    void setLoading(bool loading);
    bool isLoading() const { return _loading; }

    static QString countTitle(const QString &caption, int count, bool showCount);
    static QList<Cell> cells(const BillListCore &list, bool showCount);
    static QList<Cell> cells(const BillListFigures &figures, bool showCount);
    const QList<Cell> &shownCells() const { return _cells; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void rebuild();
    void layoutGrid();

    Fields _f;
    std::optional<BillListFigures> _figures;
    bool _loading = false;
    QWidget *_loadingMark = nullptr;
    QList<Cell> _cells;
    QLabel *_title = nullptr;
    QLabel *_count = nullptr;
    DVTappable *_sort = nullptr;
    QWidget *_card = nullptr;
    QGridLayout *_grid = nullptr;
    QList<QWidget *> _cellWidgets;
    int _columns = 0;
};

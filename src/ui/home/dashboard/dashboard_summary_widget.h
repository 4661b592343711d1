#pragma once

#include "ui/base/dv_tappable.h"

#include <QWidget>

// One summary tile: a badge with its glyph, the title over the amount.
class DashboardSummaryTile : public DVTappable {
    Q_OBJECT
public:
    enum class Kind { spend, income, balance };
    DashboardSummaryTile(Kind kind, QWidget *parent = nullptr);
    void setAmount(QString amount);
    QString amount() const { return _amount; }
    // A spinner in the amount's place until the period's figures arrive.
    void setLoading(bool loading);
    bool loading() const { return _loading; }
    QSize sizeHint() const override { return { 200, 72 }; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    Kind _kind;
    QString _amount;
    bool _loading = false;
    QWidget *_spinner = nullptr;
};

// Expense, income and balance of the displayed period in three equal
// tiles; a tap opens the statistics of the period.
class DashboardSummaryWidget : public QWidget {
    Q_OBJECT
public:
    explicit DashboardSummaryWidget(QWidget *parent = nullptr);
    DashboardSummaryTile *tile(int i) const { return _tiles[i]; }

private:
    void reload();
    DashboardSummaryTile *_tiles[3];
};

#pragma once

#include "bean/saving_plan.h"

#include <QAbstractListModel>
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

// A plan's entries in display order, one role: `EntryRole`.
class SavingEntryModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int EntryRole = Qt::UserRole + 1;
    using QAbstractListModel::QAbstractListModel;

    void setEntries(QList<SavingTransaction> entries);
    const QList<SavingTransaction> &entries() const { return _entries; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<SavingTransaction> _entries;
};

// Paints the model's entries as cells of a grid (the record items of plans
// with a schedule, or the newer look's cells) or as rows of a list, only
// those in the area being painted: a plan of 1,024 periods is one view, not
// a widget per entry. Arrows move the current entry, Return opens it.
class SavingEntriesView : public QWidget {
    Q_OBJECT
public:
    enum class Look { Grid, List, V2Grid };

    explicit SavingEntriesView(SavingEntryModel *model, QWidget *parent = nullptr);

    void setPlan(SavingPlan plan);
    void setLook(Look look, int columns, double ratio, double gap);
    Look look() const { return _look; }
    int columns() const { return _look == Look::List ? 1 : _columns; }
    double ratio() const { return _ratio; }

    // Where entry `row` is drawn at the current width.
    QRectF itemRect(int row) const;
    int rowAt(QPoint pos) const;
    int currentRow() const { return _current; }
    void setCurrentRow(int row);

    // A tap or Return on an entry.
    std::function<void(const SavingTransaction &)> onActivated;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 0, heightForWidth(width()) }; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void relayout();
    QSizeF cellSize(double width) const;
    void ensureCurrentVisible();

    SavingEntryModel *_model;
    SavingPlan _plan;
    std::optional<QColor> _planColor;
    Look _look = Look::Grid;
    int _columns = 3;
    double _ratio = 2.2;
    double _gap = 8;
    std::vector<double> _listTops; // list look: top of each row, then the end
    int _current = -1;
    int _pressed = -1;
    bool _keyFocus = false;
};

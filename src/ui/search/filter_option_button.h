#pragma once

#include "ui/base/dv_tappable.h"

struct FilterOptionLook {
    bool outlined = false;
    bool inSheet = false;
};

// A cell of the filter panels' grids: a rounded box with a one-line label,
// filled (highlighted when selected) or outlined (date buttons).
class FilterOptionButton : public DVTappable {
    Q_OBJECT
public:
    FilterOptionButton(QString title, bool selected, FilterOptionLook look = {}, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const { return _title; }
    void setSelected(bool selected);
    bool selected() const { return _selected; }
    QSize sizeHint() const override { return { 60, kHeight }; }
    static constexpr int kHeight = 36;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _title;
    bool _selected = false;
    FilterOptionLook _look;
};

// The entries of the search page's filter row: a label with a drop arrow,
// in the accent colour while open or applied.
class SearchFilterButton : public DVTappable {
    Q_OBJECT
public:
    explicit SearchFilterButton(QWidget *parent = nullptr);
    void setState(const QString &label, bool open, bool applied);
    QString label() const { return _label; }
    bool isOpen() const { return _open; }
    bool isApplied() const { return _applied; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _label;
    bool _open = false;
    bool _applied = false;
};

#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// The numbers 1..dayCount in rows of 7 circles, the marked one on the accent
// colour. Painted as one widget; a tap on a circle calls onChooseDay.
class AssetDayGrid : public QWidget {
    Q_OBJECT
public:
    AssetDayGrid(int dayCount, int marked, std::function<void(int)> onChooseDay, QWidget *parent = nullptr);

    void setMarked(int day);
    int marked() const { return _marked; }
    // The day the arrow keys are on; Enter or Space chooses it.
    int current() const { return _current; }
    // Where day `day` is drawn (tests tap it).
    QRect dayRect(int day) const;
    // Cell width over height by window width and shape.
    static double cellRatio(QSize window);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void choose(int day);

    int _count;
    int _marked;
    int _current;
    std::function<void(int)> _onChoose;
};

// Picks a day of the month; the caller closes it.
class ChooseDateSheet : public QWidget {
    Q_OBJECT
public:
    ChooseDateSheet(const QString &title, int dayCount, int currentDay, std::function<void(int)> onChooseDay,
        QWidget *parent = nullptr);
    AssetDayGrid *grid() const { return _grid; }

private:
    AssetDayGrid *_grid;
};

// A card's repayment date: a fixed day ("N") or N days after the statement
// day ("Nd"). The first number tapped closes the sheet and hands the value
// back.
class SetCreditPayDateSheet : public QWidget {
    Q_OBJECT
public:
    SetCreditPayDateSheet(std::optional<QString> value, std::function<void(const QString &)> onChoosePayDate,
        QWidget *parent = nullptr);

    int payMode() const { return _mode; }
    int selectedNumber() const { return _grid->marked(); }
    void setPayMode(int mode);
    AssetDayGrid *grid() const { return _grid; }

private:
    void refreshSegments();

    int _mode = 0;
    AssetDayGrid *_grid;
    QWidget *_fixed;
    QWidget *_later;
    std::function<void(const QString &)> _onChoose;
};

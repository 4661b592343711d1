#pragma once

#include <QWidget>

class QLabel;

// The section title of the statistics cards: centred, or left-aligned after an inset.
class CommonStatHeaderWidget : public QWidget {
    Q_OBJECT
public:
    CommonStatHeaderWidget(
        const QString &title, bool alignLeft = false, double leftInset = 0, QWidget *parent = nullptr);
    QLabel *label() const { return _label; }

private:
    QLabel *_label;
};

// The header of the period table: title, then the column captions between
// two thin lines, on a card rounded at the top so the rows continue it.
class DailyStatDetailHeaderLayout : public QWidget {
    Q_OBJECT
public:
    DailyStatDetailHeaderLayout(const QString &title, const QString &firstColumn, QWidget *parent = nullptr);
    QStringList captions() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *_captions = nullptr;
};

#pragma once

#include <QListView>

class CurrencyListModel;

// A list of currency rows that reports a choice on a click and on Enter,
// Return or Space for the current row; arrow keys move the current row.
class CurrencyListView : public QListView {
    Q_OBJECT
public:
    CurrencyListView(CurrencyListModel *model, const QString &semanticsIdentifier, QWidget *parent = nullptr);

signals:
    void chosen(int row);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
};

#pragma once

#include <QWidget>

class QVBoxLayout;

// The dashboard's card ground: the shared card background around a column
// with 12 of padding.
class DashboardCard : public QWidget {
    Q_OBJECT
public:
    explicit DashboardCard(QWidget *parent = nullptr, double radius = 12, bool roundTopOnly = false);
    QVBoxLayout *column() const { return _column; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QVBoxLayout *_column;
    double _radius;
    bool _topOnly;
};

// A title in the card's bold body style.
QWidget *buildDashboardTitle(const QString &text, QWidget *parent = nullptr);

#pragma once

#include <QWidget>

#include <functional>

class QLabel;

// The bold header above a group of rows, on a card with rounded top corners.
// `titleView` replaces the title; `trailing` is appended at the right end.
class OptionGroup : public QWidget {
    Q_OBJECT
public:
    explicit OptionGroup(const QString &title, QWidget *titleView = nullptr, QWidget *trailing = nullptr,
        QWidget *parent = nullptr);

    QLabel *titleLabel() const { return _title; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QLabel *_title = nullptr;
};

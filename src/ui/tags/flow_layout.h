#pragma once

#include <QLayout>
#include <QList>

// Lays its items out left to right and wraps onto as many lines as needed;
// its height follows its width. With `alignEnd` every line sits at the
// right edge. An item wider than the whole width is squeezed to it.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr, int hSpacing = 8, int vSpacing = 8, bool alignEnd = false);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

    // Removes and deletes every item and its widget.
    void clear();

private:
    int doLayout(const QRect &rect, bool testOnly) const;

    QList<QLayoutItem *> _items;
    int _hSpacing;
    int _vSpacing;
    bool _alignEnd;
};

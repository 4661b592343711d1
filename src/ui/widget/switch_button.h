#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class DVTappable;

// A pill-shaped segmented switch of two or more items. It keeps no selection
// of its own: a tap on a segment (the selected one too) reports its index and
// the parent passes the new selectedIndex back in.
class SwitchButton : public QWidget {
    Q_OBJECT
public:
    SwitchButton(QStringList items, int selectedIndex, std::function<void(int)> onChanged,
        const QString &semanticsIdentifier = {}, QWidget *parent = nullptr);

    void setSelectedIndex(int index);
    int selectedIndex() const { return _selected; }
    // The segment of `index` ("<identifier>_<index>"), or null.
    DVTappable *segment(int index) const;
    void handleTap(int index);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QStringList _items;
    int _selected;
    std::function<void(int)> _onChanged;
    QList<DVTappable *> _segments;
};

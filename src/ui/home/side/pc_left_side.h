#pragma once

#include "core/home_page/home_switch_providers.h"
#include "ui/home/side/base_left_side_state.h"

#include <QList>
#include <QWidget>

#include <memory>

class LeftSideHeaderPC;
class LeftSideItemWidget;
class QVBoxLayout;

// The left navigation column of the side-navigation home: the signed-in
// user at the head and one item per page of the right pane, in a scrolling
// list on the card colour. It holds no data: the selection is the
// navigation key, the switches are their providers, the user is the
// account holder's.
class PcLeftSide : public QWidget, public BaseLeftSideState {
    Q_OBJECT
public:
    explicit PcLeftSide(bool showSearch, QWidget *parent = nullptr);
    ~PcLeftSide() override;

    bool showSearch() const { return _showSearch; }
    LeftSideHeaderPC *header() const { return _header; }
    const QList<LeftSideItemWidget *> &items() const { return _items; }
    // The shown items' keys, top to bottom.
    QStringList itemKeys() const;

protected:
    void rebuildColumn() override;
    void paintEvent(QPaintEvent *) override;

private:
    void _onTabIndex(const QString &key) { onTabIndex(key); }
    void updateSelection();

    bool _showSearch;
    QVBoxLayout *_column;
    LeftSideHeaderPC *_header = nullptr;
    QList<LeftSideItemWidget *> _items;
    std::unique_ptr<SwitchProvider::Watch> _assetWatch;
    std::unique_ptr<SwitchProvider::Watch> _baoxiaoWatch;
};

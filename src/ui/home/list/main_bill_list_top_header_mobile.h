#pragma once

#include "bean/billlist/home_page_data_list.h"
#include "core/home_page/period_header_drag.h"

#include <QWidget>

#include <functional>
#include <memory>

class MainHeaderWidget;

// The period header of a home bill list: the period's totals card, moved a
// period back or forward by a horizontal drag from one of its edge zones,
// with an arrow that follows the finger; a plain tap runs `onTap`.
class MainBillListTopHeaderMobile : public QWidget {
    Q_OBJECT
public:
    MainBillListTopHeaderMobile(std::shared_ptr<const HomePageDataList> list, std::function<void()> onTap,
        bool isV2 = false, QWidget *parent = nullptr);

    void setList(std::shared_ptr<const HomePageDataList> list);
    const PeriodHeaderDrag &drag() const { return _drag; }
    MainHeaderWidget *header() const { return _header; }

    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DateFilter period() const;

    std::shared_ptr<const HomePageDataList> _list;
    std::function<void()> _onTap;
    bool _isV2;
    MainHeaderWidget *_header;
    QWidget *_arrows;
    PeriodHeaderDrag _drag;
    double _lastX = 0;
    bool _moved = false;
};

// The hint under an empty period: the blank-book picture, "No bills for this
// month yet" and how to switch months.
class MainBillListEmptyWidget : public QWidget {
public:
    explicit MainBillListEmptyWidget(QWidget *parent = nullptr);
};

#pragma once

#include "core/bill/bill_list_sheet_rules.h"
#include "core/presenter/result.h"
#include "ui/base/dv_tappable.h"
#include "ui/billfilter/abs_bill_list_by_filter_sheet.h"

#include <QPointer>

class QLabel;
class QHBoxLayout;
class QVBoxLayout;
class DVButtonV2;
class Route;

// A segmented control whose selected tab sits on a raised thumb; the
// control and the thumb take the sheet colours of the theme.
class BillListSegmentedControl : public QWidget {
public:
    BillListSegmentedControl(QList<std::pair<QString, int>> tabs, int selected,
        std::function<void(int)> onChanged, QWidget *parent = nullptr);
    int selected() const { return _selected; }
    // Selects the tab of that value as a tap would.
    void select(int value);
    QList<DVTappable *> tabs() const { return _tabs; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<std::pair<QString, int>> _items;
    QList<DVTappable *> _tabs;
    int _selected;
    std::function<void(int)> _onChanged;
};

// The base of the second-generation bill-list sheets: a header with the
// title (counted from 5 bills), an optional sort switch and statistics
// button, rows on the sheet list colour that open the detail sheet, and a
// local read only. Subclasses give their read and their header extras.
class BillListSheetV2 : public AbsBillListByFilterSheet {
public:
    enum class StatButton { None, Category, Member };
    struct Look {
        // The header shows the count and the buttons; false: the plain base title.
        bool countedHeader = true;
        bool sortSwitch = false;
        StatButton stat = StatButton::None;
        // Rows: first rounded at the top and no divider on it (true), or no
        // top rounding and a divider on every row.
        bool roundFirstRow = true;
    };

    const Look &look() const { return _look; }
    bool sortByMoney() const { return _sortByMoney; }
    // Flips the order between amount and time.
    void _sort();
    // The header's title line as shown.
    QString titleText() const;
    DVButtonV2 *sortButton() const { return _sortButton; }
    DVButtonV2 *statButton() const { return _statButton; }

    // Pushes the sheet as a draggable second-generation sheet.
    static Route *open(QWidget *context, BillListSheetV2 *sheet, const QString &routeName);

    ~BillListSheetV2() override;

protected:
    BillListSheetV2(BillListFilterOptions options, Look look, QWidget *parent = nullptr);

    virtual QCoro::Task<Result<QList<Bill>>> load() = 0;
    // Under the title row (a subtitle line, tabs); none by default.
    virtual QWidget *buildHeaderExtra() { return nullptr; }
    // The header follows the items (the count, the flows of an account).
    virtual void refreshHeader();
    virtual void onStatTapped() { }

    QCoro::Task<std::optional<QList<Bill>>> loadFromDB() override;
    void onGetData(std::optional<QList<Bill>> list) override;
    EventMap initEventBus() override;
    QWidget *buildTitle(const QString &title, std::optional<QString> subTitle) override;
    double estimateExtraHeaderHeight() const override;
    void paintItem(QPainter &p, const QRect &rect, int index) const override;
    void onItemTapped(int index) override;

    QVBoxLayout *headerColumn() const { return _headerColumn; }

private:
    void applyItems(QList<Bill> bills);

    Look _look;
    bool _sortByMoney = false;
    QString _title;
    QWidget *_header = nullptr;
    QVBoxLayout *_headerColumn = nullptr;
    QLabel *_titleLabel = nullptr;
    DVButtonV2 *_sortButton = nullptr;
    DVButtonV2 *_statButton = nullptr;
};

#pragma once

#include "core/async/fire_and_forget.h"
#include "ui/base/base_state.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/widget/sheet/listsheet/list_sheet_view.h"
#include "ui/widget/sheet/sheet_parts.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QStyleOptionViewItem>
#include <QWidget>

#include <optional>

class ActivityIndicator;

struct AbsListSheetOptions {
    std::optional<QString> title;
    std::optional<QString> subTitle;
    // The list takes only the height of its rows.
    bool shrinkWrap = false;
    // Text of the empty-list hint; none shows "No data".
    std::optional<QString> emptyHint;
    // Opens at a share of the window and may grow as far as its rows need.
    bool draggable = false;
    // Second-generation look: the list sits on a rounded card.
    bool isV2 = false;
    bool roundTop = true;
    double initialSizeFactor = 0.6;
    double minSizeFactor = 0.6;
    double maxSizeFactor = 1.0;
    QString semanticsIdentifier = QStringLiteral("list_sheet");
};

// Heights of a draggable sheet as shares of the window height.
struct ListSheetSizeFactors {
    double initial = 0.6;
    double minimum = 0.6;
    double maximum = 1.0;
    bool operator==(const ListSheetSizeFactors &) const = default;
};
// A draggable sheet opens at its minimum share and may grow only as far as
// its content needs: the header, 56 per row and the bottom inset, up to the
// top share.
ListSheetSizeFactors listSheetSizeFactors(double screenHeight, double bottomInset, double headerHeight,
    int rowCount, double minSizeFactor, double maxSizeFactor);

// The part of every list sheet that does not depend on its item type: the
// title row, the list with its empty hint and spinner stacked over it, the
// second-generation card and the event registrations.
class AbsListSheetBase : public QWidget, public BaseState {
public:
    static constexpr int kRowHeight = 56;

    ~AbsListSheetBase() override;

    const AbsListSheetOptions &options() const { return _o; }
    bool loading() const { return _loading; }
    virtual int itemCount() const = 0;

    ListSheetView *listView();
    QWidget *titleView();
    // Visible while the list is empty.
    QWidget *emptyPlaceHolder();
    // Visible while a load the sheet makes itself runs.
    QWidget *loadingView();
    bool loadingShown();

    // The shares of a draggable sheet in a window of that height.
    ListSheetSizeFactors sizeFactors(double screenHeight, double bottomInset = 0) const;
    // Overlay options that open this sheet with its heights.
    OverlayOptions overlayOptions(QSize window, QString routeName = QStringLiteral("list_sheet")) const;

    // A draggable sheet's height as a share of the window: it opens at the
    // initial share and a drag on its title (or Ctrl+Up / Ctrl+Down) moves
    // it between the minimum and what its rows need.
    double sheetShare() const;
    void setSheetShare(double share);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    AbsListSheetBase(AbsListSheetOptions options, bool loadsItself, QWidget *parent);

    // The title row; by default a SheetTitleWidget with buildActions.
    virtual QWidget *buildTitle(const QString &title, std::optional<QString> subTitle);
    virtual QList<ActionItem> buildActions() { return {}; }
    virtual QWidget *buildEmptyPlaceHolder();
    // Height of what stands above the rows of a draggable sheet.
    virtual double estimateExtraHeaderHeight() const;
    // Height of a widget the sheet shows in the rows' place (a prompt, a
    // grid) at that card width; -1 while the rows show.
    virtual int replacedContentHeight(int width) const
    {
        (void)width;
        return -1;
    }

    // Rows are painted, never built as views.
    virtual int itemHeight(int index, int width) const;
    virtual void paintItem(QPainter &p, const QRect &rect, int index) const = 0;
    virtual QString itemLabel(int index) const;
    virtual void onItemTapped(int index) { (void)index; }
    // What a row offers assistive tools besides its tap.
    virtual QStringList itemActions(int index) const
    {
        (void)index;
        return {};
    }
    virtual void runItemAction(int index, const QString &name)
    {
        (void)index;
        (void)name;
    }

    virtual void startLoading() = 0;

    void setLoading(bool loading);
    // The items changed: the rows follow.
    void itemsChanged();

    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void ensureBuilt();
    double screenHeight() const;
    // The route that shows the sheet takes the new height range.
    void updateRouteRange();
    void start();
    void layoutContent();
    QRect cardRect() const;
    int contentHeightFor(int width) const;

    AbsListSheetOptions _o;
    bool _loadsItself;
    bool _loading = true;
    bool _built = false;
    bool _started = false;
    QWidget *_title = nullptr;
    QWidget *_content = nullptr;
    ListSheetView *_list = nullptr;
    QWidget *_empty = nullptr;
    QWidget *_spinnerBox = nullptr;
    std::optional<double> _share;
    std::optional<double> _dragStartY;
    double _dragStartShare = 0;
};

// The base of every list sheet over items of type E. A sheet given its items
// shows them at once and never loads; otherwise, once shown, it shows its
// local list, asks whether the server must be consulted and then shows the
// server's list. Overlapping loads carry a request counter: an older load
// never overwrites the rows of a newer one, and only the newest load decides
// whether the spinner shows. Results that come back after the sheet is gone
// are dropped.
template<typename E> class AbsListSheetWidget : public AbsListSheetBase {
public:
    const QList<E> &items() const { return _items; }
    int itemCount() const override { return int(_items.size()); }

    // The whole load sequence; sheets call it again to reload everything.
    QCoro::Task<> loadData()
    {
        QPointer<AbsListSheetWidget> self = this;
        const quint64 request = ++_loadRequest;
        setLoading(true);
        const std::optional<QList<E>> local = co_await loadDataFromLocal();
        if (!self || request != _loadRequest)
            co_return;
        const bool refresh = co_await needRefresh(local);
        if (!self || request != _loadRequest)
            co_return;
        setLoading(refresh);
        if (!refresh)
            co_return;
        const quint64 ticket = ++_fetchSerial;
        std::optional<QList<E>> remote = co_await loadFromAPI();
        if (!self || request != _loadRequest)
            co_return;
        setLoading(false);
        apply(ticket, std::move(remote));
    }

    // Only the local half: shows a database change without asking the server.
    QCoro::Task<std::optional<QList<E>>> loadDataFromLocal()
    {
        QPointer<AbsListSheetWidget> self = this;
        const quint64 ticket = ++_fetchSerial;
        std::optional<QList<E>> local = co_await loadFromDB();
        if (!self)
            co_return std::nullopt;
        apply(ticket, local);
        co_return local;
    }

protected:
    // `items` none: the sheet loads its items itself.
    AbsListSheetWidget(AbsListSheetOptions options, std::optional<QList<E>> items, QWidget *parent = nullptr)
        : AbsListSheetBase(std::move(options), !items.has_value(), parent)
        , _items(items.value_or(QList<E>()))
    {
    }

    virtual QCoro::Task<std::optional<QList<E>>> loadFromDB() = 0;
    virtual QCoro::Task<bool> needRefresh(std::optional<QList<E>> local) = 0;
    virtual QCoro::Task<std::optional<QList<E>>> loadFromAPI() = 0;
    // Replaces the rows; none changes nothing. Overrides call this one.
    virtual void onGetData(std::optional<QList<E>> list)
    {
        if (!list)
            return;
        _items = std::move(*list);
        itemsChanged();
    }

    void startLoading() override { fireAndForget(loadData(), "AbsListSheetWidget.loadData"); }

private:
    // A list fetched earlier than the rows on screen is dropped.
    void apply(quint64 ticket, std::optional<QList<E>> list)
    {
        if (!list || ticket < _appliedSerial)
            return;
        _appliedSerial = ticket;
        onGetData(std::move(list));
    }

    QList<E> _items;
    quint64 _loadRequest = 0;
    quint64 _fetchSerial = 0;
    quint64 _appliedSerial = 0;
};

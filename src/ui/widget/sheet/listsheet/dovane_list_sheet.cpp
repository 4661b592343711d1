/*
 * Builds a sheet with an optional title, a list, an empty hint and a loading spinner, and leaves
 * the rows to virtual hooks. The child widgets are created once, as soon as something needs them;
 * a deferred start then runs the subclass's initialisation and, if the sheet loads itself, the
 * loading. A changed row count goes through itemsChanged, which updates the list, the hint, the
 * layout and the route's height range. For draggable sheets, drags and keys set a share of the
 * screen height that is kept within limits derived from the row count.
 */
#include "ui/widget/sheet/listsheet/dovane_list_sheet.h"

#include "generated/l10n/s.h"
#include "ui/a11y/item_view_accessible.h"
#include "ui/base/ui_base.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/bill_list_sheets/colors.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/widget/sheet/sheet_title_widget.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kSpinnerBox = 32;
constexpr double kSpinnerRadius = 10;
constexpr int kV2Inset = 10;
constexpr double kV2CardRadius = 8;
constexpr int kFallbackWidth = 360;
} // namespace

// Limits are shares of the screen height. If header, rows and inset add up to 400 on a screen of
// 800, the content is 0.5; with limits of 0.3 and 0.9 the sheet opens at 0.3 and grows to 0.5. A
// content of 0.2 would raise the maximum to 0.3, leaving nothing to drag.
ListSheetSizeFactors listSheetSizeFactors(double screenHeight, double bottomInset, double headerHeight,
    int rowCount, double minSizeFactor, double maxSizeFactor)
{
    // The lower limit is settled first because the next clamp uses it as its lower bound, which
    // must not exceed the upper one.
    const double minimum = std::clamp(minSizeFactor, 0.1, 1.0);
    const double top = std::clamp(maxSizeFactor, minimum, 1.0);
    double content = (headerHeight + AbsListSheetBase::kRowHeight * rowCount + bottomInset) / screenHeight;
    // Nothing to show in a window without height.
    if (std::isnan(content))
        content = top;
    // Content over a zero height is infinite and ends up as 1 here; only zero over zero needed the
    // check above.
    content = std::clamp(content, 0.0, 1.0);
    ListSheetSizeFactors f;
    f.minimum = std::clamp(minimum, 0.0, top);
    f.initial = f.minimum;
    f.maximum = std::max(std::clamp(content, 0.0, top), f.minimum);
    return f;
}

// Only stores the options and defers the rest, since a virtual call from here would not reach the
// subclass.
AbsListSheetBase::AbsListSheetBase(AbsListSheetOptions options, bool loadsItself, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
    , _loadsItself(loadsItself)
{
    setObjectName(_o.semanticsIdentifier);
    if (_o.title)
        setAccessibleName(*_o.title);
    // The subclass is complete by the next turn of the event loop, when the
    // sheet has been pushed and is about to draw its first frame.
    QTimer::singleShot(0, this, [this] { start(); });
}

AbsListSheetBase::~AbsListSheetBase()
{
    // No event may reach a sheet that is half gone.
    dispose();
}

void AbsListSheetBase::start()
{
    if (_started)
        return;
    _started = true;
    // Comes before initState, so that a subclass can use the views there.
    ensureBuilt();
    initState();
    if (_loadsItself)
        startLoading();
}

bool AbsListSheetBase::event(QEvent *e)
{
    // Qt polishes a widget before it is first shown, so the children exist in time for that even
    // if the deferred start has not run.
    if (e->type() == QEvent::Polish)
        ensureBuilt();
    return QWidget::event(e);
}

bool AbsListSheetBase::eventFilter(QObject *watched, QEvent *e)
{
    // The column can resize the content area without the sheet changing size, for example when the
    // title's height changes.
    if (watched == _content && e->type() == QEvent::Resize)
        layoutContent();
    return QWidget::eventFilter(watched, e);
}

void AbsListSheetBase::ensureBuilt()
{
    if (_built)
        return;
    // Set before the work: hooks called below may use the view accessors, which would otherwise
    // build again, and itemsChanged and setLoading do nothing while it is false.
    _built = true;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (_o.title) {
        _title = buildTitle(*_o.title, _o.subTitle);
        // A subclass may return no title.
        if (_title)
            column->addWidget(_title);
    }
    _content = new QWidget(this);
    _content->setObjectName(QStringLiteral("list_sheet_content"));
    _content->installEventFilter(this);
    column->addWidget(_content, 1);

    _list = new ListSheetView(_content);
    // A draggable sheet takes its height from its share of the screen, so its list does not shrink
    // to its rows.
    _list->setShrinkWrap(_o.shrinkWrap && !_o.draggable);
    _list->listDelegate()->row.height = [this](int i, int w) { return itemHeight(i, w); };
    _list->listDelegate()->row.paint = [this](QPainter &p, const QRect &r, int i) { paintItem(p, r, i); };
    _list->listModel()->setLabel([this](int i) { return itemLabel(i); });
    _list->setOnRowTapped([this](int i) { onItemTapped(i); });
    ItemRowActions actions;
    actions.names = [this](const QModelIndex &i) {
        // An index may outlive its row; a row past the current count offers no actions.
        return i.row() < itemCount() ? itemActions(i.row()) : QStringList();
    };
    actions.run = [this](const QModelIndex &i, const QString &name) {
        // Checked again at run time, because the rows or their actions may have changed since the
        // names were read.
        if (i.row() < itemCount() && itemActions(i.row()).contains(name))
            runItemAction(i.row(), name);
    };
    setItemRowActions(_list, std::move(actions));
    _list->setRowCount(itemCount());

    _empty = buildEmptyPlaceHolder();
    if (_empty)
        _empty->setParent(_content);

    _spinnerBox = new QWidget(_content);
    _spinnerBox->setObjectName(QStringLiteral("list_sheet_loading"));
    // Rows under the spinner can still be tapped.
    _spinnerBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    _spinnerBox->setFixedSize(kSpinnerBox, kSpinnerBox);
    auto *spinner = new ActivityIndicator(kSpinnerRadius, QColor(), _spinnerBox);
    spinner->setGeometry((kSpinnerBox - 20) / 2, (kSpinnerBox - 20) / 2, 20, 20);
    // With all the children in place, these two apply the present row count and a loading state
    // that may have been set before the build.
    itemsChanged();
    setLoading(_loading);
}

ListSheetView *AbsListSheetBase::listView()
{
    ensureBuilt();
    return _list;
}

QWidget *AbsListSheetBase::titleView()
{
    ensureBuilt();
    return _title;
}

QWidget *AbsListSheetBase::emptyPlaceHolder()
{
    ensureBuilt();
    return _empty;
}

QWidget *AbsListSheetBase::loadingView()
{
    ensureBuilt();
    return _spinnerBox;
}

bool AbsListSheetBase::loadingShown()
{
    ensureBuilt();
    // Asks for the spinner's own state; isVisible would also be false while the sheet itself is
    // not on screen.
    return !_spinnerBox->isHidden();
}

QWidget *AbsListSheetBase::buildTitle(const QString &title, std::optional<QString> subTitle)
{
    return new SheetTitleWidget(title, std::move(subTitle), buildActions());
}

QWidget *AbsListSheetBase::buildEmptyPlaceHolder()
{
    EmptyListHintOptions o;
    // An absent hint and an empty one both fall back to the common text.
    o.hint = _o.emptyHint && !_o.emptyHint->isEmpty() ? *_o.emptyHint : S::common_no_data();
    o.isV2 = _o.isV2;
    auto *hint = new EmptyListHintWidget(o);
    hint->setObjectName(QStringLiteral("list_sheet_empty_hint"));
    hint->setAccessibleName(*o.hint);
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    return hint;
}

// Known without building the title, so the size limits can be computed before any child exists.
double AbsListSheetBase::estimateExtraHeaderHeight() const
{
    return _o.title ? SheetTitleWidget::kHeight : 0;
}

int AbsListSheetBase::itemHeight(int, int) const
{
    return kRowHeight;
}

QString AbsListSheetBase::itemLabel(int) const
{
    return {};
}

void AbsListSheetBase::setLoading(bool loading)
{
    // Kept even before the build, which applies it at its end.
    _loading = loading;
    if (!_built)
        return;
    // The spinner stands for loads the sheet makes itself only.
    _spinnerBox->setVisible(_loadsItself && _loading);
    _spinnerBox->raise();
}

void AbsListSheetBase::itemsChanged()
{
    if (!_built)
        return;
    // The list learns the count first, as the size hint asked for after updateGeometry reads the
    // list's height.
    _list->setRowCount(itemCount());
    if (_empty)
        _empty->setVisible(itemCount() == 0);
    updateGeometry();
    layoutContent();
    if (_o.draggable)
        updateRouteRange();
}

QRect AbsListSheetBase::cardRect() const
{
    if (!_content)
        return {};
    // In the sheet's coordinates, for painting, whereas layoutContent works in those of the
    // content area.
    const QRect r = _content->geometry();
    return _o.isV2 ? r.adjusted(kV2Inset, 0, -kV2Inset, 0) : r;
}

void AbsListSheetBase::layoutContent()
{
    if (!_content)
        return;
    const QRect inner = _content->rect();
    const QRect card = _o.isV2 ? inner.adjusted(kV2Inset, 0, -kV2Inset, 0) : inner;
    _list->setGeometry(card);
    if (_empty)
        _empty->setGeometry(card);
    _spinnerBox->move(inner.center() - QPoint(kSpinnerBox / 2, kSpinnerBox / 2));
    _spinnerBox->raise();
}

void AbsListSheetBase::resizeEvent(QResizeEvent *)
{
    layoutContent();
}

int AbsListSheetBase::contentHeightFor(int width) const
{
    const int cardW = _o.isV2 ? width - 2 * kV2Inset : width;
    // A negative value means that the subclass does not replace the height; zero is a valid
    // replacement.
    if (const int replaced = replacedContentHeight(cardW); replaced >= 0)
        return replaced;
    int h = _list ? _list->contentHeight(cardW) : 0;
    // The hint and the spinner lie over the list, so the tallest counts and nothing is added up.
    if (itemCount() == 0 && _empty)
        h = std::max(h, _empty->sizeHint().height());
    if (_loadsItself && _loading)
        h = std::max(h, kSpinnerBox);
    return h;
}

ListSheetSizeFactors AbsListSheetBase::sizeFactors(double screenHeight, double bottomInset) const
{
    return listSheetSizeFactors(screenHeight, bottomInset, estimateExtraHeaderHeight(), itemCount(),
        _o.minSizeFactor, _o.maxSizeFactor);
}

OverlayOptions AbsListSheetBase::overlayOptions(QSize window, QString routeName) const
{
    OverlayOptions o;
    o.routeName = std::move(routeName);
    // Goes with paintEvent, which fills the background for this style only.
    o.contentPaintsPanel = _o.isV2;
    if (_o.draggable) {
        const ListSheetSizeFactors f = sizeFactors(window.height());
        o.sheetHeightRange = std::pair(f.minimum, f.maximum);
    }
    return o;
}

QSize AbsListSheetBase::sizeHint() const
{
    // The title and the list must exist to be measured, so asking for a size may trigger the
    // build.
    const_cast<AbsListSheetBase *>(this)->ensureBuilt();
    // Before the first layout there may be no width yet to measure rows with.
    const int w = width() > 0 ? width() : kFallbackWidth;
    if (_o.draggable) {
        const double screen = screenHeight();
        return { w, qRound(sheetShare() * screen) };
    }
    const int title = _title ? _title->sizeHint().height() : 0;
    return { w, title + contentHeightFor(w) };
}

QSize AbsListSheetBase::minimumSizeHint() const
{
    // Lets a parent that follows this hint make the sheet smaller than its contents.
    return { 0, 0 };
}

void AbsListSheetBase::paintEvent(QPaintEvent *)
{
    if (!_o.isV2 || !_content)
        return;
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The whole sheet, title row included: the title never stands on the dimmed page.
    p.fillPath(roundedPath(QRectF(rect()), CornerRadii { kV2CardRadius, kV2CardRadius, 0, 0 }),
        SheetV2Colors::sheetHeaderV2Bg(theme));
    // The card's top corners stay square under the title unless rounding is asked for.
    CornerRadii radii { 0, 0, kV2CardRadius, kV2CardRadius };
    if (_o.roundTop)
        radii.topLeft = radii.topRight = kV2CardRadius;
    p.fillPath(roundedPath(QRectF(cardRect()), radii), SheetV2Colors::sheetListV2Bg(theme));
}

double AbsListSheetBase::screenHeight() const
{
    // Falls back to the window and then to 0, a value that the size factors and the drag handler
    // both cope with.
    const Navigator *nav = Navigator::of(this);
    return nav ? nav->height() : (window() ? window()->height() : 0);
}

double AbsListSheetBase::sheetShare() const
{
    const ListSheetSizeFactors f = sizeFactors(screenHeight());
    // Clamped on every read because the limits move with the row count: a stored 0.8 reads as 0.5
    // while the maximum is 0.5, and as 0.8 again once there are enough rows.
    return std::clamp(_share.value_or(f.initial), f.minimum, f.maximum);
}

void AbsListSheetBase::setSheetShare(double share)
{
    if (!_o.draggable)
        return;
    const ListSheetSizeFactors f = sizeFactors(screenHeight());
    _share = std::clamp(share, f.minimum, f.maximum);
    updateGeometry();
    updateRouteRange();
}

void AbsListSheetBase::updateRouteRange()
{
    // Only a direct parent counts; before the sheet sits in a route there is nothing to update.
    auto *route = dynamic_cast<Route *>(parentWidget());
    if (!route)
        return;
    const ListSheetSizeFactors f = sizeFactors(screenHeight());
    route->setSheetHeightRange(f.minimum, f.maximum);
}

void AbsListSheetBase::mousePressEvent(QMouseEvent *e)
{
    // Presses the title row leaves alone reach the sheet: they may drag it.
    if (_o.draggable && e->button() == Qt::LeftButton) {
        // Global, since the sheet resizes under the pointer and local positions would shift with
        // it. A set value also marks a drag in progress.
        _dragStartY = e->globalPosition().y();
        _dragStartShare = sheetShare();
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void AbsListSheetBase::mouseMoveEvent(QMouseEvent *e)
{
    const double screen = screenHeight();
    // The height is checked because the movement is divided by it. On a screen of 800, moving up
    // by 80 from a share of 0.4 gives 0.5.
    if (!_dragStartY || screen <= 0) {
        QWidget::mouseMoveEvent(e);
        return;
    }
    // Upwards grows the sheet; down to the minimum it shrinks again.
    setSheetShare(_dragStartShare + (*_dragStartY - e->globalPosition().y()) / screen);
    e->accept();
}

void AbsListSheetBase::mouseReleaseEvent(QMouseEvent *e)
{
    if (_dragStartY && e->button() == Qt::LeftButton) {
        _dragStartY.reset();
        e->accept();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void AbsListSheetBase::keyPressEvent(QKeyEvent *e)
{
    // The modifiers must be exactly Control; with Shift added, the key goes to the base class.
    if (_o.draggable && e->modifiers() == Qt::ControlModifier
        && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        const ListSheetSizeFactors f = sizeFactors(screenHeight());
        // Jumps straight to one end of the range, the keyboard's counterpart to dragging.
        setSheetShare(e->key() == Qt::Key_Up ? f.maximum : f.minimum);
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

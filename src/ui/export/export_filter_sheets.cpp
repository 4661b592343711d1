/*
 * Builds the bottom sheets that narrow an export by bill type, root category or currency. The base
 * class owns the frame, the list and the painting, and asks the derived class for row count,
 * label, tick and leading picture through virtual methods. Each derived sheet edits its own
 * working filter: a tap reaches toggle(), which changes the filter and refreshes the list, and
 * Confirm hands the filter to the callback. Bill types are known at once, while the other two
 * sheets show a spinner until a coroutine has gathered their rows. Rows must be in place before
 * setLoaded(), which reads rowCount().
 */
#include "ui/export/export_filter_sheets.h"

#include "common/records/bill.h"
#include "core/async/fire_and_forget.h"
#include "core/category/manage_presenter.h"
#include "currency/currency_manage_presenter_impl.h"
#include "generated/l10n/s.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/ui_base.h"
#include "ui/category/category_item.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dv_checkbox_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/sheet/listsheet/list_sheet_view.h"

#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {
constexpr int kRowPadding = 16;
constexpr int kRowHeight = 52;
constexpr int kBox = 16;
constexpr int kLeadingGap = 12;
constexpr int kDividerIndent = 16;
} // namespace

ExportFilterSheet::ExportFilterSheet(
    const QString &title, const QString &identifier, bool loading, QWidget *parent)
    : QWidget(parent)
    , _loading(loading)
{
    setObjectName(identifier);
    DVBtnV2WhiteOptions cancelOptions;
    cancelOptions.semanticsIdentifier = identifier + QStringLiteral("_cancel");
    auto *cancelBtn = DVBtnV2::secondaryWhite(
        S::common_cancel(), [this] { cancel(); }, cancelOptions);
    DVBtnV2WhiteOptions confirmOptions;
    confirmOptions.isPrime = true;
    confirmOptions.semanticsIdentifier = identifier + QStringLiteral("_confirm");
    auto *confirmBtn = DVBtnV2::secondaryWhite(
        S::common_confirm(), [this] { confirm(); }, confirmOptions);

    auto *content = new QWidget();
    // Page 0 is the spinner and page 1 the list. The index set below and the one in setLoaded()
    // depend on this order of addWidget() calls.
    _stack = new QStackedLayout(content);
    auto *spinnerBox = new QWidget();
    auto *spinnerLayout = new QVBoxLayout(spinnerBox);
    auto *spinner = new ActivityIndicator(10);
    spinner->setObjectName(identifier + QStringLiteral("_loading"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    spinnerBox->setMinimumHeight(120);
    _stack->addWidget(spinnerBox);
    _list = new ListSheetView();
    _list->setObjectName(identifier + QStringLiteral("_list"));
    _list->setShrinkWrap(true);
    // The list callbacks end in methods that are pure virtual here, so they must not run before
    // the derived object exists. The list gets its row count only later, in setLoaded().
    _list->listModel()->setLabel([this](int row) {
        return rowLabel(row) + QStringLiteral(", ")
            + (isTicked(row) ? S::a11y_selected() : S::a11y_unselected());
    });
    _list->listDelegate()->row.height = [](int, int) { return kRowHeight; };
    _list->listDelegate()->row.paint
        = [this](QPainter &p, const QRect &rect, int row) { paintRow(p, rect, row); };
    _list->setOnRowTapped([this](int row) { toggle(row); });
    _stack->addWidget(_list);
    _stack->setCurrentIndex(loading ? 0 : 1);

    DVBottomSheetV2::Options o;
    o.title = title;
    o.headerActions = { cancelBtn, confirmBtn };
    o.child = content;
    auto *frame = new DVBottomSheetV2(std::move(o));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
}

void ExportFilterSheet::cancel()
{
    closeRouteOf(this);
}

// Call this from the derived class once its rows are stored; in this class's own constructor
// rowCount() would have no override to reach. Three rows give a minimum height of 3 * 52 = 156,
// twenty rows stop at 8 * 52 = 416.
void ExportFilterSheet::setLoaded()
{
    _loading = false;
    _list->setRowCount(rowCount());
    // The sheet takes its height when it opens; up to eight rows show whole,
    // more scroll inside the kit's height limit.
    _list->setMinimumHeight(std::min(rowCount(), 8) * kRowHeight);
    _stack->setCurrentIndex(1);
    // Tells the enclosing layout that the size wanted by this sheet may have changed with the
    // switch from spinner to list.
    updateGeometry();
}

// Refreshes ticks and labels after a toggle. The three sheets keep their row count when toggling,
// so the count is only reset if a subclass really adds or drops rows.
void ExportFilterSheet::rowsChanged()
{
    if (_list->listModel()->count() != rowCount())
        _list->setRowCount(rowCount());
    _list->rowsChanged();
}

void ExportFilterSheet::paintRow(QPainter &p, const QRect &rect, int row) const
{
    const AppTheme &theme = currentTheme();
    // paintLeading() may leave its own pen, brush and font on the painter, so the state is saved
    // here and restored at the end to keep it out of the next row.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The divider belongs to the top edge of a row, so the first row has none and no line is left
    // hanging under the last.
    if (row > 0)
        p.fillRect(QRectF(rect.left() + kDividerIndent, rect.top(), rect.width() - kDividerIndent, 0.5),
            theme.color(ColorRole::DividerV2));
    // The row is laid out from both ends and the label gets what remains. In a row 360 wide
    // starting at 0 with a 32 wide picture, the text starts at 16 + 32 + 12 = 60. QRect::right()
    // is 359, so the box starts at 359 - 16 - 16 = 327 and the text ends at 315, leaving 255 for
    // the label.
    double left = rect.left() + kRowPadding;
    const QSize lead = leadingSize();
    // The default leadingSize() is an invalid QSize, which counts as empty, so the label then
    // starts right at the row padding.
    if (!lead.isEmpty()) {
        paintLeading(
            p, QRectF(left, rect.center().y() - lead.height() / 2.0, lead.width(), lead.height()), row);
        left += lead.width() + kLeadingGap;
    }
    const QRectF box(rect.right() - kRowPadding - kBox, rect.center().y() - kBox / 2.0, kBox, kBox);
    QSvgRenderer(checkBoxV2ImagePath(isTicked(row), theme.isDark())).render(&p, box);
    const TextStyle &body = theme.text(TextRole::BodyMedium);
    const QFontMetricsF fm(body.font());
    // The width is held at zero or more, as a very narrow row would otherwise give a negative text
    // rectangle.
    const QRectF text(left, rect.top(), std::max(0.0, box.left() - kLeadingGap - left), rect.height());
    p.setFont(body.font());
    p.setPen(body.color);
    p.drawText(
        text, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(rowLabel(row), Qt::ElideRight, text.width()));
    p.restore();
}

// ---- bill types ----------------------------------------------------------

QList<int> ExportBillTypeSheetV2::offeredTypes()
{
    // This order is the order on screen: a row number is used directly as an index into this list.
    return { Bill::AllTypes, Bill::Spend, Bill::Income, Bill::Baoxiao, Bill::Transfer, Bill::CreditRepay,
        Bill::Refund, Bill::BaoxiaoRecord };
}

ExportBillTypeSheetV2::ExportBillTypeSheetV2(
    QString title, Callback callback, std::optional<TypesFilter> filter, QWidget *parent)
    : ExportFilterSheet(title, QStringLiteral("export_bill_type_sheet"), false, parent)
    , _callback(std::move(callback))
    , _types(offeredTypes())
{
    // Without a given filter the working one stays unset, so Confirm without a tap reports nullopt
    // and not a filter that holds -1.
    if (filter) {
        TypesFilter working(false);
        working.add(-1);
        working.copy(&*filter);
        _filter = working;
    }
    // The rows are fixed, so no spinner is needed. The call has to come after _types is set, and
    // inside this constructor body rowCount() already resolves to this class.
    setLoaded();
}

QString ExportBillTypeSheetV2::rowLabel(int row) const
{
    const int type = _types.value(row);
    return type == -1 ? S::all() : Bill::getBillTitle(type, std::nullopt, -1, QString(), false);
}

bool ExportBillTypeSheetV2::isTicked(int row) const
{
    const int type = _types.value(row);
    if (type == -1)
        return !_filter || _filter->isAll();
    return _filter && _filter->contains(type);
}

void ExportBillTypeSheetV2::toggle(int row)
{
    const int type = _types.value(row);
    // The first tap creates the filter, even a tap on All. From then on Confirm reports a filter
    // object and no longer nullopt.
    if (!_filter) {
        _filter = TypesFilter(false);
        _filter->add(-1);
    }
    if (type == -1) {
        _filter->add(-1);
    } else if (_filter->contains(type)) {
        _filter->remove(type);
        // Removing the last type falls back to All, so the user can't confirm an empty choice.
        // With only Spend ticked, a tap on Spend ticks All.
        if (_filter->types.isEmpty())
            _filter->add(-1);
    } else {
        _filter->add(type);
    }
    rowsChanged();
}

// ---- categories -----------------------------------------------------------

namespace {
// Builds the All row, which is not loaded from anywhere. The id -1 is what the ticking, toggling
// and painting code tests to recognise it.
Category allCategory()
{
    Category c(-1);
    c.id = -1;
    c.name = S::all();
    return c;
}

// Asks for the picture in device pixels and draws it into the logical box, so it stays sharp on
// dense screens: a 32 x 32 box at ratio 2 requests 64 x 64. A null image leaves the space blank.
void paintAllPicture(QPainter &p, const QRectF &box, const QString &path)
{
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QImage image = IconPixmapCache::instance().icon(path, (box.size() * dpr).toSize());
    if (!image.isNull())
        p.drawImage(box, image);
}
} // namespace

ExportCategorySheetV2::ExportCategorySheetV2(QString title, Callback callback, QStringList bookIds,
    std::optional<CategoryFilter> filter, QWidget *parent)
    : ExportFilterSheet(title, QStringLiteral("export_category_sheet"), true, parent)
    , _callback(std::move(callback))
    , _bookIds(std::move(bookIds))
{
    // An All entry is left out because this sheet expresses "all" as an empty set. Kept in, it
    // would make isAllSelected() false and leave the All row unticked.
    if (filter)
        for (const Category &c : filter->categories)
            if (c.id != -1)
                _tempFilter.add(c);
    fireAndForget(_loadCategories(), "ExportCategorySheetV2._loadCategories");
}

QCoro::Task<> ExportCategorySheetV2::_loadCategories()
{
    // The sheet can be closed while a load is pending. This guard must be checked after each
    // co_await, before any member is touched.
    QPointer self = this;
    QList<Category> gathered { allCategory() };
    QSet<qint64> seen;
    // The loop keeps iterators across suspension points, so it walks a local copy that lives in
    // the coroutine and not in the widget.
    const QStringList bookIds = _bookIds;
    for (const QString &text : bookIds) {
        bool ok = false;
        qint64 bookId = text.toLongLong(&ok);
        if (!ok)
            bookId = -1;
        bool failed = false;
        // Both types are loaded for one book before the next book starts, so expense precedes
        // income within each book and not across the whole list.
        for (int type : { 0, 1 }) {
            ManagePresenter presenter;
            const Result<QList<Category>> roots = co_await presenter.loadListOrFetch(bookId, type);
            if (!self)
                co_return;
            if (!roots.ok()) {
                // What was gathered so far stays; no message.
                failed = true;
                break;
            }
            for (const Category &c : roots.value()) {
                // Books may return the same category, and the first one met wins. An entry without
                // an id is skipped, since selection is matched by id.
                if (!c.id || seen.contains(*c.id))
                    continue;
                seen.insert(*c.id);
                gathered << c;
            }
        }
        // The inner break only leaves the type loop; this one stops the remaining books too. The
        // sheet still opens with at least the All row.
        if (failed)
            break;
    }
    _categories = gathered;
    setLoaded();
}

QString ExportCategorySheetV2::rowLabel(int row) const
{
    return _categories.value(row).name.value_or(QString());
}

bool ExportCategorySheetV2::_isCategorySelected(const Category &c) const
{
    return std::any_of(_tempFilter.categories.cbegin(), _tempFilter.categories.cend(),
        [&c](const Category &x) { return x.id == c.id; });
}

bool ExportCategorySheetV2::isTicked(int row) const
{
    const Category &c = _categories.at(row);
    if (c.id == -1)
        return isAllSelected();
    return _isCategorySelected(c);
}

// All empties the set, so tapping it again changes nothing. Unticking the last category also
// empties the set: with only id 5 chosen, a tap on 5 ticks All.
void ExportCategorySheetV2::toggle(int row)
{
    const Category c = _categories.value(row);
    if (c.id == -1)
        _tempFilter.categories.clear();
    else if (_isCategorySelected(c))
        _tempFilter.categories.removeIf([&c](const Category &x) { return x.id == c.id; });
    else
        _tempFilter.add(c);
    rowsChanged();
}

void ExportCategorySheetV2::paintLeading(QPainter &p, const QRectF &box, int row) const
{
    const Category &c = _categories.at(row);
    if (c.id == -1) {
        paintAllPicture(p, box, QStringLiteral("assets/icons/ic_select_all_category.svg"));
        return;
    }
    CategoryIconOptions o;
    o.iconSize = box.width();
    o.withBg = true;
    // With All chosen the set is empty, so the single categories are painted as unselected.
    o.isSelected = _isCategorySelected(c);
    o.selectedColor = getBillColor(c.type, false);
    paintCategoryIcon(p, box.topLeft(), c.name.value_or(QString()), c.icon, o, currentTheme());
}

// ---- currencies -----------------------------------------------------------

ExportCurrencySheetV2::ExportCurrencySheetV2(
    QString title, Callback callback, std::optional<CurrencyFilter> filter, QWidget *parent)
    : ExportFilterSheet(title, QStringLiteral("export_currency_sheet"), true, parent)
    , _callback(std::move(callback))
{
    // As with categories, the All entry is dropped because an empty filter already stands for it.
    if (filter)
        for (const Currency &c : filter->currencies)
            if (c.symbol != QLatin1String(kAllSymbol))
                _tempFilter.add(c);
    fireAndForget(_loadCurrencies(), "ExportCurrencySheetV2._loadCurrencies");
}

QCoro::Task<> ExportCurrencySheetV2::_loadCurrencies()
{
    QPointer self = this;
    Currency all;
    all.symbol = QLatin1String(kAllSymbol);
    all.name = S::all();
    all.iscommon = 1;
    QList<Currency> gathered { all };
    CurrencyManagePresenterImpl presenter;
    const Result<std::vector<Currency>> common = co_await presenter.listSelected();
    // The sheet may have been closed during the wait, so nothing of it is used past this point
    // unless it still exists.
    if (!self)
        co_return;
    // A failed load is not reported: the sheet leaves its spinner and offers the All row alone.
    if (common.ok())
        for (const Currency &c : common.value())
            gathered << c;
    _currencies = gathered;
    setLoaded();
}

QString ExportCurrencySheetV2::rowLabel(int row) const
{
    return _currencies.value(row).name;
}

bool ExportCurrencySheetV2::isTicked(int row) const
{
    const Currency &c = _currencies.at(row);
    if (c.symbol == QLatin1String(kAllSymbol))
        return isAllSelected();
    return std::any_of(_tempFilter.currencies.cbegin(), _tempFilter.currencies.cend(),
        [&c](const Currency &x) { return x.symbol == c.symbol; });
}

// Works on a copy of the row's currency and lets isTicked() decide between adding and removing, so
// a tap always follows the tick on display.
void ExportCurrencySheetV2::toggle(int row)
{
    const Currency c = _currencies.value(row);
    if (c.symbol == QLatin1String(kAllSymbol))
        _tempFilter.clear();
    else if (isTicked(row))
        _tempFilter.remove(c);
    else
        _tempFilter.add(c);
    rowsChanged();
}

void ExportCurrencySheetV2::paintLeading(QPainter &p, const QRectF &box, int row) const
{
    const Currency &c = _currencies.at(row);
    if (c.symbol == QLatin1String(kAllSymbol)) {
        paintAllPicture(p, QRectF(box.left(), box.top(), box.width(), box.height()),
            QStringLiteral("assets/icons/ic_all_currency.svg"));
        return;
    }
    if (c.logo && !c.logo->isEmpty()) {
        paintAllPicture(p, box, *c.logo);
        return;
    }
    // No logo: the code in a soft box.
    const AppTheme &theme = currentTheme();
    // Pen, brush and font are not put back here; paintRow() restores them.
    p.setPen(Qt::NoPen);
    p.setBrush(theme.color(ColorRole::SubtleBgV2));
    p.drawRoundedRect(box, 4, 4);
    const TextStyle &small = theme.text(TextRole::BodySmall);
    p.setFont(small.font());
    p.setPen(small.color);
    // Only the first three characters are drawn to suit the 42 x 28 box, so "ABCD" appears as
    // "ABC".
    p.drawText(box, Qt::AlignCenter, c.symbol.left(3));
}

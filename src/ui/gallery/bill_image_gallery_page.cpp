/*
 * Shows bill pictures as a grid of months with a search box above it, in dark colours throughout.
 * What is visible follows from the loader's items, the query, the folded sections and the loading
 * and failed flags; code that changes one of these finishes with rebuild(), which works out the
 * rest. Loads run as coroutines that may outlive the page, so they check a QPointer after each
 * wait before touching members. The grid reports taps through callbacks, which fold a section,
 * load more or push the preview, and bill events drop images or start a quiet reload.
 */
#include "ui/gallery/bill_image_gallery_page.h"

#include "core/async/fire_and_forget.h"
#include "core/search/bill_image_loader.h"
#include "generated/l10n/s.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/common/search_widget_in_list.h"
#include "ui/gallery/bill_image_gallery_view.h"
#include "ui/gallery/gallery_routes.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/input_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Built on first use and kept for the life of the program, so painting can ask for it on each pass
// without building a theme again.
const AppTheme &galleryPageDark()
{
    static const AppTheme dark = AppTheme::build(true);
    return dark;
}

// Gives nullopt when the event carries no Bill, which the delete handler takes as a sign to
// reload.
std::optional<Bill> galleryBillOf(const QVariant &v)
{
    if (!v.isValid() || !v.canConvert<Bill>())
        return std::nullopt;
    return v.value<Bill>();
}

} // namespace

BillImageGalleryPage::BillImageGalleryPage(BillImageGalleryArgs args, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bill_image_gallery_page"));
    // The loader is a child of the page and goes with it, so a coroutine that finds the page gone
    // must not touch _loader either.
    _loader = new BillImageLoader(std::move(args), this);
    const AppTheme &dark = galleryPageDark();

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Made ahead of the app bar because the bar's options take a pointer to it; it joins the
    // layout further down, below the search box and the count.
    _scroll = new QScrollArea(this);
    DVAppBarOptions bar;
    // The title keeps the dark theme's text colour whatever the app's theme.
    auto *title = new QLabel(S::bill_image_gallery_title());
    title->setObjectName(QStringLiteral("bill_image_gallery_title"));
    title->setFont(currentTheme().font(TextRole::AppBarTitle));
    // A style sheet is used here, while the labels further down take their colour from a palette.
    title->setStyleSheet(QStringLiteral("color: %1").arg(dark.color(ColorRole::OnSurface).name()));
    bar.titleWidget = title;
    bar.withDivider = false;
    bar.centerTitle = false;
    bar.backgroundColor = dark.color(ColorRole::Surface);
    bar.iconColor = dark.color(ColorRole::OnSurface);
    bar.scrollArea = _scroll;
    QWidget *appBar = DVAppBar::build(bar, this);
    col->addWidget(appBar);
    _search = new TextEditingController(QString(), this);
    SearchWidgetInListOptions so;
    so.hint = S::bill_image_gallery_search_hint();
    so.controller = _search;
    so.fieldIdentifier = QStringLiteral("bill_image_gallery_search");
    so.clearIdentifier = QStringLiteral("bill_image_gallery_search_clear");
    // The callbacks below are stored in other objects, so they hold a guarded pointer that turns
    // null when the page is destroyed.
    QPointer self = this;
    so.onChanged = [self](const QString &text) {
        if (self)
            self->setQuery(text);
    };
    _searchBox = new SearchWidgetInList(std::move(so), this);
    {
        QPalette pal = _searchBox->field()->palette();
        pal.setColor(QPalette::Text, dark.color(ColorRole::ImageOverlayFgV2));
        pal.setColor(QPalette::PlaceholderText, dark.color(ColorRole::Hint));
        _searchBox->field()->setPalette(pal);
    }
    col->addWidget(_searchBox);
    _found = new QLabel(this);
    _found->setObjectName(QStringLiteral("bill_image_gallery_found_count"));
    QFont ff = currentTheme().font(TextRole::BodySmall);
    ff.setPixelSize(13);
    _found->setFont(ff);
    _found->setContentsMargins(16, 0, 16, 8);
    {
        QPalette pal = _found->palette();
        pal.setColor(QPalette::WindowText, dark.color(ColorRole::SecondaryTextV2));
        _found->setPalette(pal);
    }
    col->addWidget(_found);

    // Made without a parent; setWidget() below hands it to the scroll area, which then owns and
    // deletes it.
    _grid = new BillImageGalleryView();
    _grid->onToggleSection = [self](const QString &key) {
        if (self)
            self->toggleSection(key);
    };
    _grid->onOpenItem = [self](const BillImageItem &item) {
        if (self)
            self->openPreview(item);
    };
    _grid->onLoadMore = [self] {
        if (self)
            self->loadMore();
    };
    _scroll->setObjectName(QStringLiteral("bill_image_gallery"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidget(_grid);
    _scroll->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget(), which switches the grid's background filling on. Left on,
    // the grid would cover the dark colour that paintEvent() lays down.
    _grid->setAutoFillBackground(false);
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onScroll(); });
    col->addWidget(_scroll, 1);

    _spinner = new ActivityIndicator(12, dark.color(ColorRole::SecondaryTextV2), this);
    _spinner->setObjectName(QStringLiteral("bill_image_gallery_loading"));
    // The spinner, the two hints, the failure text and the scroll area share the same stretch, so
    // whichever one rebuild() shows fills the space under the search box.
    col->addWidget(_spinner, 1, Qt::AlignCenter);
    EmptyListHintOptions eo;
    eo.title = S::bill_image_gallery_empty();
    eo.hint = S::bill_image_gallery_empty_hint();
    eo.isV2 = true;
    eo.forceDark = true;
    eo.semanticsLabel
        = S::bill_image_gallery_empty() + QStringLiteral("，") + S::bill_image_gallery_empty_hint();
    _empty = new EmptyListHintWidget(eo, this);
    _empty->setObjectName(QStringLiteral("bill_image_gallery_empty"));
    col->addWidget(_empty, 1);
    // The options are used a second time with new texts; isV2 and forceDark carry over from the
    // first hint.
    eo.title = S::bill_image_gallery_search_empty();
    eo.hint = S::bill_image_gallery_search_empty_hint();
    eo.semanticsLabel = S::bill_image_gallery_search_empty() + QStringLiteral("，")
        + S::bill_image_gallery_search_empty_hint();
    _noMatch = new EmptyListHintWidget(eo, this);
    _noMatch->setObjectName(QStringLiteral("bill_image_gallery_search_empty"));
    col->addWidget(_noMatch, 1);
    _failure = new QLabel(S::common_error_failed(), this);
    _failure->setObjectName(QStringLiteral("bill_image_gallery_failure"));
    _failure->setAlignment(Qt::AlignCenter);
    {
        QPalette pal = _failure->palette();
        pal.setColor(QPalette::WindowText, dark.color(ColorRole::SecondaryTextV2));
        _failure->setPalette(pal);
    }
    col->addWidget(_failure, 1);

    initState();
    // Every widget has to exist by now, since rebuild() touches them all. _loading starts out
    // true, so the page opens on the spinner.
    rebuild();
    loadInitial();
}

BillImageGalleryPage::~BillImageGalleryPage()
{
    dispose();
}

EventMap BillImageGalleryPage::initEventBus()
{
    QPointer self = this;
    return {
        { QStringLiteral("bill.delete"),
            [self](const QVariant &v) {
                if (!self)
                    return;
                // With the bill known, its images are taken out of the loaded list and no new read
                // is needed. Without it there is no id to go by, so the list is read again.
                if (const auto bill = galleryBillOf(v)) {
                    self->_loader->removeBillImages(bill->id);
                    self->rebuild();
                } else {
                    self->reload();
                }
            } },
        { QStringLiteral("bill.edit"),
            [self](const QVariant &) {
                if (self)
                    self->reload();
            } },
        { QStringLiteral("bill.add"),
            [self](const QVariant &) {
                if (self)
                    self->reload();
            } },
    };
}

QCoro::Task<> BillImageGalleryPage::loadInitialTask()
{
    // The page can be closed while the load is awaited. The pointer lives in the coroutine's frame
    // and can still be tested afterwards, when the members are gone.
    QPointer self = this;
    _loading = true;
    _failed = false;
    rebuild();
    // The result is kept in a local because the catch block runs before the check on self and so
    // must not write to a member.
    bool failed = false;
    try {
        co_await _loader->loadInitial();
    } catch (const std::exception &e) {
        qWarning().noquote() << "图片库加载失败" << e.what();
        failed = true;
    }
    if (!self)
        co_return;
    // A failed first load ends the loading mark and says so.
    _loading = false;
    _failed = failed;
    rebuild();
}

// Reads the list again without setting _loading, so the grid stays in place instead of giving way
// to the spinner.
QCoro::Task<> BillImageGalleryPage::reloadTask()
{
    QPointer self = this;
    bool failed = false;
    try {
        co_await _loader->loadInitial();
    } catch (const std::exception &e) {
        qWarning().noquote() << "图片库刷新失败" << e.what();
        failed = true;
    }
    if (!self)
        co_return;
    // A failed refresh counts as a failure only when there is nothing to show. If the loader still
    // holds images they stay on screen and the error is just logged.
    _failed = failed && _loader->allItems().isEmpty();
    rebuild();
}

QCoro::Task<> BillImageGalleryPage::loadMoreTask()
{
    QPointer self = this;
    try {
        co_await _loader->loadMore();
    } catch (const std::exception &e) {
        qWarning().noquote() << "图片库加载更多失败" << e.what();
    }
    // A failure here leaves _failed alone, so the images already loaded stay visible.
    if (self)
        rebuild();
}

void BillImageGalleryPage::loadInitial()
{
    fireAndForget(loadInitialTask(), "bill image gallery load");
}

void BillImageGalleryPage::reload()
{
    fireAndForget(reloadTask(), "bill image gallery reload");
}

void BillImageGalleryPage::loadMore()
{
    // onScroll() can call this many times during one scroll; a load under way or a finished list
    // ends the call here.
    if (_loader->loading() || _loader->finished())
        return;
    fireAndForget(loadMoreTask(), "bill image gallery more");
    // The task runs up to its first wait before control returns, so this passes the loader's
    // current state to the grid's footer without waiting for the result.
    rebuild();
}

void BillImageGalleryPage::onScroll()
{
    QScrollBar *bar = _scroll->verticalScrollBar();
    // With a maximum of 2000 and a distance of 300, loading starts from position 1700. When the
    // maximum is under 300, any movement of the bar is enough.
    if (bar->value() >= bar->maximum() - kLoadMoreDistance)
        loadMore();
}

// The search covers what has been loaded so far. rebuild() and openPreview() both go through here,
// so the preview pages through the same images the grid shows.
QList<BillImageItem> BillImageGalleryPage::filteredItems() const
{
    return BillImageSearchFilter::filter(_loader->allItems(), _query);
}

void BillImageGalleryPage::setQuery(const QString &text)
{
    // Trimming makes a query of spaces count as no query, which also keeps the found count hidden.
    _query = text.trimmed();
    rebuild();
}

void BillImageGalleryPage::toggleSection(const QString &key)
{
    // remove() returns true when the key was there, so a folded section opens; otherwise the key
    // is added and the section folds.
    if (!_collapsed.remove(key))
        _collapsed.insert(key);
    rebuild();
}

void BillImageGalleryPage::openPreview(const BillImageItem &item)
{
    // The preview gets the whole filtered list and a position in it. The position is looked up by
    // key, and an item that is no longer in the list opens nothing.
    const QList<BillImageItem> items = filteredItems();
    int index = -1;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].key == item.key) {
            index = i;
            break;
        }
    if (index < 0)
        return;
    // The preview keeps this callback, so it must not rely on the gallery still being there when a
    // bill changes.
    QPointer self = this;
    GalleryChangeReport onChanged = [self] {
        if (self)
            self->reload();
    };
    NamedRoutes::push(Routes::kBillImagePreview,
        { { QStringLiteral("items"), QVariant::fromValue(items) }, { QStringLiteral("index"), index },
            { QStringLiteral("onChanged"), QVariant::fromValue(onChanged) } },
        this);
}

// Chooses what the page shows from the current state. With 50 images loaded and a query that
// matches none of them, none is false and filtered is empty, so the no-match hint appears; with
// nothing loaded and no failure it is the general empty hint.
void BillImageGalleryPage::rebuild()
{
    const QList<BillImageItem> filtered = filteredItems();
    const bool none = _loader->allItems().isEmpty();
    _found->setVisible(!_query.isEmpty() && !filtered.isEmpty());
    _found->setText(S::bill_image_gallery_found_count(int(filtered.size())));
    _found->setAccessibleName(_found->text());
    const bool grid = !_loading && !_failed && !none && !filtered.isEmpty();
    _spinner->setVisible(_loading);
    _failure->setVisible(!_loading && _failed && none);
    _empty->setVisible(!_loading && !_failed && none);
    _noMatch->setVisible(!_loading && !none && filtered.isEmpty());
    _scroll->setVisible(grid);
    // A hidden grid is not updated and keeps its last sections; it gets fresh ones on the next
    // rebuild() that shows it.
    if (grid)
        _grid->setSections(
            BillImageMonthGrouper::group(filtered), _collapsed, _loader->loading(), _loader->finished());
}

void BillImageGalleryPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The grid and the viewport do not fill their own background, so this colour shows between the
    // thumbnails too.
    p.fillRect(rect(), galleryPageDark().color(ColorRole::PageBgV2));
}

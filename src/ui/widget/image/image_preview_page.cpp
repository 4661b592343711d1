/*
 * Draws the black image preview and moves between its pages. ImagePreviewPage owns the current
 * index; the pager builds item views on first need, slides them, and reports the new index back
 * after the slide, which updates the thumbnails and bar actions. Item views and thumbnails read
 * local files through the decoder and uploaded ones through the shared NetworkImageCache, asking
 * for missing bytes and resuming on its signals, matched by address. Decoding, saving and sharing
 * are coroutines that can outlive the widget, so they hold a QPointer and test it after a wait
 * before touching members.
 */
#include "ui/widget/image/image_preview_page.h"

#include "common/records/bill.h"
#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/image/network_image_cache.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/animations.h"
#include "ui/base/dv_tappable.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dialog/dv_dialog_react.h"
#include "ui/widget/image/image_decode.h"
#include "ui/widget/image/image_file_dialogs.h"
#include "ui/widget/image/image_load_log_widget.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "utils/date_utils.h"
#include "utils/device_utils.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

namespace {
constexpr int kPageAnimMs = 200;
constexpr double kThumbGap = 8;
constexpr double kThumbRadius = 6;
constexpr double kStripSpace = 12;
// Pixels a drag must exceed sideways to turn the page, and must also exceed its own vertical
// travel.
constexpr double kSwipeDistance = 48;
// Measured as horizontal plus vertical travel from the press: 3 right and 4 down make 7, which
// already counts as a drag and not a tap.
constexpr double kTapSlop = 6;

QString textOf(const std::optional<QString> &t)
{
    return t.value_or(QString());
}

// White glyphs on the black bar: share (three joined nodes) and save (a
// cloud with an arrow down).
void paintShareGlyph(QPainter &p, const QRectF &r)
{
    // Coordinates are given on a 24-unit grid and scaled to the box, so a 24-pixel box has a unit
    // of 1 and a 48-pixel box a unit of 2.
    const double u = r.width() / 24;
    const QPointF a(r.left() + 17 * u, r.top() + 5.5 * u), b(r.left() + 7 * u, r.top() + 12 * u),
        c(r.left() + 17 * u, r.top() + 18.5 * u);
    p.drawLine(a, b);
    p.drawLine(b, c);
    for (const QPointF &pt : { a, b, c })
        p.drawEllipse(pt, 2.6 * u, 2.6 * u);
}

void paintSaveGlyph(QPainter &p, const QRectF &r)
{
    const double u = r.width() / 24;
    QPainterPath cloud;
    cloud.moveTo(r.left() + 7 * u, r.top() + 17 * u);
    cloud.cubicTo(r.left() + 2 * u, r.top() + 17 * u, r.left() + 2 * u, r.top() + 10 * u, r.left() + 7.5 * u,
        r.top() + 10 * u);
    cloud.cubicTo(r.left() + 8.5 * u, r.top() + 4 * u, r.left() + 17 * u, r.top() + 4 * u,
        r.left() + 17.5 * u, r.top() + 9.5 * u);
    cloud.cubicTo(r.left() + 22.5 * u, r.top() + 10 * u, r.left() + 22 * u, r.top() + 17 * u,
        r.left() + 17 * u, r.top() + 17 * u);
    p.drawPath(cloud);
    // The arrow starts inside the cloud and its tip ends below it; both head strokes run from the
    // tip, 3 units back and 3 to each side.
    const QPointF top(r.left() + 12 * u, r.top() + 10.5 * u), tip(r.left() + 12 * u, r.top() + 20 * u);
    p.drawLine(top, tip);
    p.drawLine(tip, tip + QPointF(-3 * u, -3 * u));
    p.drawLine(tip, tip + QPointF(3 * u, -3 * u));
}

// An app-bar action of the preview: its glyph, or a small white spinner
// while a save runs (it stays tappable).
class PreviewBarAction : public DVTappable {
public:
    // The `share` flag picks the glyph once; only the busy state changes later.
    PreviewBarAction(bool share, QWidget *parent)
        : DVTappable(parent)
        , _shareGlyph(share)
    {
        setFixedSize(44, 44);
        // Twelve phases of 80 ms make one turn of the spinner in 960 ms. The timer runs only while
        // busy, so an idle action causes no repaints.
        _spin.setInterval(80);
        connect(&_spin, &QTimer::timeout, this, [this] {
            _phase = (_phase + 1) % 12;
            update();
        });
    }
    void setBusy(bool busy)
    {
        _busy = busy;
        busy ? _spin.start() : _spin.stop();
        update();
    }
    bool busy() const { return _busy; }
    QSize sizeHint() const override { return { 44, 44 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The theme's OnPrimary colour is used only when it is light; a dark one would vanish on
        // the black bar, so plain white replaces it.
        const QColor white = themeColor(ColorRole::OnPrimary).lightness() > 128
            ? themeColor(ColorRole::OnPrimary)
            : QColor(Qt::white);
        const QRectF box(width() / 2.0 - 12, height() / 2.0 - 12, 24, 24);
        if (_busy) {
            paintActivityIndicator(p, box.center(), 8, _phase, white);
            return;
        }
        p.setPen(QPen(white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        _shareGlyph ? paintShareGlyph(p, box) : paintSaveGlyph(p, box);
    }

private:
    bool _shareGlyph;
    bool _busy = false;
    int _phase = 0;
    QTimer _spin;
};

// One thumbnail of the strip: the picture on black, clipped to rounded
// corners; the current one dimmed and framed in white.
class PreviewThumb : public DVTappable {
public:
    PreviewThumb(FileItemPtr item, int index, QWidget *parent)
        : DVTappable(parent)
        , _item(std::move(item))
    {
        setSemantics(QStringLiteral("image_preview_thumb_%1").arg(index));
        // Resumes a load that found nothing in the cache. The signal is shared by all pictures, so
        // other addresses are ignored, as are repeats once an image is held.
        connect(&NetworkImageCache::instance(), &NetworkImageCache::ready, this, [this](const QString &u) {
            if (!_url.isEmpty() && u == _url && _image.isNull())
                fireAndForget(load(), "预览缩略图");
        });
    }
    void setCurrent(bool current)
    {
        _current = current;
        update();
    }
    bool isCurrent() const { return _current; }
    // Must be called once after construction, since it sets the address and fit that load() and
    // painting rely on. Local pictures are shown whole, uploaded ones fill the square and may be
    // cropped. An item that is neither keeps an empty address, so load() yields no picture and the
    // square stays black.
    void start(int pixelSize)
    {
        _pixels = pixelSize;
        if (_item->isLocalFile()) {
            _cover = false;
        } else if (_item->isUrl()) {
            _cover = true;
            _url = ImagePreviewPage::buildImageUrl(*_item, true);
        }
        fireAndForget(load(), "预览缩略图");
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF r = rect();
        QPainterPath clip;
        clip.addRoundedRect(r, kThumbRadius, kThumbRadius);
        p.setClipPath(clip);
        p.fillRect(r, Qt::black);
        if (!_image.isNull())
            p.drawImage(fittedRect(_image.size(), r, _cover ? BoxFit::cover : BoxFit::contain), _image);
        if (_current) {
            p.fillRect(r, QColor(0, 0, 0, 89));
            // The clip is dropped so that the rounded corners do not cut the frame. The 2-pixel
            // pen is centred on its path, so insetting the path by 1 keeps the whole stroke inside
            // the widget.
            p.setClipping(false);
            p.setPen(QPen(Qt::white, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), kThumbRadius, kThumbRadius);
        }
    }

private:
    // Runs up to twice for an uploaded picture: the first run may only place the request and
    // return, and the `ready` signal then starts a second that finds the bytes.
    QCoro::Task<> load()
    {
        QPointer self = this;
        QImage img;
        if (_item->isLocalFile()) {
            img = co_await decodeImageFile(textOf(_item->path), _pixels);
        } else if (!_url.isEmpty()) {
            auto &cache = NetworkImageCache::instance();
            const std::optional<QByteArray> bytes = cache.cached(_url);
            if (!bytes) {
                cache.request(_url);
                co_return;
            }
            img = co_await decodeImageBytes(*bytes, _pixels);
        }
        // The strip may have been destroyed during the decode; `_image` and update() are only
        // valid while the thumbnail exists.
        if (!self)
            co_return;
        _image = img;
        update();
    }

    FileItemPtr _item;
    QString _url;
    QImage _image;
    int _pixels = 48;
    bool _cover = false;
    bool _current = false;
};
} // namespace

// The pages side by side: one on screen, two while sliding to another.
class ImagePreviewPager : public QWidget {
public:
    ImagePreviewPager(int count, std::function<ImagePreviewItemView *(int)> build,
        std::function<void(int)> changed, QWidget *parent)
        : QWidget(parent)
        , _views(count, nullptr)
        , _build(std::move(build))
        , _changed(std::move(changed))
    {
    }
    int page() const { return _page; }
    // Builds the view at first use, which also starts its loading. Use existing() for a lookup
    // that must not create anything; both give null for an index out of range.
    ImagePreviewItemView *view(int i)
    {
        if (i < 0 || i >= _views.size())
            return nullptr;
        if (!_views[i]) {
            _views[i] = _build(i);
            _views[i]->setParent(this);
            // The swipe is added to the page shown at that moment, and animateTo() drops a result
            // beyond either end.
            connect(
                _views[i], &ImagePreviewItemView::swiped, this, [this](int dir) { animateTo(_page + dir); });
        }
        return _views[i];
    }
    ImagePreviewItemView *existing(int i) const { return i >= 0 && i < _views.size() ? _views[i] : nullptr; }
    void jumpTo(int i)
    {
        _page = i;
        _offset = 0;
        layoutViews();
    }
    void animateTo(int target)
    {
        if (target < 0 || target >= _views.size() || target == _page)
            return;
        _target = target;
        // Builds the target before the slide begins, because layoutViews() creates only the
        // current page and skips slots that are still null.
        view(target);
        Animations::run(
            this, 0, 1, kPageAnimMs, QEasingCurve::InOutQuad,
            [this](double t) {
                _offset = t;
                layoutViews();
            },
            [this] {
                // The target becomes the page and the slide state is cleared before the layout, so
                // the old page is hidden. The owner is told last, when page() already gives the
                // new index.
                _page = _target;
                _target = -1;
                _offset = 0;
                layoutViews();
                _changed(_page);
            });
    }

protected:
    void resizeEvent(QResizeEvent *) override { layoutViews(); }

private:
    // Places the visible pages from `_page`, `_target` and `_offset`, and hides the rest. With a
    // width of 400, a slide to a later page at offset 0.25 puts the current page at -100 and the
    // target at 300; to an earlier page they stand at 100 and -300.
    void layoutViews()
    {
        const int w = width();
        const int dir = _target < 0 ? 0 : (_target > _page ? 1 : -1);
        for (int i = 0; i < _views.size(); ++i) {
            ImagePreviewItemView *v = i == _page ? view(i) : _views[i];
            if (!v)
                continue;
            const bool shown = i == _page || (i == _target && dir != 0);
            v->setVisible(shown);
            if (!shown)
                continue;
            const double base = i == _page ? 0 : dir * w;
            v->setGeometry(int(base - dir * _offset * w), 0, w, height());
        }
    }

    QList<ImagePreviewItemView *> _views;
    std::function<ImagePreviewItemView *(int)> _build;
    std::function<void(int)> _changed;
    int _page = 0;
    int _target = -1;
    double _offset = 0;
};

// ---------------------------------------------------------------------------

ImagePreviewItemView::ImagePreviewItemView(FileItemPtr item, QWidget *parent)
    : QWidget(parent)
    , _item(std::move(item))
{
    setObjectName(QStringLiteral("image_preview_item"));
    // Without tracking, move events arrive only while a button is held, so mouseMoveEvent() can
    // treat each one as a drag.
    setMouseTracking(false);
    _tapTimer.setSingleShot(true);
    _tapTimer.setInterval(QApplication::doubleClickInterval());
    connect(&_tapTimer, &QTimer::timeout, this, &ImagePreviewItemView::tapped);
    _spinner = new ActivityIndicator(16, Qt::white, this);
    _spinner->hide();

    // The local file is tested first, so an item that is both local and uploaded is shown from
    // disk, with no download and no log.
    if (_item && _item->isLocalFile()) {
        _kind = Kind::localFile;
        fireAndForget(loadLocal(textOf(_item->path)), "预览本地图片");
        return;
    }
    if (!_item || !_item->isUrl()) {
        _kind = Kind::none;
        return;
    }
    _kind = Kind::uploaded;
    _url = ImagePreviewPage::buildImageUrl(*_item);
    _log = std::make_shared<ImageLoadLog>(_url);
    NetworkImageCache &cache = NetworkImageCache::instance();
    // Cached bytes are decoded at once. No request is made and no signal is connected, and the log
    // stays without progress entries.
    if (std::optional<QByteArray> bytes = cache.cached(_url)) {
        fireAndForget(loadBytes(*bytes), "预览网络图片");
        return;
    }
    _loading = true;
    _spinner->show();
    connect(
        &cache, &NetworkImageCache::progress, this, [this](const QString &u, qint64 received, qint64 total) {
            // A negative total means the size is unknown, and the log gets no total rather than a
            // false one.
            if (u == _url && _log)
                _log->addProgress(total < 0 ? std::nullopt : std::optional<qint64>(total), received);
        });
    connect(&cache, &NetworkImageCache::ready, this, [this](const QString &u) {
        // `_loading` guards against signals for this address after the view has finished or
        // failed. If the bytes are no longer in the cache when the signal arrives, the view shows
        // the failure line.
        if (u != _url || !_loading)
            return;
        if (std::optional<QByteArray> bytes = NetworkImageCache::instance().cached(u))
            fireAndForget(loadBytes(*bytes), "预览网络图片");
        else
            onFailed();
    });
    connect(&cache, &NetworkImageCache::failed, this, [this](const QString &u) {
        if (u == _url && _loading)
            onFailed();
    });
    // The connections above come before the request, so an answer given during the call is not
    // missed. An address that cannot be fetched fails at once, which also removes the spinner.
    if (NetworkImageCache::isFetchable(_url))
        cache.request(_url);
    else
        onFailed();
}

// The path is taken by value because the coroutine goes on after the constructor that started it
// has returned.
QCoro::Task<> ImagePreviewItemView::loadLocal(QString path)
{
    QPointer self = this;
    _loading = true;
    const QImage img = co_await decodeImageFile(path);
    if (!self)
        co_return;
    _loading = false;
    _image = img;
    update();
}

// Takes its own copy of the bytes, since the caller's optional is gone by the time the decode
// resumes. Bytes that do not decode to an image count as a load error.
QCoro::Task<> ImagePreviewItemView::loadBytes(QByteArray bytes)
{
    QPointer self = this;
    _loading = true;
    const QImage img = co_await decodeImageBytes(bytes);
    if (!self)
        co_return;
    _loading = false;
    _spinner->hide();
    _image = img;
    if (img.isNull())
        _error = S::common_load_error() + QLatin1Char(' ');
    update();
}

void ImagePreviewItemView::onFailed()
{
    _loading = false;
    _spinner->hide();
    QString message;
    // Only a failure with an HTTP status adds its message; for other failures the general load
    // error stands alone.
    if (const auto e = NetworkImageCache::instance().lastError(_url); e && e->httpStatus > 0)
        message = e->message;
    _error = S::common_load_error() + QLatin1Char(' ') + message;
    update();
}

void ImagePreviewItemView::setZoom(double zoom)
{
    // std::clamp returns the bound itself, so the exact comparison with `kMinZoom` holds. Back at
    // fitted size the pan is reset, otherwise the picture would stay off centre with no way to
    // drag it back.
    _zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (_zoom == kMinZoom)
        _pan = {};
    update();
}

void ImagePreviewItemView::resizeEvent(QResizeEvent *)
{
    _spinner->setGeometry(width() / 2 - 16, height() / 2 - 16, 32, 32);
}

void ImagePreviewItemView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The order of the checks sets what wins: no source, then an error, then the picture. While
    // the image is null nothing is drawn, leaving the page's black and the spinner.
    if (_kind == Kind::none) {
        TextStyle s = currentTheme().text(TextRole::BodyMedium);
        p.setFont(s.font());
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("NONE"));
        return;
    }
    if (!_error.isEmpty()) {
        TextStyle s = currentTheme().text(TextRole::BodyMedium);
        p.setFont(s.font());
        p.setPen(themeColor(ColorRole::Hint));
        p.drawText(rect().adjusted(24, 24, -24, -24), Qt::AlignCenter | Qt::TextWordWrap, _error);
        return;
    }
    if (_image.isNull())
        return;
    QRectF r = fittedRect(_image.size(), rect(), BoxFit::contain);
    const QPointF c = r.center();
    // Scales about the centre of the fitted picture, then shifts by the pan. A 400 by 200 image in
    // a 400 by 400 view fits at (0, 100); at zoom 2 without pan it becomes 800 by 400 at (-200,
    // 0).
    r = QRectF(c.x() - r.width() * _zoom / 2 + _pan.x(), c.y() - r.height() * _zoom / 2 + _pan.y(),
        r.width() * _zoom, r.height() * _zoom);
    p.drawImage(r, _image);
}

void ImagePreviewItemView::mousePressEvent(QMouseEvent *e)
{
    _pressPos = _lastPos = e->position();
    _moved = false;
}

void ImagePreviewItemView::mouseMoveEvent(QMouseEvent *e)
{
    // Once set, `_moved` stays set until the next press, so a drag that returns to its start is
    // still not a tap.
    if ((e->position() - _pressPos).manhattanLength() > kTapSlop)
        _moved = true;
    if (_zoom > kMinZoom) {
        _pan += e->position() - _lastPos;
        update();
    }
    _lastPos = e->position();
}

void ImagePreviewItemView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPointF d = e->position() - _pressPos;
    // Qt sends press, release, double click, release. The first release starts the tap timer, the
    // double click stops it, and this flag swallows the second release, which would otherwise
    // start it again.
    if (_afterDoubleTap) {
        // The release that ends a double tap is not a tap of its own.
        _afterDoubleTap = false;
        return;
    }
    if (_moved) {
        // Pages turn only at fitted size, because a drag on a zoomed picture pans it. Pressing at
        // x 200 and releasing at 140 gives -60, past the limit of 48, and emits +1 for the next
        // page.
        if (_zoom == kMinZoom && std::abs(d.x()) > kSwipeDistance && std::abs(d.x()) > std::abs(d.y()))
            emit swiped(d.x() < 0 ? 1 : -1);
        return;
    }
    // A tap waits out the double-tap time, so a double tap never closes.
    _tapTimer.start();
}

void ImagePreviewItemView::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    _tapTimer.stop();
    _afterDoubleTap = true;
    emit doubleTapped();
}

void ImagePreviewItemView::wheelEvent(QWheelEvent *e)
{
    // Qt reports 120 for one notch of a common wheel, and each notch multiplies the zoom by 1.25.
    // Finer devices send fractions: 60 gives half a step, about 1.12. Six notches from 1 reach
    // about 3.81, and the seventh is held at 4.
    const double steps = e->angleDelta().y() / 120.0;
    if (steps != 0)
        setZoom(_zoom * std::pow(1.25, steps));
    e->accept();
}

// ---------------------------------------------------------------------------

ImagePreviewPage::ImagePreviewPage(QList<FileItemPtr> images, int index, QWidget *parent)
    : QWidget(parent)
    , _images(std::move(images))
    , _current(std::clamp(index, 0, std::max(0, int(_images.size()) - 1)))
{
    setObjectName(QStringLiteral("image_preview_page"));
    // The page must be able to take keyboard focus for the arrow and zoom keys to reach
    // keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);

    auto *share = new PreviewBarAction(true, nullptr);
    share->setSemantics(QStringLiteral("image_preview_share"), QStringLiteral("share"));
    share->setOnTap([this] { fireAndForget(_shareImage(), "分享图片"); });
    auto *save = new PreviewBarAction(false, nullptr);
    save->setSemantics(QStringLiteral("image_preview_save"), QStringLiteral("save"));
    save->setOnTap([this] { fireAndForget(_saveImage(), "保存图片"); });
    _share = share;
    _save = save;

    DVAppBarOptions bar;
    bar.closeIcon = QIcon();
    bar.title = QString();
    bar.centerTitle = true;
    bar.withDivider = false;
    bar.backgroundColor = QColor(Qt::black);
    bar.iconColor = QColor(Qt::white);
    bar.actions = { share, save };
    _appBar = DVAppBar::build(bar, this);

    // The order matters here: refreshActions() ends in layoutChildren(), which uses the bar, the
    // pager and the strip, so it runs last. Jumping to the first page builds its view at once and
    // does not call onPageChanged().
    _pager = new ImagePreviewPager(
        int(_images.size()), [this](int i) { return _buildImagePreViewItem(i); },
        [this](int i) { onPageChanged(i); }, this);
    _pager->jumpTo(_current);
    _strip = _buildIndicator();
    refreshActions();
}

Route *ImagePreviewPage::open(QWidget *from, QList<FileItemPtr> images, int index)
{
    QVariantMap args;
    // These two keys must match those the route's builder reads; a wrong key would give it an
    // empty list or index 0.
    args.insert(QStringLiteral("images"), QVariant::fromValue(images));
    args.insert(QStringLiteral("index"), index);
    return NamedRoutes::push(Routes::kImagePreview, args, from);
}

QString ImagePreviewPage::buildImageUrl(const FileItem &item, bool smallImage)
{
    // An item with its own address uses it for both sizes, so `smallImage` matters only when the
    // address comes from the key. A missing result becomes an empty string, which callers test
    // for.
    if (!textOf(item.finalUrl).isEmpty())
        return *item.finalUrl;
    return textOf(smallImage ? Bill::parseSmallImage(item.fileKey) : Bill::parseLargeImage(item.fileKey));
}

QString ImagePreviewPage::suggestedFileName(qint64 nowSeconds)
{
    return QStringLiteral("Dovane_") + format2Date(QDateTime::fromSecsSinceEpoch(nowSeconds))
        + QLatin1Char('_') + QString::number(nowSeconds) + QStringLiteral(".jpg");
}

ImagePreviewItemView *ImagePreviewPage::pageView(int index) const
{
    return _pager->existing(index);
}

double ImagePreviewPage::thumbnailSize() const
{
    // The window's size decides, not the page's, so the thumbnails follow the device layout.
    const QWidget *w = window();
    return Responsive::isMobile(w ? QSizeF(w->size()) : QSizeF(size())) ? 36 : 48;
}

ImagePreviewItemView *ImagePreviewPage::_buildImagePreViewItem(int index)
{
    auto *view = new ImagePreviewItemView(_images.value(index));
    connect(view, &ImagePreviewItemView::tapped, this, &ImagePreviewPage::close);
    // The index is captured when the view is built and stays right because the image list does not
    // change afterwards.
    connect(view, &ImagePreviewItemView::doubleTapped, this, [this, index] { showLog(index); });
    return view;
}

QWidget *ImagePreviewPage::_buildIndicator()
{
    // A single image needs no strip; layoutChildren() takes the null pointer as a sign to give the
    // pager that space.
    if (_images.size() < 2)
        return nullptr;
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("image_preview_indicator"));
    for (int i = 0; i < _images.size(); ++i)
        _thumbs << _buildSmallImageItem(i);
    for (DVTappable *t : _thumbs)
        t->setParent(strip);
    return strip;
}

DVTappable *ImagePreviewPage::_buildSmallImageItem(int index)
{
    auto *thumb = new PreviewThumb(_images[index], index, nullptr);
    thumb->setCurrent(index == _current);
    thumb->setOnTap([this, index] {
        if (index != _current)
            animateToPage(index);
    });
    // Decodes for the larger thumbnail size of 48 in device pixels, 96 on a display with ratio 2,
    // so a later change from 36 to 48 needs no new decode.
    thumb->start(int(48 * devicePixelRatioF()));
    return thumb;
}

void ImagePreviewPage::animateToPage(int index)
{
    _pager->animateTo(index);
}

void ImagePreviewPage::onPageChanged(int index)
{
    _current = index;
    // The cast holds because `_thumbs` is filled only by _buildSmallImageItem(), which creates
    // PreviewThumb objects.
    for (int i = 0; i < _thumbs.size(); ++i)
        static_cast<PreviewThumb *>(_thumbs[i])->setCurrent(i == _current);
    refreshActions();
}

void ImagePreviewPage::refreshActions()
{
    // QList::value() gives a null item for an empty list, so both actions are then hidden.
    const FileItemPtr item = _images.value(_current);
    const bool uploaded = item && item->isUrl();
    _share->setVisible(uploaded);
    _save->setVisible(uploaded);
    static_cast<PreviewBarAction *>(_share)->setBusy(_saving);
    static_cast<PreviewBarAction *>(_save)->setBusy(_saving);
    layoutChildren();
}

void ImagePreviewPage::showLog(int index)
{
    ImagePreviewItemView *view = _pager->existing(index);
    DVDialogReact::Options o;
    // The log is null for a local picture or a page not yet built, and the widget is created with
    // that null.
    o.content = new ImageLoadLogWidget(view ? view->log() : nullptr, [] {});
    o.padding = QMargins();
    o.withAction = false;
    o.withCancel = false;
    fireAndForget(showDialogReact(this, new DVDialogReact(o), true, QStringLiteral("image_load_log_dialog")),
        "加载日志");
}

void ImagePreviewPage::close()
{
    // Pops only while this page is the content of the top route, so a tap whose timer runs out
    // late does not remove another route.
    if (Navigator *nav = Navigator::of(this); nav && nav->top() && nav->top()->content() == this)
        nav->pop();
}

QCoro::Task<> ImagePreviewPage::_saveImage()
{
    QPointer self = this;
    const bool granted = co_await DeviceUtils::requestSaveImagePermission();
    if (!self || !granted)
        co_return;
    // The image is chosen after the permission answer, so it is the one current then. Its address
    // is fixed here, and turning the page during the download does not change what is saved.
    const FileItemPtr item = _images.value(_current);
    const QString url = item ? buildImageUrl(*item) : QString();
    if (url.isEmpty()) {
        toast(QStringLiteral("Image url is empty"));
        co_return;
    }
    _saving = true;
    refreshActions();
    // Stays false when the download gives nothing, gives empty bytes or the save does not succeed,
    // so these cases share one failure message.
    bool done = false;
    const std::optional<QByteArray> bytes = co_await NetworkImageCache::instance().fetch(url);
    if (!self)
        co_return;
    if (bytes && !bytes->isEmpty()) {
        auto save = ImageFileDialogs::saveBytes(this, *bytes, suggestedFileName(nowSeconds()));
        done = co_await std::move(save);
        if (!self)
            co_return;
    }
    toast(done ? S::save_image_success() : S::save_image_failed());
    // Cleared on the path past the download and save; the early returns above either come before
    // it is set or follow the page's destruction.
    _saving = false;
    refreshActions();
}

QCoro::Task<> ImagePreviewPage::_shareImage()
{
    QPointer self = this;
    const FileItemPtr item = _images.value(_current);
    const QString url = item ? buildImageUrl(*item) : QString();
    if (url.isEmpty()) {
        toast(QStringLiteral("Image url is empty"));
        co_return;
    }
    update();
    const std::optional<QByteArray> bytes = co_await NetworkImageCache::instance().fetch(url);
    // Without bytes there is nothing to share, and the method ends with no message. Unlike saving,
    // sharing asks for no permission and leaves the busy state alone.
    if (!self || !bytes || bytes->isEmpty())
        co_return;
    const bool shared = co_await ImageFileDialogs::shareFile(
        *bytes, QStringLiteral("image/jpeg"), suggestedFileName(nowSeconds()));
    if (!shared)
        qWarning().noquote() << "分享图片失败";
    // The page may be gone after the share, so only the repaint depends on it; the warning above
    // uses no members.
    if (self)
        update();
}

void ImagePreviewPage::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Left:
        // Stepping before the first page or past the last needs no check here, since the pager
        // ignores such an index.
        animateToPage(_current - 1);
        break;
    case Qt::Key_Right:
        animateToPage(_current + 1);
        break;
    case Qt::Key_Plus:
    // Plus shares a key with equals on many keyboards, so zooming in works without Shift. One
    // press changes the zoom by the same factor as one wheel notch.
    case Qt::Key_Equal:
        if (auto *v = pageView(_current))
            v->setZoom(v->zoom() * 1.25);
        break;
    case Qt::Key_Minus:
        if (auto *v = pageView(_current))
            v->setZoom(v->zoom() / 1.25);
        break;
    default:
        QWidget::keyPressEvent(e);
    }
}

void ImagePreviewPage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

void ImagePreviewPage::resizeEvent(QResizeEvent *)
{
    layoutChildren();
}

void ImagePreviewPage::layoutChildren()
{
    const int barH = _appBar->sizeHint().height();
    _appBar->setGeometry(0, 0, width(), barH);
    int bottom = height();
    if (_strip) {
        const int s = int(thumbnailSize());
        const int n = int(_thumbs.size());
        // Three thumbnails of 48 take 3 * 48 + 2 * 8 = 160 pixels, and the strip is 48 + 2 * 12 =
        // 72 high. In a width of 800 they start at x 320, 376 and 432.
        const int stripW = n * s + (n - 1) * int(kThumbGap);
        const int stripH = s + 2 * int(kStripSpace);
        bottom -= stripH;
        _strip->setGeometry(0, bottom, width(), stripH);
        int x = (width() - stripW) / 2;
        for (DVTappable *t : _thumbs) {
            t->setGeometry(x, int(kStripSpace), s, s);
            x += s + int(kThumbGap);
        }
    }
    // The pager gets what the bar and strip leave, and never a negative height when the window is
    // too low for both.
    _pager->setGeometry(0, barH, width(), std::max(0, bottom - barH));
}

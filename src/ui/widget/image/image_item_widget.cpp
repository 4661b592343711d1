/*
 * Draws one image of an upload list and follows it from local file to uploaded picture or failure.
 * The item is shared with its owner, who changes it and then calls refreshState or
 * refreshProgress; painting reads the item afresh. loadPicture works out which picture belongs to
 * the item and starts decode, directly or once the network cache reports the address ready. A tap
 * goes to the owner, except that a failed item shows its upload log, as a long press or the menu
 * key does for any item.
 */
#include "ui/widget/image/image_item_widget.h"

#include "bean/image_upload_trace.h"
#include "common/records/bill.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/image/network_image_cache.h"
#include "core/records/local_records.h"
#include "generated/l10n/s.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/widget/image/file_upload_log_sheet.h"
#include "ui/widget/image/image_decode.h"
#include "ui/widget/image/image_upload_queue.h"
#include "ui/widget/image/network_image_wrapper.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
constexpr double kCorner = 8;
constexpr int kLongPressMs = 500;

// Makes a missing text and an empty one the same, so callers need only test isEmpty().
QString textOf(const std::optional<QString> &t)
{
    return t.value_or(QString());
}

// The outline of a picture with a crack through it.
void paintBrokenImage(QPainter &p, const QRectF &r, const QColor &c)
{
    // The shape is laid out on a grid of 20 units. Heights use the same unit as widths, so the
    // rectangle has to be square.
    const double u = r.width() / 20;
    p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath frame;
    // The frame is two open halves, with gaps from 10 to 12 at the top and 9 to 11 at the bottom
    // where the crack runs through.
    frame.moveTo(r.left() + 10 * u, r.top() + 3 * u);
    frame.lineTo(r.left() + 3 * u, r.top() + 3 * u);
    frame.lineTo(r.left() + 3 * u, r.top() + 17 * u);
    frame.lineTo(r.left() + 9 * u, r.top() + 17 * u);
    frame.moveTo(r.left() + 12 * u, r.top() + 3 * u);
    frame.lineTo(r.left() + 17 * u, r.top() + 3 * u);
    frame.lineTo(r.left() + 17 * u, r.top() + 17 * u);
    frame.lineTo(r.left() + 11 * u, r.top() + 17 * u);
    // the crack
    frame.moveTo(r.left() + 11 * u, r.top() + 3 * u);
    frame.lineTo(r.left() + 9 * u, r.top() + 9 * u);
    frame.lineTo(r.left() + 11.5 * u, r.top() + 11 * u);
    frame.lineTo(r.left() + 10 * u, r.top() + 17 * u);
    p.drawPath(frame);
    p.drawEllipse(QPointF(r.left() + 6.5 * u, r.top() + 7 * u), 1.3 * u, 1.3 * u);
}

// The round cross that removes an item.
class RemoveTarget : public DVTappable {
public:
    explicit RemoveTarget(QWidget *parent)
        : DVTappable(parent)
    {
        // Larger than the disc of radius 8, to be easier to hit. The focus ring reaches 10 plus
        // half its pen, 10.75, and just fits into the 11 px from centre to edge.
        setFixedSize(22, 22);
        // Reached with the Tab key, while a click does not take the focus.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        p.setPen(Qt::NoPen);
        p.setBrush(themeColor(ColorRole::MainText));
        p.drawEllipse(c, 8, 8);
        p.setPen(QPen(themeColor(ColorRole::Card), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
        p.drawLine(c + QPointF(3, -3), c + QPointF(-3, 3));
        if (hasFocus()) {
            p.setPen(QPen(themeColor(ColorRole::Primary), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, 10, 10);
        }
    }
};
} // namespace

// The item must not be null, as its status is read at once. Either callback may be empty.
ImageItemWidget::ImageItemWidget(FileItemPtr item, std::function<void(const FileItemPtr &)> onTap,
    std::function<void(const FileItemPtr &)> onRemove, QWidget *parent)
    : DVTappable(parent)
    , _item(std::move(item))
    , _onTap(std::move(onTap))
    , _onRemove(std::move(onRemove))
    , _shownStatus(_item->status)
{
    setSemantics(QStringLiteral("image_item"), S::bill_image_title());
    setFocusPolicy(Qt::StrongFocus);
    setOnTap([this] {
        // The long press has already opened the log, so the tap from the same press is dropped.
        if (_longPressed)
            return;
        if (_item->status == FileItem::STATUS_FAILED)
            fireAndForget(_showUploadLog(), "图片上传日志");
        else if (_onTap)
            _onTap(_item);
    });
    _longPress.setSingleShot(true);
    _longPress.setInterval(kLongPressMs);
    connect(&_longPress, &QTimer::timeout, this, [this] {
        _longPressed = true;
        fireAndForget(_showUploadLog(), "图片上传日志");
    });
    // Twelve phases of 80 ms make one turn in just under a second.
    _spin.setInterval(80);
    connect(&_spin, &QTimer::timeout, this, [this] {
        _phase = (_phase + 1) % 12;
        update();
    });
    connect(&NetworkImageCache::instance(), &NetworkImageCache::ready, this, [this](const QString &u) {
        if (u == _pictureUrl && _picture.isNull())
            fireAndForget(decode(), "图片缩略图");
    });
    // Has to exist before the first resize event, because resizeEvent moves it without testing the
    // pointer.
    _buildRemoveTapTarget();
    loadPicture();
}

// The order decides: a failed item shows the failure even if its local file is still there, and an
// item that is both a local file and an address is shown from the file.
ImageItemWidget::Look ImageItemWidget::lookFor(const FileItem &item)
{
    if (item.status == FileItem::STATUS_FAILED)
        return Look::failed;
    if (item.isLocalFile())
        return Look::localFile;
    if (item.isUrl())
        return Look::uploaded;
    return Look::error;
}

// The item must already hold the new status, since loadPicture reads it from there. The comparison
// uses the status last shown, because the shared item itself no longer knows the old one.
void ImageItemWidget::refreshState(int status)
{
    if (status == _shownStatus)
        return;
    _shownStatus = status;
    loadPicture();
    update();
}

void ImageItemWidget::refreshProgress()
{
    // Enough on its own, as paintEvent takes the percentage straight from the item.
    update();
}

void ImageItemWidget::loadPicture()
{
    const Look now = look();
    const bool uploading = now == Look::localFile
        && (_item->status == FileItem::STATUS_NONE || _item->status == FileItem::STATUS_UPLOADING);
    // Done before the early return below: the status of a local file can change while its look and
    // path stay the same, and the animation must still start or stop.
    uploading ? _spin.start() : _spin.stop();
    // Stays empty for the failed and error looks, which have no picture to load.
    QString url;
    if (now == Look::localFile)
        url = textOf(_item->path);
    else if (now == Look::uploaded)
        url = textOf(Bill::parseSmallImage(_item->fileKey));
    if (now == _pictureLook && url == _pictureUrl)
        return;
    _pictureLook = now;
    _pictureUrl = url;
    // A picture that went from its local file to its web address keeps
    // showing the old one until the new one arrives.
    if (now == Look::failed || now == Look::error)
        _picture = QImage();
    if (url.isEmpty())
        return;
    // Nothing to decode yet; the cache's ready signal, connected in the constructor, carries on
    // from here.
    if (now == Look::uploaded && !NetworkImageCache::instance().cached(url)) {
        NetworkImageCache::instance().request(url);
        return;
    }
    fireAndForget(decode(), "图片缩略图");
}

// Decodes the current picture at the tile's size in device pixels. Address and look are copied
// first because both may change while the decoding is awaited.
QCoro::Task<> ImageItemWidget::decode()
{
    QPointer self = this;
    const QString url = _pictureUrl;
    const Look look = _pictureLook;
    const int pixels = int(kImageSize * devicePixelRatioF());
    QImage img;
    if (look == Look::localFile) {
        img = co_await decodeImageFile(url, pixels);
    } else if (const std::optional<QByteArray> bytes = NetworkImageCache::instance().cached(url)) {
        img = co_await decodeImageBytes(*bytes, pixels);
    }
    // The widget may be gone or may show another address by now, and a late result must not
    // replace the newer picture. The pointer is tested first, since _pictureUrl belongs to the
    // widget.
    if (!self || url != _pictureUrl)
        co_return;
    // A failed decode, or bytes no longer in the cache, leaves the present picture alone.
    if (!img.isNull())
        _picture = img;
    update();
}

DVTappable *ImageItemWidget::_buildRemoveIcon()
{
    // Owned by this widget as its Qt parent.
    auto *remove = new RemoveTarget(this);
    remove->setSemantics(QStringLiteral("image_item_remove"), S::common_delete());
    return remove;
}

void ImageItemWidget::_buildRemoveTapTarget()
{
    _remove = _buildRemoveIcon();
    _remove->setOnTap([this] {
        if (_onRemove)
            _onRemove(_item);
    });
}

// Looks for a log in two places: a running upload shows the steps the queue holds, any other item
// the trace stored under its trace id. Without an id or a stored trace a toast says there is no
// log.
QCoro::Task<> ImageItemWidget::_showUploadLog()
{
    QPointer self = this;
    const FileItemPtr item = _item;
    const std::optional<QList<UploadLogStep>> log
        = ImageUploadQueue::instance().stepLog(textOf(item->fileKey));
    if (item->status == FileItem::STATUS_UPLOADING && log) {
        fireAndForget(FileUploadLogSheet::show(this, *log), "上传日志");
        co_return;
    }
    const QString traceId = textOf(item->traceId);
    if (traceId.isEmpty()) {
        toast(S::image_no_log());
        co_return;
    }
    const Result<std::optional<ImageUploadTrace>> found = co_await LocalRecords::imageUploadTrace(traceId);
    // The widget may have been deleted during the query, and both toast and push below use it.
    if (!self)
        co_return;
    // A failed query counts as no trace, so the user gets the same toast for both.
    const std::optional<ImageUploadTrace> trace = found ? found.value() : std::nullopt;
    if (!trace) {
        toast(S::image_no_log());
        co_return;
    }
    NamedRoutes::push(
        Routes::kImageUploadTraceDetail, { { QStringLiteral("trace"), QVariant::fromValue(*trace) } }, this);
}

QSize ImageItemWidget::sizeHint() const
{
    return QSizeF(kImageSize + kRemoveOverhang, kImageSize + kRemoveOverhang).toSize();
}

QRectF ImageItemWidget::imageRect() const
{
    // The image lies at the left edge, below a strip of the overhang's height. That strip and the
    // one on the right leave room for the remove cross.
    return { 0, kRemoveOverhang, kImageSize, kImageSize };
}

void ImageItemWidget::resizeEvent(QResizeEvent *)
{
    const QRectF img = imageRect();
    // Centres the cross on the image's top right corner: being 22 px wide and high, it starts 11
    // px left of and above it.
    _remove->move(int(img.right() - _remove->width() / 2.0), int(img.top() - _remove->height() / 2.0));
}

void ImageItemWidget::mousePressEvent(QMouseEvent *e)
{
    // Each press starts afresh, also when the release of the one before never arrived.
    _longPressed = false;
    if (e->button() == Qt::LeftButton)
        _longPress.start();
    DVTappable::mousePressEvent(e);
}

void ImageItemWidget::mouseReleaseEvent(QMouseEvent *e)
{
    // The timer stops first so that it cannot fire after the release. The flag is cleared only
    // after the base handler, so a tap raised in there still sees that a long press took place.
    _longPress.stop();
    DVTappable::mouseReleaseEvent(e);
    _longPressed = false;
}

void ImageItemWidget::keyPressEvent(QKeyEvent *e)
{
    // The keyboard's long press: the menu key shows the upload log.
    if (e->key() == Qt::Key_Menu) {
        fireAndForget(_showUploadLog(), "图片上传日志");
        return;
    }
    // Both keys act like the cross and are consumed even when no remove callback is set.
    if (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) {
        if (_onRemove)
            _onRemove(_item);
        return;
    }
    DVTappable::keyPressEvent(e);
}

void ImageItemWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const AppTheme &theme = currentTheme();
    const QRectF r = imageRect();
    QPainterPath clip;
    clip.addRoundedRect(r, kCorner, kCorner);
    p.save();
    // Everything up to restore() is cut to the rounded corners, including the parts of a covering
    // picture that reach beyond the tile.
    p.setClipPath(clip);
    switch (look()) {
    case Look::failed: {
        p.fillRect(r, theme.color(ColorRole::Error));
        const QColor on = theme.color(ColorRole::OnError);
        TextStyle s = theme.text(TextRole::BodySmall);
        s.size = 10;
        const QFont f = s.font();
        const QFontMetricsF fm(f);
        // Icon, gap and text are centred as one block. With a text height of 12 it is 34 tall,
        // starts 17 above the middle, and the text begins 22 below its top.
        const double block = 20 + 2 + fm.height();
        const double top = r.center().y() - block / 2;
        paintBrokenImage(p, QRectF(r.center().x() - 10, top, 20, 20), on);
        p.setFont(f);
        p.setPen(on);
        const QRectF line(r.left() + 4, top + 22, r.width() - 8, fm.height());
        p.drawText(
            line, Qt::AlignCenter, fm.elidedText(S::feedback_upload_failed(), Qt::ElideRight, line.width()));
        break;
    }
    case Look::localFile:
    case Look::uploaded:
        // The backdrop shows until the picture is there, and afterwards through its transparent
        // parts.
        if (look() == Look::uploaded)
            p.fillRect(r, QColor::fromRgba(kUploadedBackdrop));
        if (!_picture.isNull())
            p.drawImage(fittedRect(_picture.size(), r, BoxFit::cover), _picture);
        else if (look() == Look::localFile)
            p.fillRect(r, theme.color(ColorRole::Divider));
        break;
    case Look::error: {
        TextStyle s = theme.text(TextRole::BodySmall);
        s.size = 12;
        p.setFont(s.font());
        p.setPen(theme.color(ColorRole::MainText));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("Error"));
        break;
    }
    }
    // The same condition as in loadPicture, which runs the timer. If the two differ, the indicator
    // is drawn but stands still.
    const bool busy = look() == Look::localFile
        && (_item->status == FileItem::STATUS_NONE || _item->status == FileItem::STATUS_UPLOADING);
    if (busy) {
        // Dim the picture so the ring reads on light and dark pictures alike.
        p.fillRect(r, theme.color(ColorRole::ImageOverlayScrimV2));
        const QColor white = theme.color(ColorRole::ImageOverlayFgV2);
        const double percent = std::clamp(_item->percent, 0.0, 1.0);
        // Without measurable progress the turning indicator is shown instead of an empty ring.
        if (_item->status == FileItem::STATUS_UPLOADING && percent > 0) {
            const QRectF ring(r.center().x() - 14, r.center().y() - 14, 28, 28);
            p.setPen(QPen(theme.color(ColorRole::ImageOverlayTrackV2), 3));
            p.drawEllipse(ring);
            p.setPen(QPen(white, 3, Qt::SolidLine, Qt::RoundCap));
            // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. The arc
            // starts at twelve, and the minus sign turns it clockwise: 0.25 gives -1440, a quarter
            // turn.
            p.drawArc(ring, 90 * 16, -int(percent * 360 * 16));
            TextStyle s = theme.text(TextRole::BodySmall);
            s.size = 9;
            p.setFont(s.font());
            // Cut to a whole number, so 0.999 reads 99 and 100 appears only at the very end.
            p.drawText(ring, Qt::AlignCenter, QString::number(int(percent * 100)));
        } else {
            paintActivityIndicator(p, r.center(), 10, _phase, white);
        }
    }
    p.restore();
    if (hasFocus()) {
        p.setPen(QPen(theme.color(ColorRole::Primary), 2));
        p.setBrush(Qt::NoBrush);
        // Drawn after the clip is lifted. The 1 px inset is half the pen's width, so the ring's
        // outer edge meets the edge of the image.
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), kCorner, kCorner);
    }
}

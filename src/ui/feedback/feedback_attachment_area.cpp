/*
 * Draws a grid of picture tiles with one more tile for adding while there is room, and uploads
 * what the user picks. A click or a key press leads to startAdding(), which launches addTask(): it
 * may show tips, opens the file dialog, uploads the files and appends the results. _paths, _thumbs
 * and _attachments run in parallel, so an entry must be added to or removed from all three
 * together. Painting, hit testing and the height take their geometry from tileRect(), which keeps
 * them in step.
 */
#include "ui/feedback/feedback_attachment_area.h"

#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/feedback/attachment_rules.h"
#include "core/feedback/attachment_upload.h"
#include "core/feedback/feedback_input_rules.h"
#include "core/functions.h"
#include "core/image/image_format.h"
#include "core/kv/kv.h"
#include "core/upload/file_item.h"
#include "generated/l10n/s.h"
#include "ui/feedback/feedback_v2_style.h"
#include "ui/navigator/named_routes.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/widget/image/image_file_dialogs.h"

#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
constexpr int kGap = 12;
// Side of the square in a tile's top right corner that removes the image.
constexpr int kRemove = 16;
} // namespace

FeedbackAttachmentArea::FeedbackAttachmentArea(Options options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
{
    setObjectName(QStringLiteral("feedback_attachment_area"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(S::a11y_feedback_add_attachment());
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth(), and the area could not grow by a
    // row when tiles wrap.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

// Fills rows from left to right. A row of n tiles has n - 1 gaps, so one gap is added to the width
// before dividing: at width 168 with 48 px tiles, (168 + 12) / 60 gives 3 per row, and tile 4
// lands in column 1 of row 1, at 60, 60. The lower bound of 1 keeps a very narrow area from
// dividing by zero.
QRect FeedbackAttachmentArea::tileRect(int i, int width) const
{
    const int perRow = std::max(1, (width + kGap) / (_o.tileSize + kGap));
    return QRect(
        (i % perRow) * (_o.tileSize + kGap), (i / perRow) * (_o.tileSize + kGap), _o.tileSize, _o.tileSize);
}

int FeedbackAttachmentArea::heightForWidth(int w) const
{
    // The add tile takes a place too, until the area is full. With 3 images of 10 at width 168
    // there are four tiles in two rows; the last one's bottom() is 107, as QRect counts the last
    // pixel inside, so the height is 108.
    const int tiles = count() + (count() < _o.maxCount ? 1 : 0);
    if (tiles == 0)
        return 0;
    return tileRect(tiles - 1, w).bottom() + 1;
}

QSize FeedbackAttachmentArea::sizeHint() const
{
    return QSize(240, heightForWidth(240));
}

void FeedbackAttachmentArea::clear()
{
    _paths.clear();
    _thumbs.clear();
    _attachments.clear();
    // The height depends on the number of tiles, so the layout has to measure again; a repaint
    // alone would keep the old size.
    updateGeometry();
    update();
    if (_o.onAttachments)
        _o.onAttachments(_attachments);
}

void FeedbackAttachmentArea::removeAt(int index)
{
    // An index out of range changes nothing, and the owner is not called.
    if (index < 0 || index >= count())
        return;
    _paths.erase(_paths.begin() + index);
    _thumbs.erase(_thumbs.begin() + index);
    _attachments.erase(_attachments.begin() + index);
    updateGeometry();
    update();
    if (_o.onAttachments)
        _o.onAttachments(_attachments);
}

void FeedbackAttachmentArea::startAdding()
{
    if (_uploading || count() >= _o.maxCount)
        return;
    fireAndForget(addTask(), "feedback attachments");
}

// Each co_await lets the event loop run, so the widget may be gone on return. The QPointer is
// therefore tested before members are used again.
QCoro::Task<> FeedbackAttachmentArea::addTask()
{
    QPointer<FeedbackAttachmentArea> self = this;
    const QString key = QString::fromLatin1(FeedbackInputRules::kUploadTipsKey);
    if (FeedbackInputRules::uploadTipsDue(KV::getSysInt(key, 0).value_or(0), nowMs())) {
        DVDialogV2TextOptions d;
        d.confirmText = S::common_i_see();
        // Named before awaiting: GCC 12 destroys temporaries of an awaited
        // expression twice.
        DVDialogV2 *dialog = DVDialogV2::text(S::upload_image_tips(), S::common_tips(), d);
        auto showing = DVDialogV2::show(this, dialog, QStringLiteral("upload_tips"));
        co_await std::move(showing);
        // Stored ahead of the check on self: it needs just the local key, so the tips count as
        // shown even if the area was closed meanwhile.
        KV::saveSysInt(key, nowMs());
        if (!self)
            co_return;
    }
    // Another call may have begun its upload while the tips were open.
    if (_uploading)
        co_return;
    QStringList files;
    try {
        auto picking = ImageFileDialogs::openImages(this);
        files = co_await std::move(picking);
    } catch (const std::exception &) {
        co_return;
    }
    if (!self)
        co_return;
    // Measured after picking, since that is when the files are taken. With 8 of 10 places used and
    // 5 files picked, the first 2 are kept. A length of -1 would make mid() return the whole list,
    // hence the lower bound of 0.
    const int room = _o.maxCount - count();
    files = files.mid(0, std::max(0, room));
    if (files.isEmpty())
        co_return;
    _uploading = true;
    _taken = 0;
    _picked = int(files.size());
    update();
    if (_o.onUploading)
        _o.onUploading(true);
    // Holds the QPointer instead of this, because progress may be reported after the widget is
    // gone.
    std::function<void(int)> onTaken = [self](int taken) {
        if (self) {
            self->_taken = taken;
            self->update();
        }
    };
    auto uploading = AttachmentUpload::run(files, _o.maxBytes, _o.stopOnRefusal, onTaken);
    auto outcome = co_await std::move(uploading);
    if (!self)
        co_return;
    for (auto &u : outcome.uploaded) {
        _paths.push_back(u.path);
        QImageReader reader(u.path);
        ImageFormat::useFormatOfContent(reader);
        reader.setAutoTransform(true);
        // Decoding at twice the tile size, 96 px for a 48 px tile, leaves pixels for dense screens
        // without holding the full picture in memory.
        reader.setScaledSize(QSize(_o.tileSize * 2, _o.tileSize * 2));
        // An unreadable file gives a null image. It is stored all the same to keep the three lists
        // aligned, and paintEvent() then shows just the tile's background.
        _thumbs.push_back(reader.read());
        _attachments.push_back(u.attachment);
    }
    if (!_o.stopOnRefusal)
        for (const QString &r : outcome.refusals)
            toast(r);
    if (outcome.failure)
        toast(S::feedback_upload_failed() + QStringLiteral(": ") + *outcome.failure, true, 8000);
    else if (count() > 0)
        setAccessibleDescription(S::a11y_feedback_attachment_image(count()));
    // Cleared before the callbacks run, so an owner that asks uploading() from within them gets
    // false. The list goes out before onUploading(false), so the owner already has the new
    // attachments when it hears that the upload ended.
    _uploading = false;
    updateGeometry();
    update();
    if (_o.onAttachments)
        _o.onAttachments(_attachments);
    if (_o.onUploading)
        _o.onUploading(false);
}

void FeedbackAttachmentArea::openPreview(int index)
{
    // Built in the order of _paths, so the tile's index also fits the list given to the preview.
    QList<FileItemPtr> items;
    for (const QString &p : _paths)
        items << makeFileItem({ .path = p });
    NamedRoutes::push(Routes::kImagePreview,
        { { QStringLiteral("images"), QVariant::fromValue(items) }, { QStringLiteral("index"), index } },
        this);
}

void FeedbackAttachmentArea::paintEvent(QPaintEvent *)
{
    const FeedbackV2Style s = FeedbackV2Style::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < count(); ++i) {
        const QRect r = tileRect(i, width());
        QPainterPath clip;
        clip.addRoundedRect(r, _o.tileRadius, _o.tileRadius);
        p.save();
        p.setClipPath(clip);
        p.fillRect(r, s.fieldBg);
        if (!_thumbs[size_t(i)].isNull()) {
            // Scaled in device pixels to cover the tile, then cropped to the middle, with the
            // overhang split evenly between both sides. At a pixel ratio of 1.5 a 48 px tile takes
            // 72 by 72 pixels.
            const QImage img = _thumbs[size_t(i)].scaled(
                r.size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            const QRect src((img.width() - int(r.width() * devicePixelRatioF())) / 2,
                (img.height() - int(r.height() * devicePixelRatioF())) / 2,
                int(r.width() * devicePixelRatioF()), int(r.height() * devicePixelRatioF()));
            p.drawImage(r, img, src);
        }
        // QRect::right() is the last pixel inside, so 1 is added: a 48 px tile at x 0 gets its
        // square from 47 - 16 + 1 = 32 to 47. mouseReleaseEvent() builds the same rectangle, and
        // the two must change together.
        const QRect x(r.right() - kRemove + 1, r.top(), kRemove, kRemove);
        p.fillRect(x, s.tileControlBg);
        p.setPen(QPen(s.onMedia, 1.4));
        p.drawLine(x.center() + QPoint(-3, -3), x.center() + QPoint(3, 3));
        p.drawLine(x.center() + QPoint(3, -3), x.center() + QPoint(-3, 3));
        p.restore();
    }
    if (count() < _o.maxCount) {
        // The inset of half a pixel puts a 1 px outline on whole pixels, where antialiasing does
        // not blur it.
        const QRectF r = QRectF(tileRect(count(), width())).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(hasFocus() ? s.accent : s.hairline, hasFocus() ? 2 : 1));
        p.setBrush(s.cardBg);
        p.drawRoundedRect(r, _o.addRadius, _o.addRadius);
        p.setPen(s.muted);
        if (_uploading) {
            p.setFont(FeedbackV2Style::font(11, 400));
            p.drawText(r, Qt::AlignCenter,
                _picked > 1 ? QString::number(_taken) + QLatin1Char('/') + QString::number(_picked)
                            : QStringLiteral("…"));
        } else {
            p.setPen(QPen(s.muted, 2));
            const QPointF c = r.center();
            p.drawLine(c + QPointF(-8, 0), c + QPointF(8, 0));
            p.drawLine(c + QPointF(0, -8), c + QPointF(0, 8));
        }
    }
}

// The remove corner lies within the tile, so it is tested before the preview. The loop has to end
// after a removal, because the later indices have shifted.
void FeedbackAttachmentArea::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    for (int i = 0; i < count(); ++i) {
        const QRect r = tileRect(i, width());
        if (!r.contains(pos))
            continue;
        if (QRect(r.right() - kRemove + 1, r.top(), kRemove, kRemove).contains(pos))
            removeAt(i);
        else
            openPreview(i);
        return;
    }
    if (count() < _o.maxCount && tileRect(count(), width()).contains(pos))
        startAdding();
}

// Tiles take no focus of their own, so the keys act on the area as a whole: removal takes the last
// image.
void FeedbackAttachmentArea::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        startAdding();
        return;
    }
    if ((e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) && count() > 0) {
        removeAt(count() - 1);
        return;
    }
    QWidget::keyPressEvent(e);
}

// The add tile's outline depends on hasFocus(), so gaining or losing focus calls for a repaint.
void FeedbackAttachmentArea::focusInEvent(QFocusEvent *e)
{
    update();
    QWidget::focusInEvent(e);
}

void FeedbackAttachmentArea::focusOutEvent(QFocusEvent *e)
{
    update();
    QWidget::focusOutEvent(e);
}

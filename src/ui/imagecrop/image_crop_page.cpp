/*
 * Runs a crop from a file path to a finished temporary JPEG. The first show starts a coroutine
 * that reads and decodes the picture and puts the editor in the spinner's place. Saving takes the
 * rectangle under the frame, cuts it on a worker thread, compresses the result, writes it and
 * closes the route with the new path. A failure while saving shows a toast and leaves the page
 * open for another try. The page can be destroyed during any wait, so the coroutines check a
 * guarded pointer before they touch it again.
 */
#include "ui/imagecrop/image_crop_page.h"

#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/image/custom_image_cropper.h"
#include "core/image/image_compress_handler.h"
#include "generated/l10n/s.h"
#include "services/storage/storage_service.h"
#include "ui/imagecrop/crop_editor.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/image/image_decode.h"
#include "utils/crash/crashkit/crash_kit_handler.h"
#include "utils/logger/logger.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace image_crop_page_detail {
class BlackPage : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
    }
};

// Runs on a worker thread and touches no widget. No value means the file could not be opened,
// which is distinct from an empty file.
std::optional<QByteArray> readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// Also runs on a worker thread. An empty or invalid rectangle, such as sourceRectFor gives for a
// scale of zero, yields empty bytes, which _crop takes as a failure.
QByteArray cut(const QImage &image, const QRectF &source)
{
    return source.isValid() ? CustomImageCropper::cutRect(image, source.topLeft(), source.size())
                            : QByteArray();
}

QString failedText()
{
    return QStringLiteral("图片裁剪失败，请重试");
}
} // namespace image_crop_page_detail

ImageCropPage::ImageCropPage(QString path, double aspectRatio, int minWidth, int minHeight, QWidget *parent)
    : QWidget(parent)
    , _path(std::move(path))
    , _aspect(aspectRatio)
    , _minWidth(minWidth)
    , _minHeight(minHeight)
{
    namespace d = image_crop_page_detail;
    setObjectName(QStringLiteral("image_crop_page"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *page = new d::BlackPage(this);
    outer->addWidget(page);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<ImageCropPage> self = this;
    SimpleBarActionOptions cancel;
    cancel.title = S::common_cancel();
    cancel.semanticsIdentifier = QStringLiteral("crop_cancel_button");
    TextStyle cancelStyle;
    cancelStyle.size = 15;
    cancelStyle.weight = 400;
    cancelStyle.color = Qt::white;
    cancel.titleTextStyle = cancelStyle;
    SimpleBarActionOptions save;
    save.icon = QIcon::fromTheme(QStringLiteral("dialog-ok"));
    save.title = QStringLiteral("✓");
    save.titleTextStyle = cancelStyle;
    save.tooltips = S::common_save();
    save.semanticsIdentifier = QStringLiteral("crop_done_button");
    DVAppBarOptions bar;
    // Cancelling closes the route without a path, whereas a successful save passes one.
    bar.leading = DVAppBar::buildSimpleBarAction(
        [self] {
            if (self)
                closeRouteOf(self);
        },
        cancel, page);
    bar.leadingWidth = 80;
    bar.title = QString();
    bar.withDivider = false;
    bar.backgroundColor = QColor(Qt::black);
    bar.iconColor = QColor(Qt::white);
    bar.actions = { DVAppBar::buildSimpleBarAction(
        [self] {
            if (self)
                self->_startCrop();
        },
        save, page) };
    column->addWidget(DVAppBar::build(bar, page));
    auto *body = new QWidget(page);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(12, 12, 12, 12);
    auto *holder = new QWidget(body);
    _stack = new QStackedLayout(holder);
    // StackAll keeps the layers visible together, so the tips can show along with the spinner.
    _stack->setStackingMode(QStackedLayout::StackAll);
    auto *spinner = new ActivityIndicator(12, Qt::white, holder);
    spinner->setObjectName(QStringLiteral("crop_loading"));
    auto *center = new QWidget(holder);
    auto *centerLayout = new QVBoxLayout(center);
    centerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    // Has to be the first layer: _loadImageData finds the spinner's container by index 0.
    _stack->addWidget(center);
    auto *tips = new QLabel(S::crop_image_tips_pc(), holder);
    tips->setObjectName(QStringLiteral("crop_tips"));
    tips->setStyleSheet(QStringLiteral("color: white; font-size: 12px;"));
    tips->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    tips->setContentsMargins(0, 0, 0, 32);
    tips->setAttribute(Qt::WA_TransparentForMouseEvents);
    _stack->addWidget(tips);
    bodyColumn->addWidget(holder, 1);
    column->addWidget(body, 1);
}

void ImageCropPage::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A widget gets a show event each time it appears again; the flag keeps the load to the first
    // one.
    if (_started)
        return;
    _started = true;
    fireAndForget(_loadImageData(), "crop page load");
}

QCoro::Task<> ImageCropPage::_loadImageData()
{
    // Taken before the first wait. Once the coroutine resumes, the page may be gone, and only this
    // pointer can tell.
    QPointer<ImageCropPage> self = this;
    const QString path = _path;
    // Futures made before the co_await: GCC 12 mis-compiles temporaries inside one.
    QFuture<std::optional<QByteArray>> reading = QtConcurrent::run(image_crop_page_detail::readAll, path);
    const std::optional<QByteArray> bytes = co_await reading;
    if (!self || !bytes)
        co_return;
    const QImage image = co_await decodeImageBytes(*bytes);
    if (!self)
        co_return;
    qCDebug(lcDovane) << "crop source size" << ImageCompressHandler::getImageSize(bytes->size());
    _source = bytes;
    // Created without a parent; inserting it into the stack below hands it to the holder. The
    // resize that follows makes the editor fit the picture.
    _editor = new CropEditor(image, _aspect);
    // The first scale request after opening is refused, later ones allowed.
    _editor->setScaleGuard([self] {
        if (!self)
            return false;
        if (self->_firstScale) {
            self->_firstScale = false;
            return false;
        }
        return true;
    });
    QWidget *spinner = _stack->widget(0);
    // removeWidget only takes the container out of the layout and does not delete it, so it is
    // deleted separately, together with the spinner inside.
    _stack->removeWidget(spinner);
    spinner->deleteLater();
    _stack->insertWidget(0, _editor);
    _stack->setCurrentWidget(_editor);
}

// Ignores taps that come too soon after the last accepted one. Of taps at 0, at half of kCropGapMs
// and just past it, the first and third go through, because an ignored tap does not restart the
// gap. A tap at exactly the gap is still ignored.
void ImageCropPage::_startCrop()
{
    const qint64 now = Clock::instance().nowMs();
    if (_lastCropMs && now - *_lastCropMs <= kCropGapMs)
        return;
    _lastCropMs = now;
    // There is no editor until the picture is loaded, so there is nothing to cut yet.
    if (!_editor)
        return;
    ++_cropRequests;
    // The rectangle is worked out now and passed by value, so dragging on while the cut runs does
    // not change the result.
    fireAndForget(_crop(_editor->sourceRect()), "crop");
}

QCoro::Task<> ImageCropPage::_crop(QRectF source)
{
    QPointer<ImageCropPage> self = this;
    // Copied before the wait: QImage shares its pixels, so this is cheap, and the worker needs
    // neither the editor nor the page.
    const QImage image = _editor->image();
    QFuture<QByteArray> cutting = QtConcurrent::run(image_crop_page_detail::cut, image, source);
    const QByteArray bytes = co_await cutting;
    if (!self)
        co_return;
    std::optional<QByteArray> cropped;
    // Empty bytes become no value, the form in which _onSaveImage expects a failed cut.
    if (!bytes.isEmpty())
        cropped = bytes;
    co_await _onSaveImage(cropped);
}

QCoro::Task<> ImageCropPage::_onSaveImage(std::optional<QByteArray> cropped)
{
    namespace d = image_crop_page_detail;
    QPointer<ImageCropPage> self = this;
    if (!cropped) {
        toast(d::failedText());
        co_return;
    }
    QString error;
    QString file;
    // Errors thrown in here only fill in the message; the clean-up and the toast come after the
    // block, in one place for all of them.
    try {
        file = StorageService::createTempFile(QStringLiteral("jpg"));
        // The minimum height goes first here, the reverse of the order in the page's constructor.
        const std::optional<QByteArray> compressed
            = co_await ImageCompressHandler::compressImageData(*cropped, _minHeight, _minWidth);
        if (!self)
            co_return;
        qCDebug(lcDovane) << "crop sizes" << cropped->size() << (_source ? _source->size() : 0);
        if (!compressed || compressed->isEmpty())
            throw std::runtime_error("compression gave nothing");
        // Scoped to the try block, so the file is flushed and closed before its path is handed on
        // or the file is removed.
        QFile out(file);
        // write() returns the number of bytes taken, so a partial write counts as a failure as
        // well.
        if (!out.open(QIODevice::WriteOnly) || out.write(*compressed) != compressed->size())
            throw std::runtime_error("cannot write the cropped picture");
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // An empty message stands for success from here on.
    if (!error.isEmpty()) {
        qWarning("crop: %s", qPrintable(error));
        CrashKitHandler::uploadLog(QStringLiteral("CropImage Error:") + error);
        // The path is still empty if creating the temporary file is what threw; otherwise the
        // incomplete file is deleted.
        if (!file.isEmpty())
            QFile::remove(file);
        toast(d::failedText());
        co_return;
    }
    // The page does not delete the file after this; whoever receives the path has it from here.
    closeRouteOf(this, file);
}

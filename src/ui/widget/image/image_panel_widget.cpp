/*
 * Holds the images attached to a bill, lays them out in a centred grid with an add cell, and feeds
 * chosen files to the upload queue. _images and _keys run in parallel, item and view at the same
 * index, so each insertion or removal touches both. A null view is a slot that rebuild() fills;
 * rebuild() also updates visibility, lays out the grid and emits changed(), and so follows every
 * change to the lists. Chosen files pass through _processImage() to the queue, whose reports come
 * back through onUploadReport() until the destructor unregisters the listener.
 */
#include "ui/widget/image/image_panel_widget.h"

#include "account/account_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/widget/dovane_dialog.h"
#include "ui/widget/image/image_file_dialogs.h"
#include "ui/widget/image/image_item_widget.h"
#include "ui/widget/image/image_preview_page.h"
#include "ui/widget/image/image_upload_queue.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>

#include <stdexcept>

namespace {
constexpr double kImageSize = 68;
constexpr double kCellGap = 10;
constexpr double kHintGap = 12;
// Raises the lone add cell above the exact middle when there are no images; layoutGrid also adds
// it to the content height.
constexpr int kEmptyLift = 10;
constexpr int kSaveSide = 22;
constexpr int kSaveTop = 10;
constexpr int kSaveDrop = 4;

QString textOf(const std::optional<QString> &t)
{
    return t.value_or(QString());
}

// What the panel and the queue's reports match an item by.
QString identityOf(const FileItem &item)
{
    return item.isUrl() ? textOf(item.fileKey) : textOf(item.path);
}

// The common reaction when the file dialog fails.
void onNoImagePermission(const QString &message)
{
    toast(S::image_pick_failed());
    qWarning().noquote() << "图片选择失败:" << message;
}

// Both pointers must be non-null. Different objects still match when they have the same non-empty
// key or path, so a report or a removal needn't carry the very pointer held in the list.
bool sameItem(const FileItemPtr &a, const FileItemPtr &b)
{
    if (a == b)
        return true;
    // Two items with no path and no key (failed ones) are not the same item.
    const QString ia = identityOf(*a);
    return !ia.isEmpty() && ia == identityOf(*b);
}

TextStyle hintStyle()
{
    TextStyle s = currentTheme().text(TextRole::BodySmall);
    s.color = themeColor(ColorRole::SubtitleText);
    return s;
}

// A line of text painted in the theme's colours at paint time.
class PanelText : public QWidget {
public:
    PanelText(QString text, std::function<TextStyle()> style, QWidget *parent)
        : QWidget(parent)
        , _text(std::move(text))
        , _style(std::move(style))
    {
    }
    QString text() const { return _text; }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(_style().font());
        // toSize() rounds to the nearest pixel and could cut up to half a pixel off the text; the
        // extra 2 covers that.
        return QSizeF(fm.horizontalAdvance(_text) + 2, fm.height()).toSize();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const TextStyle s = _style();
        p.setFont(s.font());
        p.setPen(s.color);
        p.drawText(rect(), Qt::AlignCenter, _text);
    }

private:
    QString _text;
    std::function<TextStyle()> _style;
};

// The add cell: a bordered rounded square with the gallery picture and label.
class AddCell : public DVTappable {
public:
    explicit AddCell(QWidget *parent)
        : DVTappable(parent)
    {
        setSemantics(QStringLiteral("bill_image_add"), S::bill_image_by_gallery());
        setFocusPolicy(Qt::StrongFocus);
        // The size is fixed here, which is why layoutGrid only moves this cell and sets no size
        // for it.
        setFixedSize(int(kImageSize), int(kImageSize));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        // A 1 wide pen is centred on its path, so the half-pixel inset puts the stroke on whole
        // pixels and inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor border = theme.color(ColorRole::Hint);
        border.setAlphaF(0.2);
        p.setPen(QPen(hasFocus() ? theme.color(ColorRole::Primary) : border, 1));
        p.setBrush(theme.color(ColorRole::Card));
        p.drawRoundedRect(r, ImagePanelWidget::getImageCorner(this), ImagePanelWidget::getImageCorner(this));
        TextStyle label = theme.text(TextRole::BodySmall);
        label.color = theme.color(ColorRole::BillImageActionV2);
        const QString text = S::bill_image_by_gallery();
        // A long label ("Choose from Album") shrinks a little, then takes two lines.
        QFont font = label.font();
        QFontMetricsF fm(font);
        const double room = r.width() - 6;
        // The cell leaves 68 - 1 - 6 = 61 for the label. At most four steps are taken, so a 12
        // pixel font stops at 8. pixelSize() is -1 for a font set in points, hence the second
        // branch. The metrics are rebuilt after each step because they belong to the font they
        // were made from.
        for (int step = 0; step < 4 && fm.horizontalAdvance(text) > room; ++step) {
            if (font.pixelSize() > 0)
                font.setPixelSize(font.pixelSize() - 1);
            else
                font.setPointSizeF(font.pointSizeF() - 0.75);
            fm = QFontMetricsF(font);
        }
        const int lines = fm.horizontalAdvance(text) > room ? 2 : 1;
        const double textHeight = fm.height() * lines;
        // Icon 24, gap 4 and text are centred as one block. A text height of 16 gives a block of
        // 44 around the centre at 34, so the icon starts at 12 and the label at 40.
        const double block = 24 + 4 + textHeight;
        const double top = r.center().y() - block / 2;
        const qreal dpr = devicePixelRatioF();
        // Asked for in device pixels and drawn into a 24 by 24 logical square: at a ratio of 2 the
        // picture is 48 by 48 and stays sharp.
        const QImage icon
            = IconPixmapCache::instance().icon(QStringLiteral("assets/icons/bill_image_gallery_v2.svg"),
                QSize(int(24 * dpr), int(24 * dpr)), theme.color(ColorRole::BillImageActionIconV2));
        if (!icon.isNull())
            p.drawImage(QRectF(r.center().x() - 12, top, 24, 24), icon);
        p.setFont(font);
        p.setPen(label.color);
        p.drawText(
            QRectF(r.left() + 3, top + 28, room, textHeight), Qt::AlignCenter | Qt::TextWordWrap, text);
    }
};
} // namespace

// Decides which cell goes where without touching any widget; gridRect and layoutGrid both call it,
// so measuring and placing agree. A count of 0 gives one row with just the add cell, and a count
// of kMaxImages has no add cell.
QList<QList<ImagePanelWidget::CellKind>> ImagePanelWidget::gridFor(int count)
{
    QList<CellKind> cells;
    for (int i = 0; i < count; ++i)
        cells << CellKind::image;
    if (cells.size() < kMaxImages)
        cells << CellKind::add;
    // A second row is always full.
    if (count > kColumns)
        while (cells.size() < kMaxImages)
            cells << CellKind::empty;
    QList<QList<CellKind>> rows;
    // mid() returns what is left when fewer than kColumns cells remain, so a short single row
    // needs no special case.
    for (int i = 0; i < cells.size(); i += kColumns)
        rows << cells.mid(i, kColumns);
    return rows;
}

ImagePanelWidget::ImagePanelWidget(Options options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
{
    setObjectName(QStringLiteral("image_panel"));
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("image_panel_scroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutGrid sizes the content itself; a resizable scroll area would override that size.
    _scroll->setWidgetResizable(false);
    _scroll->viewport()->setAutoFillBackground(false);
    _content = new QWidget;
    _content->setAutoFillBackground(false);
    _scroll->setWidget(_content);
    // Needs _content, which becomes the cell's parent. The add cell, the hint and the optional
    // save button must all be created before rebuild() at the end uses them.
    _addCell = _buildAddItem();
    _hint = new PanelText(S::bill_image_max_count(), hintStyle, _content);
    _hint->setObjectName(QStringLiteral("bill_image_max_count"));
    if (_o.showSaveButton) {
        _saveButton = new DVButtonV2(
            [this](const AppTheme &theme) {
                DVButtonV2Options o;
                o.type = DVButtonV2Type::primary;
                o.size = DVButtonV2Size::h30;
                o.radius = 8;
                o.text = S::bill_image_save_bill();
                TextStyle label = theme.text(TextRole::BodySmall);
                label.color = theme.color(ColorRole::OnSecondary);
                o.labelStyle = label;
                o.onPressed = [this] { onSaveTapped(); };
                o.semanticsIdentifier = QStringLiteral("bill_image_save_bill");
                return o;
            },
            this);
    }

    // Start: keep what is uploaded or under way, queue local files anew.
    for (const FileItemPtr &item : _o.images.value_or(QList<FileItemPtr>())) {
        if (!item)
            continue;
        // These items are kept as the same objects, each with a null view for rebuild() to fill. A
        // local file with status none gives only its path and source, from which _processImage
        // makes a new item; one without a path is left out.
        if (item->isUrl() || item->status != FileItem::STATUS_NONE) {
            _images << item;
            _keys << nullptr;
        } else if (!textOf(item->path).isEmpty()) {
            _pendingFiles << qMakePair(textOf(item->path), item->uploadSource);
        }
    }
    // The queue holds this callback beyond the constructor, so it captures a guarded pointer and
    // does nothing once the panel is gone.
    QPointer self = this;
    _listenerId = ImageUploadQueue::instance().addCallback([self](const FileItemPtr &item) {
        if (self)
            self->onUploadReport(item);
    });
    if (!_pendingFiles.isEmpty()) {
        // After the first frame, as if the user had chosen them.
        QTimer::singleShot(0, this, [this] {
            // Passing the panel as context cancels the call if the panel is destroyed first. Until
            // it runs, the waiting files are not in _images, so the getters don't count them.
            QStringList files, sources;
            for (const auto &[path, source] : std::as_const(_pendingFiles)) {
                files << path;
                sources << source;
            }
            _pendingFiles.clear();
            _processImage(files, sources);
        });
    }
    // The changed() sent from here reaches no outside listener, since nobody can have connected
    // yet; an owner reads the starting state through the getters.
    rebuild();
}

ImagePanelWidget::~ImagePanelWidget()
{
    ImageUploadQueue::instance().removeCallback(_listenerId);
}

// No images gives nullopt, while images that have no key yet give a list without them. With two
// images, one of them still uploading, the result holds one key; with neither uploaded it is an
// empty list.
std::optional<QStringList> ImagePanelWidget::getImageKeys() const
{
    if (_images.isEmpty())
        return std::nullopt;
    QStringList keys;
    for (const FileItemPtr &item : _images)
        if (item->isUrl())
            keys << textOf(item->fileKey);
    return keys;
}

// True for an empty panel, since all_of holds for no elements. One failed image makes it false,
// although isImageUploading() is false then too.
bool ImagePanelWidget::isImagePrepared() const
{
    return std::all_of(_images.begin(), _images.end(),
        [](const FileItemPtr &i) { return i->isUrl() || i->status == FileItem::STATUS_UPLOADED; });
}

// An item with status none counts as uploading because it is still waiting for its turn. Failed
// ones don't count, which lets onSaveTapped go on and remove them.
bool ImagePanelWidget::isImageUploading() const
{
    return std::any_of(_images.begin(), _images.end(), [](const FileItemPtr &i) {
        return !i->isUrl() && (i->status == FileItem::STATUS_NONE || i->status == FileItem::STATUS_UPLOADING);
    });
}

int ImagePanelWidget::removeFailedImages()
{
    int removed = 0;
    // From the end backwards, so every failed image goes in one call.
    for (qsizetype i = _images.size() - 1; i >= 0; --i) {
        // Going backwards, a removal shifts only indexes that were already visited. With failures
        // at 1 and 2, removing 2 first leaves 1 in place.
        if (_images[i]->status != FileItem::STATUS_FAILED)
            continue;
        _images.removeAt(i);
        if (i < _keys.size()) {
            if (_keys[i]) {
                // deleteLater() acts once control is back in the event loop, so the view is hidden
                // now to keep it from showing over the new layout.
                _keys[i]->hide();
                _keys[i]->deleteLater();
            }
            _keys.removeAt(i);
        }
        ++removed;
    }
    if (removed > 0)
        rebuild();
    return removed;
}

void ImagePanelWidget::clearImages()
{
    for (const auto &view : std::as_const(_keys))
        if (view) {
            view->hide();
            view->deleteLater();
        }
    _images.clear();
    _keys.clear();
    rebuild();
}

// Called by the views with their own item, and does nothing when no entry matches. The item is
// held in a local pointer, since it is needed apart from the list entry that gets erased.
void ImagePanelWidget::removeImage(const FileItemPtr &item)
{
    qsizetype at = -1;
    for (qsizetype i = 0; i < _images.size(); ++i)
        if (sameItem(_images[i], item)) {
            at = i;
            break;
        }
    if (at < 0)
        return;
    // An upload nobody will use is stopped rather than left running.
    const FileItemPtr removed = _images[at];
    const bool unfinished
        = removed->status == FileItem::STATUS_NONE || removed->status == FileItem::STATUS_UPLOADING;
    // An image the record already has (a key, status 1) has no upload to stop.
    if (unfinished && !removed->isUrl())
        ImageUploadQueue::instance().cancel(removed);
    _images.removeAt(at);
    if (at < _keys.size()) {
        if (_keys[at]) {
            _keys[at]->hide();
            // The removal can come from a handler of this very view, so deleting it on the spot
            // would pull the object from under its running code.
            _keys[at]->deleteLater();
        }
        _keys.removeAt(at);
    }
    rebuild();
}

// In the order of the images. An entry is null where a slot has no view.
QList<ImageItemWidget *> ImagePanelWidget::itemViews() const
{
    QList<ImageItemWidget *> out;
    for (const auto &view : _keys)
        out << view.data();
    return out;
}

void ImagePanelWidget::onUploadReport(const FileItemPtr &item)
{
    if (!item)
        return;
    for (const auto &view : std::as_const(_keys)) {
        if (!view || !sameItem(view->item(), item))
            continue;
        // An unchanged status means a progress step, which needs just the ring redrawn; a
        // different one refreshes the whole state of the view.
        if (view->shownStatus() == item->status)
            view->refreshProgress();
        else
            view->refreshState(item->status);
        break;
    }
    // An end state can flip isImagePrepared() and isImageUploading(), so listeners get changed()
    // through rebuild(). This happens even when no view matched the item.
    if (item->status == FileItem::STATUS_UPLOADED || item->status == FileItem::STATUS_FAILED)
        rebuild();
}

QCoro::Task<> ImagePanelWidget::_startChooseImage()
{
    return _startChooseImageForPC();
}

QCoro::Task<> ImagePanelWidget::_startChooseImageForPC()
{
    // Taken before the wait, because the panel can be destroyed while the dialog is open and its
    // members could not be read afterwards.
    QPointer self = this;
    if (!AccountManager::instance().checkLogin())
        co_return;
    QStringList files;
    try {
        files = co_await ImageFileDialogs::openImages(this);
    } catch (const std::exception &e) {
        // Calls a free function and touches no member, so it works even if the panel went away
        // during the dialog.
        onNoImagePermission(QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self)
        co_return;
    _processImage(files);
}

// Turns paths into items, queues them and shows them. uploadSources runs parallel to files; where
// it is absent or too short the source is "bill_image".
void ImagePanelWidget::_processImage(QStringList files, std::optional<QStringList> uploadSources)
{
    if (files.isEmpty())
        return;
    // Shared with the dialog's callback, which may run after this function has returned and its
    // locals are gone.
    auto dismissed = std::make_shared<bool>(false);
    QPointer<Route> loading = showLoadingDialog(this, [dismissed] { *dismissed = true; });
    try {
        // Files beyond the free room are dropped without a message: with 2 places left and 5
        // files, the first 2 are taken. The max() keeps the room at 0 when the starting list
        // already exceeds the limit.
        const int room = std::max(0, kMaxImages - int(_images.size()));
        const int taken = std::min(room, int(files.size()));
        QList<FileItemPtr> added;
        for (int i = 0; i < taken; ++i) {
            const QString source = uploadSources && i < uploadSources->size() ? uploadSources->at(i)
                                                                              : QStringLiteral("bill_image");
            FileItem::Params params;
            params.path = files[i];
            params.uploadSource = source;
            FileItemPtr item = makeFileItem(std::move(params));
            _images << item;
            _keys << nullptr;
            added << item;
        }
        // The items are in _images before the queue hears of them. A report arriving during this
        // call meets null views, which onUploadReport skips.
        if (!added.isEmpty())
            ImageUploadQueue::instance().addUploadFiles(added);
        rebuild();
    } catch (const std::exception &e) {
        qWarning().noquote() << "处理图片失败:" << e.what();
    }
    // Reached after an exception too, so the dialog doesn't stay up. It is removed only if its
    // callback hasn't run and the route still exists and still has a navigator.
    if (!*dismissed && loading && loading->navigator())
        loading->navigator()->removeRoute(loading);
}

QWidget *ImagePanelWidget::_buildAddItem()
{
    // The cast holds because _buildAddItemIcon returns an AddCell, which derives from DVTappable.
    // Another kind of widget returned there would break it.
    auto *cell = static_cast<DVTappable *>(_buildAddItemIcon());
    cell->setParent(_content);
    cell->setOnTap([this] { fireAndForget(_startChooseImage(), "选择图片"); });
    return cell;
}

QWidget *ImagePanelWidget::_buildAddItemIcon()
{
    return new AddCell(nullptr);
}

void ImagePanelWidget::openPreview(const FileItemPtr &item)
{
    // Matches by the pointer's own equality, not by sameItem, so an item that merely has the same
    // path or key opens nothing.
    const qsizetype index = _images.indexOf(item);
    if (index < 0)
        return;
    ImagePreviewPage::open(this, _images, int(index));
}

void ImagePanelWidget::onSaveTapped()
{
    // Saving waits until nothing is queued or uploading; an empty panel gets the same message.
    // Failed images are then taken out, and onSave runs even if that leaves none.
    if (_images.isEmpty() || isImageUploading()) {
        toast(S::bill_image_is_uploading());
        return;
    }
    if (removeFailedImages() > 0)
        toast(S::bill_image_upload_failed_removed());
    if (_o.onSave)
        _o.onSave();
}

void ImagePanelWidget::rebuild()
{
    // Views that exist are kept, so a picture already loaded isn't loaded again. The callbacks can
    // hold a bare this because the views are children of _content and go with the panel.
    for (qsizetype i = 0; i < _images.size(); ++i) {
        if (i < _keys.size() && _keys[i])
            continue;
        auto *view = new ImageItemWidget(
            _images[i], [this](const FileItemPtr &item) { openPreview(item); },
            [this](const FileItemPtr &item) { removeImage(item); }, _content);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        view->show();
        if (i < _keys.size())
            _keys[i] = view;
        else
            _keys << view;
    }
    _addCell->setVisible(_images.size() < kMaxImages);
    _hint->setVisible(_images.size() >= 2);
    // Has to come before layoutGrid(), which reserves room at the bottom only for a visible
    // button.
    if (_saveButton)
        _saveButton->setVisible(!_images.isEmpty());
    layoutGrid();
    emit changed();
}

// The area of the rows and the hint, centred in _content. It reads the size of _content, so
// layoutGrid resizes that first. A content height of 300 and a height of 200 give a top of 50.
QRect ImagePanelWidget::gridRect() const
{
    const int n = int(_images.size());
    const auto rows = gridFor(n);
    const int rowW = int(kColumns * kEmptyCellSize + (kColumns - 1) * kCellGap);
    int h = 0;
    for (int r = 0; r < rows.size(); ++r)
        h += (n > 0 ? int(kRowGap) : 0) + int(kEmptyCellSize);
    if (n >= 2)
        h += int(kHintGap) + _hint->sizeHint().height();
    const int areaH = _content->height();
    int top = (areaH - h) / 2;
    if (n == 0)
        top -= kEmptyLift;
    return { (_content->width() - rowW) / 2, top, rowW, h };
}

// Works from the outside in: the button takes its strip, the scroll area gets the rest, the
// content is sized from the viewport, and then the cells are placed. Each step reads sizes set by
// the one before.
void ImagePanelWidget::layoutGrid()
{
    int bottom = height();
    if (_saveButton && _saveButton->isVisible()) {
        const int bh = _saveButton->sizeHint().height();
        // With a height of 400 and a button of 30 this is 400 - 30 + 4 - 10 = 364, so the button
        // ends 6 above the bottom edge and the scroll area ends at 354.
        const int y = height() - bh + kSaveDrop - kSaveTop;
        _saveButton->setGeometry(kSaveSide, y, std::max(0, width() - 2 * kSaveSide), bh);
        bottom = y - kSaveTop;
    }
    _scroll->setGeometry(0, 0, width(), std::max(0, bottom));
    const int n = int(_images.size());
    const auto rows = gridFor(n);
    // The content is at least as tall as the scroll view, the column centred in it.
    int need = 0;
    for (int r = 0; r < rows.size(); ++r)
        need += (n > 0 ? int(kRowGap) : 0) + int(kEmptyCellSize);
    if (n >= 2)
        need += int(kHintGap) + _hint->sizeHint().height();
    _content->resize(
        _scroll->viewport()->width(), std::max(need + kEmptyLift, _scroll->viewport()->height()));
    const QRect grid = gridRect();
    int y = grid.top();
    int imageIndex = 0;
    for (const auto &row : rows) {
        // The gap goes above each row, the first included, as gridRect counts it. Without images
        // it is left out in both places.
        if (n > 0)
            y += int(kRowGap);
        int x = grid.left();
        for (CellKind cell : row) {
            const int slotTop = y;
            if (cell == CellKind::image) {
                // value() gives null past the end of the list, so a slot without a view is passed
                // over while the index still moves on.
                if (ImageItemWidget *view = _keys.value(imageIndex))
                    view->setGeometry(x, slotTop, int(kEmptyCellSize), int(kEmptyCellSize));
                ++imageIndex;
            } else if (cell == CellKind::add) {
                // Placed like an image's picture.
                _addCell->move(x, slotTop + int(ImageItemWidget::kRemoveOverhang));
            }
            x += int(kEmptyCellSize + kCellGap);
        }
        y += int(kEmptyCellSize);
    }
    if (n >= 2) {
        // After the loop y is the bottom of the last row, so the hint follows directly after its
        // gap.
        const QSize hs = _hint->sizeHint();
        _hint->setGeometry((_content->width() - hs.width()) / 2, y + int(kHintGap), hs.width(), hs.height());
    }
    update();
}

void ImagePanelWidget::resizeEvent(QResizeEvent *)
{
    layoutGrid();
}

void ImagePanelWidget::showEvent(QShowEvent *)
{
    // isVisible() is false while a parent is hidden, so a layout made before the first show leaves
    // no room for the save button. By now the children are visible and it is counted.
    layoutGrid();
}

QString ImagePanelWidget::imageIndicatorText(const ImagePanelWidget *panel)
{
    // A null panel counts as one without images and gives an empty text.
    const int count = panel ? int(panel->images().size()) : 0;
    return count > 0 ? QString::number(count) + S::bill_image_count_suffix() : QString();
}

// An opened panel gets the bare arrow, a closed one the count and the arrow. The count text is
// fixed at creation, so a changed count needs a new indicator.
QWidget *ImagePanelWidget::buildImageIndicator(const ImagePanelWidget *panel, bool opened, QWidget *parent)
{
    auto *arrow = new ArrowIndicatorRightWidget(16);
    if (opened) {
        arrow->setParent(parent);
        return arrow;
    }
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("bill_image_indicator"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *count = new PanelText(
        imageIndicatorText(panel),
        [] {
            TextStyle s = hintStyle();
            s.size = 14;
            return s;
        },
        row);
    count->setObjectName(QStringLiteral("bill_image_indicator_text"));
    layout->addWidget(count);
    layout->addWidget(arrow);
    return row;
}

double ImagePanelWidget::getImageCorner(const QWidget *context)
{
    // Goes by the size of the whole window, not of the widget: 8 for a mobile size, 12 otherwise
    // and also without a context. AddCell asks at each paint and so follows a resized window.
    const QWidget *w = context ? context->window() : nullptr;
    return w && Responsive::isMobile(QSizeF(w->size())) ? 8 : 12;
}

/*
 * Shows one bill picture at full size, with a bar for closing, sharing and saving above it and a
 * card for its bill below. _curIndex picks the item, and the picture and the bill are then loaded
 * separately, each by its own coroutine. Bills are kept by id in _bills, where a key without a
 * bill means it was looked up and not found. Picture loads carry a number, so a late result for an
 * earlier page is dropped. rebuildChrome() brings the bar and card in line with this state, while
 * paintEvent() draws the picture. Bill events refresh the page and are passed on to the caller
 * through _onChanged.
 */
#include "ui/gallery/bill_image_preview_page.h"

#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/config/server_host_config.h"
#include "core/functions.h"
#include "core/image/network_image_cache.h"
#include "core/records/local_records.h"
#include "core/search/bill_image_source.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/base/dv_tappable.h"
#include "ui/billpreview/v2/bill_preview_sheet_v2.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/image/image_decode.h"
#include "ui/widget/image/image_file_dialogs.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "utils/date_utils.h"
#include "utils/device_utils.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

enum class PreviewGlyph { Close, Share, Save };

// The white symbols of the top bar; a spinner while its action runs.
class PreviewBarButton : public DVTappable {
public:
    PreviewBarButton(PreviewGlyph glyph, QWidget *parent)
        : DVTappable(parent)
        , glyph(glyph)
    {
        setFixedSize(44, 44);
    }
    PreviewGlyph glyph;
    bool busy = false;

protected:
    // Draws the glyph with lines around the centre of the button, or an open circle in its place
    // while busy is set. rebuildChrome() sets that flag.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(currentTheme().color(ColorRole::ImageOverlayFgV2), 2, Qt::SolidLine, Qt::RoundCap,
            Qt::RoundJoin));
        const QPointF c = QRectF(rect()).center();
        if (busy) {
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
            // This one starts at the top and runs 270 degrees, leaving the upper right quarter
            // open.
            p.drawArc(QRectF(c.x() - 8, c.y() - 8, 16, 16), 90 * 16, 270 * 16);
            return;
        }
        switch (glyph) {
        case PreviewGlyph::Close:
            p.drawLine(c + QPointF(-7, -7), c + QPointF(7, 7));
            p.drawLine(c + QPointF(7, -7), c + QPointF(-7, 7));
            break;
        case PreviewGlyph::Share:
            p.drawLine(c + QPointF(0, 4), c + QPointF(0, -9));
            p.drawLine(c + QPointF(-5, -4), c + QPointF(0, -9));
            p.drawLine(c + QPointF(5, -4), c + QPointF(0, -9));
            p.drawPolyline(
                QPolygonF({ c + QPointF(-8, 0), c + QPointF(-8, 9), c + QPointF(8, 9), c + QPointF(8, 0) }));
            break;
        case PreviewGlyph::Save:
            p.drawLine(c + QPointF(0, -9), c + QPointF(0, 4));
            p.drawLine(c + QPointF(-5, -1), c + QPointF(0, 4));
            p.drawLine(c + QPointF(5, -1), c + QPointF(0, 4));
            p.drawLine(c + QPointF(-8, 9), c + QPointF(8, 9));
            break;
        }
    }
};

// The rounded panel behind the bill's icon, name and amount. Its tap handling comes from
// DVTappable.
class PreviewCard : public DVTappable {
public:
    using DVTappable::DVTappable;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().color(ColorRole::ImageViewerPanelV2));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// Gives the fixed icon for some bill types. An empty result means the type has none, and
// rebuildChrome() then turns to the icon of the bill's category.
QString previewIconPath(int type)
{
    switch (type) {
    case Bill::Transfer:
        return QStringLiteral("app/cate_default_transfer.svg");
    case 3:
    case 4:
    case 9:
        return QStringLiteral("app/cate_default_creditpay.svg");
    case 6:
        return QStringLiteral("app/cate_default_debt.svg");
    case 7:
        return QStringLiteral("app/cate_default_loan.svg");
    case 10:
    case 11:
        return QStringLiteral("app/cate_default_lixi.svg");
    case 22:
        return QStringLiteral("app/cate_default_baoxiaopack.svg");
    default:
        return QString();
    }
}

std::optional<Bill> previewBillOf(const QVariant &v)
{
    if (!v.isValid() || !v.canConvert<Bill>())
        return std::nullopt;
    return v.value<Bill>();
}

} // namespace

// The index is brought into range first: 7 with three items becomes 2, and an empty list gives 0.
// The methods below check for an empty list before they use the index.
BillImagePreviewPage::BillImagePreviewPage(
    QList<BillImageItem> items, int index, std::function<void()> onChanged, QWidget *parent)
    : QWidget(parent)
    , _items(std::move(items))
    , _curIndex(std::clamp(index, 0, std::max(0, int(_items.size()) - 1)))
    , _onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("bill_image_preview_page"));
    // Without focus the arrow and zoom keys would not reach keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    _top = new QWidget(this);
    auto *bar = new QHBoxLayout(_top);
    bar->setContentsMargins(8, 4, 8, 4);
    auto *close = new PreviewBarButton(PreviewGlyph::Close, _top);
    _close = close;
    _close->setSemantics(QStringLiteral("bill_image_preview_close"), S::common_close());
    _close->setOnTap([this] {
        // Pops only if this page is the one on top; otherwise the pop would close whatever lies
        // above it.
        if (Navigator *nav = Navigator::of(this); nav && nav->top() && nav->top()->content() == this)
            nav->pop();
    });
    bar->addWidget(_close);
    bar->addStretch(1);
    _share = new PreviewBarButton(PreviewGlyph::Share, _top);
    _share->setSemantics(QStringLiteral("bill_image_preview_share"), S::a11y_bill_image_share());
    _share->setToolTip(S::a11y_bill_image_share());
    _share->setOnTap([this] { shareImage(); });
    _save = new PreviewBarButton(PreviewGlyph::Save, _top);
    _save->setSemantics(QStringLiteral("bill_image_preview_save"), S::a11y_bill_image_save());
    _save->setToolTip(S::a11y_bill_image_save());
    _save->setOnTap([this] { saveImage(); });
    bar->addWidget(_share);
    bar->addWidget(_save);

    _card = new PreviewCard(this);
    _card->setObjectName(QStringLiteral("bill_image_preview_card"));
    auto *row = new QHBoxLayout(_card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(0);
    _icon = new NetworkImageWrapper(QString(), 24, 24, BoxFit::contain, _card);
    row->addWidget(_icon);
    row->addSpacing(12);
    _name = new QLabel(_card);
    _amount = new QLabel(_card);
    QFont nf = currentTheme().font(TextRole::BodyLarge);
    nf.setPixelSize(15);
    _name->setFont(nf);
    nf.setBold(true);
    _amount->setFont(nf);
    for (QLabel *l : { _name, _amount }) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, currentTheme().color(ColorRole::ImageOverlayFgV2));
        l->setPalette(pal);
    }
    row->addWidget(_name, 1);
    row->addSpacing(8);
    row->addWidget(_amount);
    _card->setOnTap([this] { openBill(); });

    // From here on the widgets are all in place. That matters because both loads start at once,
    // and a bill read that finishes calls rebuildChrome().
    initState();
    loadBillForIndex(_curIndex);
    loadImage();
    rebuildChrome();
    QPointer self = this;
    // Waits for the next turn of the event loop, so the announcement comes after the constructor
    // has returned.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->announceIndex();
    });
}

BillImagePreviewPage::~BillImagePreviewPage()
{
    dispose();
}

EventMap BillImagePreviewPage::initEventBus()
{
    QPointer self = this;
    const auto changed = [self](const QVariant &) {
        if (!self)
            return;
        // The event's payload is not read, so the bill on screen is dropped and looked up again
        // whichever bill was changed.
        self->invalidateCurrentBill();
        if (self->_onChanged)
            self->_onChanged();
    };
    return { { QStringLiteral("bill.edit"), changed }, { QStringLiteral("bill.add"), changed },
        { QStringLiteral("bill.delete"), [self](const QVariant &v) {
             if (!self)
                 return;
             // A delete event that carries no bill changes nothing here, as there is no id to
             // remove.
             if (const auto bill = previewBillOf(v))
                 self->onBillDeleted(*bill);
         } } };
}

void BillImagePreviewPage::onBillDeleted(const Bill &bill)
{
    // _onChanged runs the caller's code, which might lead to this page being destroyed, so that is
    // checked before any member is used again.
    QPointer self = this;
    if (_onChanged)
        _onChanged();
    if (!self)
        return;
    // A bill can have several images, and all of them leave the list together.
    _items.removeIf([&](const BillImageItem &i) { return i.billId == bill.id; });
    _bills.remove(bill.id);
    // Showing the last of 5 images when that one goes leaves 4, so the index moves from 4 to 3. An
    // index still in range stays as it is.
    if (!_items.isEmpty() && _curIndex >= _items.size())
        _curIndex = int(_items.size()) - 1;
    // With nothing left to show the page closes itself, and the loads below are skipped.
    if (_items.isEmpty()) {
        if (Navigator *nav = Navigator::of(this); nav && nav->top() && nav->top()->content() == this)
            nav->pop();
        return;
    }
    loadBillForIndex(_curIndex);
    loadImage();
    rebuildChrome();
}

// Gives nullopt both for a bill not read yet and for one that was not found;
// isCurrentBillLoading() tells the two apart.
std::optional<Bill> BillImagePreviewPage::currentBill() const
{
    if (_items.isEmpty())
        return std::nullopt;
    return _bills.value(_items[_curIndex].billId, std::nullopt);
}

bool BillImagePreviewPage::isCurrentBillLoading() const
{
    // A missing key means the read has not finished. A key with no bill in it means that it has.
    return !_items.isEmpty() && !_bills.contains(_items[_curIndex].billId);
}

void BillImagePreviewPage::loadBillForIndex(int index)
{
    // Callers may pass the neighbours of the first or last image without checking, and a bill
    // already in _bills is not read twice.
    if (index < 0 || index >= _items.size() || _bills.contains(_items[index].billId))
        return;
    fireAndForget(readBill(_items[index].billId), "bill image preview bill");
}

QCoro::Task<> BillImagePreviewPage::readBill(qint64 billId)
{
    QPointer self = this;
    // A failed read (logged) shows as a bill that is not there.
    const Result<std::optional<Bill>> bill = co_await LocalRecords::bill(billId, true, false);
    if (!self)
        co_return;
    // The entry is made even when there is no bill, because it is the key that ends the loading
    // state. It is stored under its own id, so it stays correct if the user has paged on
    // meanwhile.
    _bills.insert(billId, bill ? bill.value() : std::nullopt);
    rebuildChrome();
}

void BillImagePreviewPage::invalidateCurrentBill()
{
    if (_items.isEmpty())
        return;
    // Until the new read finishes the bill counts as loading, so the card keeps its text but
    // cannot be tapped.
    _bills.remove(_items[_curIndex].billId);
    loadBillForIndex(_curIndex);
    rebuildChrome();
}

void BillImagePreviewPage::onPageChanged(int index)
{
    // Arrow keys and swipes pass the index on unchecked, so going past either end stops here.
    if (index < 0 || index >= _items.size() || index == _curIndex)
        return;
    _curIndex = index;
    _zoom = 1;
    // The bills on both sides are read ahead, so their cards are ready when the user pages. The
    // picture is loaded for the current image alone.
    loadBillForIndex(index);
    loadBillForIndex(index - 1);
    loadBillForIndex(index + 1);
    loadImage();
    rebuildChrome();
    announceIndex();
}

void BillImagePreviewPage::announceIndex()
{
    // Positions are announced from 1: index 2 of 5 images is passed as 3 and 5.
    if (!_items.isEmpty())
        A11ySemantics::announce(A11ySemantics::billImageIndexLabel(_curIndex + 1, int(_items.size())), this);
}

void BillImagePreviewPage::toggleBarsVisible()
{
    _barsShown = !_barsShown;
    rebuildChrome();
}

void BillImagePreviewPage::loadImage()
{
    // Clears the old picture at once, so it is not seen with the next bill's card.
    _image = QImage();
    _imageFailed = false;
    // If the user pages from one image to the next before the first has arrived, the first load
    // holds 1 and the member is already 2, so its result is dropped. The number goes up before the
    // check below, so a refused url cancels an earlier load as well.
    const quint64 request = ++_imageRequest;
    const QString url = _items.isEmpty() ? QString() : _items[_curIndex].largeUrl.value_or(QString());
    if (bill_image_source::classify(url) == bill_image_source::Kind::Refused) {
        // Empty, or a local path outside the app's image cache.
        _imageLoading = false;
        _imageFailed = true;
        update();
        return;
    }
    _imageLoading = true;
    update();
    fireAndForget(loadImageTask(url, request), "bill image preview picture");
}

// The url is taken by value because the coroutine goes on after loadImage() has returned.
QCoro::Task<> BillImagePreviewPage::loadImageTask(QString url, quint64 request)
{
    QPointer self = this;
    QImage image;
    if (bill_image_source::classify(url) == bill_image_source::Kind::Network) {
        const std::optional<QByteArray> bytes = co_await NetworkImageCache::instance().fetch(url);
        // Checked once here to spare decoding a picture nobody will see, and again below because
        // decoding is a wait of its own.
        if (!self || request != _imageRequest)
            co_return;
        // Missing or empty bytes leave the image null, which the last lines report as a failure.
        if (bytes && !bytes->isEmpty())
            image = co_await decodeImageBytes(*bytes, 0);
    } else {
        image = co_await decodeImageFile(url, 0);
    }
    if (!self || request != _imageRequest)
        co_return;
    _image = image;
    _imageLoading = false;
    _imageFailed = image.isNull();
    update();
}

QString BillImagePreviewPage::cardText() const
{
    if (_items.isEmpty())
        return QString();
    const BillImageItem &item = _items[_curIndex];
    // The note that the bill is gone needs a finished read; while the read is running, the name
    // held by the item is shown.
    if (!isCurrentBillLoading() && !currentBill())
        return S::bill_image_gallery_bill_deleted();
    QString name = item.categoryName.value_or(QString());
    // The bill's own category is the second choice. If neither has a name, the text is empty.
    if (name.isEmpty())
        if (const auto bill = currentBill(); bill && bill->category && bill->category->name)
            name = *bill->category->name;
    return name;
}

bool BillImagePreviewPage::cardTappable() const
{
    return !isCurrentBillLoading() && currentBill().has_value();
}

void BillImagePreviewPage::rebuildChrome()
{
    // The casts hold because the constructor creates both buttons as PreviewBarButton.
    auto *share = static_cast<PreviewBarButton *>(_share);
    auto *save = static_cast<PreviewBarButton *>(_save);
    share->busy = _sharing;
    save->busy = _saving;
    _share->setEnabled(!_sharing);
    _save->setEnabled(!_saving);
    _top->setVisible(_barsShown);
    _card->setVisible(_barsShown && !_items.isEmpty());
    if (!_items.isEmpty()) {
        const BillImageItem &item = _items[_curIndex];
        const auto bill = currentBill();
        // Only a finished read without a bill counts as gone. The icon and amount are then hidden
        // and the remaining text is centred.
        const bool gone = !isCurrentBillLoading() && !bill;
        _name->setText(cardText());
        _amount->setVisible(!gone);
        _icon->setVisible(!gone);
        _amount->setText(
            formatMoney(item.money, item.billType, CurrencyHelper::getCurrencySign(item.currencySymbol))
            + QStringLiteral("  ›"));
        // The type comes from the bill once it has been read, and from the image item until then.
        QString icon = previewIconPath(bill ? bill->type : item.billType);
        // A fixed icon is a relative path and needs the resource address in front of it. The
        // category's icon is handed over as it stands.
        if (!icon.isEmpty())
            icon = ServerHostConfig::getResUrl(icon);
        else if (bill && bill->category && bill->category->icon)
            icon = *bill->category->icon;
        _icon->setUrl(icon);
        _name->setAlignment(gone ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        const QString label
            = A11ySemantics::billImageCellLabel(item.time, item.billType, cardText(), item.money);
        _card->setEnabled(cardTappable());
        _card->setAccessibleName(gone ? S::bill_image_gallery_bill_deleted() : label);
        _card->setAccessibleDescription(cardTappable() ? S::a11y_view_bills() : QString());
    }
    // Comes after the texts are set, because the card's height depends on its contents.
    place();
    update();
}

void BillImagePreviewPage::place()
{
    _top->setGeometry(0, 0, width(), 52);
    const int h = _card->sizeHint().height();
    // The card sits 12 pixels above the bottom edge: in a page 600 high, a card of 56 starts at
    // 532.
    _card->setGeometry(16, height() - 12 - h, width() - 32, h);
}

void BillImagePreviewPage::resizeEvent(QResizeEvent *)
{
    place();
}

void BillImagePreviewPage::openBill()
{
    // A copy of the bill, so the sheet does not depend on the entry in _bills, which an event may
    // remove.
    const auto bill = currentBill();
    if (!bill)
        return;
    openBillPreviewV2(this, *bill);
    // Changes made in the sheet come back as events; read the bill afresh.
    invalidateCurrentBill();
}

QString BillImagePreviewPage::getFileName()
{
    return bill_image_source::fileNameAt(nowSeconds());
}

void BillImagePreviewPage::saveImage()
{
    if (_saving)
        return;
    fireAndForget(saveTask(), "bill image preview save");
}

void BillImagePreviewPage::shareImage()
{
    // shareTask() sets the flag before its first wait, so a second tap already finds it raised.
    if (_sharing)
        return;
    fireAndForget(shareTask(), "bill image preview share");
}

QCoro::Task<> BillImagePreviewPage::saveTask()
{
    QPointer self = this;
    const bool granted = co_await DeviceUtils::requestSaveImagePermission();
    // The image is picked after the answer about permission, so the one saved is the one showing
    // at that moment.
    if (!self || !granted || _items.isEmpty())
        co_return;
    const QString url = _items[_curIndex].largeUrl.value_or(QString());
    if (url.isEmpty()) {
        toast(QStringLiteral("Image url is empty"));
        co_return;
    }
    // Set once the early exits are behind, so none of them leaves the button busy.
    _saving = true;
    rebuildChrome();
    bool done = false;
    std::optional<QByteArray> bytes;
    if (bill_image_source::classify(url) == bill_image_source::Kind::Network)
        bytes = co_await NetworkImageCache::instance().fetch(url);
    else if (bill_image_source::classify(url) == bill_image_source::Kind::CacheFile) {
        // A picture in the local cache is read straight from its file. If it cannot be opened,
        // bytes stays empty and the failure message follows.
        QFile f(url);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    }
    if (!self)
        co_return;
    if (bytes && !bytes->isEmpty()) {
        auto save = ImageFileDialogs::saveBytes(this, *bytes, getFileName());
        done = co_await std::move(save);
        if (!self)
            co_return;
    }
    // A failed fetch, an unreadable file and a save that did not go through all end in the same
    // message.
    toast(done ? S::save_image_success() : S::save_image_failed());
    // The flag is lowered before rebuildChrome(), which reads it to bring the button back.
    _saving = false;
    rebuildChrome();
}

QCoro::Task<> BillImagePreviewPage::shareTask()
{
    QPointer self = this;
    if (_items.isEmpty())
        co_return;
    const QString url = _items[_curIndex].largeUrl.value_or(QString());
    if (url.isEmpty()) {
        toast(QStringLiteral("Image url is empty"));
        co_return;
    }
    _sharing = true;
    rebuildChrome();
    std::optional<QByteArray> bytes;
    if (bill_image_source::classify(url) == bill_image_source::Kind::Network)
        bytes = co_await NetworkImageCache::instance().fetch(url);
    if (!self)
        co_return;
    if (bytes && !bytes->isEmpty()) {
        const bool shared
            = co_await ImageFileDialogs::shareFile(*bytes, QStringLiteral("image/jpeg"), getFileName());
        // A share that did not go through is noted in the log, with no message on screen. The log
        // line uses no member, so it may come before the check on self.
        if (!shared)
            qWarning().noquote() << "分享图片失败";
        if (!self)
            co_return;
    }
    _sharing = false;
    rebuildChrome();
}

void BillImagePreviewPage::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Left:
        onPageChanged(_curIndex - 1);
        break;
    case Qt::Key_Right:
        onPageChanged(_curIndex + 1);
        break;
    case Qt::Key_Plus:
    // On many keyboards plus shares a key with the equals sign, so zooming in works without Shift.
    case Qt::Key_Equal:
        // Each press multiplies the zoom by 1.25, up to 4. From 1, six presses give about 3.8 and
        // the seventh stops at 4.
        _zoom = std::min(4.0, _zoom * 1.25);
        update();
        break;
    case Qt::Key_Minus:
        // The lower limit of 1 is the size at which the whole picture fits the page.
        _zoom = std::max(1.0, _zoom / 1.25);
        update();
        break;
    default:
        QWidget::keyPressEvent(e);
    }
}

void BillImagePreviewPage::mousePressEvent(QMouseEvent *e)
{
    _pressAt = e->position().toPoint();
}

void BillImagePreviewPage::mouseReleaseEvent(QMouseEvent *e)
{
    // The movement from press to release decides the gesture. (-80, 20) is a swipe to the left and
    // shows the next image, (3, -2) has length 5 and counts as a tap on the page, and (30, 0) is
    // neither and does nothing.
    const QPoint d = e->position().toPoint() - _pressAt;
    if (std::abs(d.x()) > 60 && std::abs(d.x()) > std::abs(d.y()))
        onPageChanged(_curIndex + (d.x() < 0 ? 1 : -1)); // a swipe pages
    else if (d.manhattanLength() < 8)
        toggleBarsVisible();
}

void BillImagePreviewPage::wheelEvent(QWheelEvent *e)
{
    // 0.8 is 1 / 1.25, so one step up and one step down cancel out within the limits.
    const double step = e->angleDelta().y() > 0 ? 1.25 : 0.8;
    _zoom = std::clamp(_zoom * step, 1.0, 4.0);
    update();
}

void BillImagePreviewPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::ImageViewerBgV2));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = rect();
    if (!_image.isNull()) {
        // The picture is fitted to the page first and then zoomed. One of 800 x 400 on a page of
        // 400 x 600 fits at 400 x 200, and at zoom 2 it is drawn at 800 x 400 around the centre,
        // with the sides cut off.
        QSizeF s = QSizeF(_image.size()).scaled(QSizeF(area.size()), Qt::KeepAspectRatio) * _zoom;
        const QRectF target(
            area.center().x() - s.width() / 2, area.center().y() - s.height() / 2, s.width(), s.height());
        p.drawImage(target, _image);
        // A picture takes precedence over the loading arc, and the arc over the failure text.
        return;
    }
    QColor c = currentTheme().color(ColorRole::ImageOverlayFgV2);
    if (_imageLoading) {
        c.setAlphaF(0.54);
        p.setPen(QPen(c, 3));
        p.drawArc(QRectF(area.center().x() - 16, area.center().y() - 16, 32, 32), 90 * 16, 270 * 16);
        return;
    }
    if (_imageFailed) {
        c.setAlphaF(0.7);
        p.setPen(c);
        p.setFont(currentTheme().font(TextRole::BodyMedium));
        p.drawText(area, Qt::AlignCenter, S::bill_image_gallery_load_failed());
    }
}

/*
 * Builds the icon picker sheet: a preview with a colour row on one card, a search field with the
 * icon library on another, and cancel and confirm buttons in the header. The chosen icon and
 * colour are kept in _icon and _color, and each choice changes one of them and redraws the preview
 * from both. Nothing reaches the owner until confirm hands over the pair. Typing goes through a
 * pause timer before it becomes a search.
 */
#include "ui/widget/iconpicker/icon_picker_widget.h"

#include "core/async/fire_and_forget.h"
#include "generated/l10n/s.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/bill_list_sheets/colors.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/iconpicker/color_picker_widget.h"
#include "ui/widget/iconpicker/icon_list_page.h"
#include "ui/widget/iconpicker/icon_widget.h"

#include <QCoro/QCoroTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A rounded card of the sheet's list colour; contents are clipped by the
// card's own margins.
class PickerCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(SheetV2Colors::sheetListV2Bg(currentTheme()));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// A thin divider line. The vertical form is fixed at 1 by 32, while the horizontal one fixes only
// its height and takes the width its layout gives.
class HairLine : public QWidget {
public:
    HairLine(bool vertical, QWidget *parent = nullptr)
        : QWidget(parent)
    {
        if (vertical)
            setFixedSize(1, 32);
        else
            setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), strongDividerColorV2(currentTheme()));
    }
};

class SearchIcon : public QWidget {
public:
    SearchIcon() { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The image is requested in device pixels and drawn into the logical rectangle, which
        // keeps it sharp: at a ratio of 1.5 the 24-pixel icon is fetched at 36. A null image
        // leaves the area blank.
        const QImage img = IconPixmapCache::instance().icon(QStringLiteral("assets/nav/search.svg"),
            size() * devicePixelRatioF(), currentTheme().color(ColorRole::Hint));
        if (!img.isNull())
            p.drawImage(QRectF(rect()), img);
    }
};

} // namespace

IconPickerWidget::IconPickerWidget(
    std::optional<QString> icon, std::optional<QColor> color, OnConfirm onConfirm, QWidget *parent)
    : QWidget(parent)
    , _icon(std::move(icon))
    , _color(color)
    , _onConfirm(std::move(onConfirm))
{
    setObjectName(QStringLiteral("icon_picker_sheet"));

    // Colour card: the preview, a hairline, the colour row.
    auto *colorCard = new PickerCard();
    colorCard->setFixedHeight(56);
    auto *colorRow = new QHBoxLayout(colorCard);
    colorRow->setContentsMargins(0, 0, 0, 0);
    colorRow->setSpacing(0);
    auto *slot = new QWidget();
    // As wide as the card is high, so the preview is centred in a square of 56.
    slot->setFixedWidth(56);
    auto *slotLayout = new QHBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    _preview = new IconWidget(_icon, _color, false, 10);
    _preview->setObjectName(QStringLiteral("icon_picker_preview"));
    slotLayout->addWidget(_preview, 0, Qt::AlignCenter);
    colorRow->addWidget(slot);
    colorRow->addSpacing(1);
    colorRow->addWidget(new HairLine(true), 0, Qt::AlignVCenter);
    colorRow->addSpacing(2);
    // The preview has to exist before this callback can run. The icon is passed along unchanged,
    // because setIcon() takes both values.
    _colors = new ColorPickerWidget(_color, [this](const QColor &c) {
        _color = c;
        _preview->setIcon(_icon, _color);
    });
    // The slot, the gaps and the line take 56 + 1 + 1 + 2 = 60 pixels; the colour row stretches
    // over the rest and scrolls.
    colorRow->addWidget(_colors, 1);

    // Icon list card: the search row, a hairline, the library.
    auto *listCard = new PickerCard();
    auto *listLayout = new QVBoxLayout(listCard);
    listLayout->setContentsMargins(0, 0, 0, 6);
    listLayout->setSpacing(0);
    auto *searchRow = new QWidget();
    searchRow->setFixedHeight(46);
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(16, 0, 16, 0);
    searchLayout->setSpacing(8);
    searchLayout->addWidget(new SearchIcon());
    _search = new QLineEdit();
    _search->setObjectName(QStringLiteral("icon_picker_search"));
    _search->setAccessibleName(S::common_search());
    _search->setPlaceholderText(S::common_search());
    _search->setFrame(false);
    _search->setFont(currentTheme().text(TextRole::BodyMedium).font());
    _search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    searchLayout->addWidget(_search, 1);
    listLayout->addWidget(searchRow);
    auto *divider = new HairLine(false);
    divider->setFixedHeight(1);
    listLayout->addWidget(divider);
    // The page receives the starting icon, and later choices come back here. The colour stays as
    // it was, so icon and colour can be picked in any order.
    _list = new IconListPage(_icon, [this](const QString &chosen) {
        _icon = chosen;
        _preview->setIcon(_icon, _color);
    });
    // The search row and divider have fixed heights, so the library takes all the height left
    // over.
    listLayout->addWidget(_list, 1);
    // One pause timer, restarted by every keystroke: the search runs once
    // the typing stops.
    _searchPause = new QTimer(this);
    // Without single-shot mode the timer would repeat the same search after every pause.
    _searchPause->setSingleShot(true);
    _searchPause->setInterval(kSearchPauseMs);
    connect(_searchPause, &QTimer::timeout, this, [this] {
        if (_list) {
            // The text is read when the timer fires, so the search uses the latest input, not that
            // of the keystroke that started the timer. Clearing the field also leads here, with an
            // empty keyword.
            const QString keyword = _search->text().trimmed();
            fireAndForget(_list->search(keyword), "IconPickerWidget.search");
        }
    });
    // Picks the start() overload without arguments, so the signal's text is dropped and the
    // interval set above applies. Starting a running timer begins its wait again.
    connect(_search, &QLineEdit::textChanged, _searchPause, qOverload<>(&QTimer::start));

    auto *body = new QWidget();
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(2, 0, 2, 0);
    bodyLayout->setSpacing(10);
    bodyLayout->addWidget(colorCard);
    // The colour card keeps its fixed height, and the stretch gives the list card the remaining
    // space.
    bodyLayout->addWidget(listCard, 1);

    DVBtnV2WhiteOptions cancelOptions;
    cancelOptions.isWidthBigger = true;
    cancelOptions.semanticsIdentifier = QStringLiteral("icon_picker_cancel");
    // Cancel closes the route without calling _onConfirm, so the owner keeps its earlier icon and
    // colour.
    auto *cancel = DVBtnV2::secondaryWhite(
        S::common_cancel(), [this] { closeRouteOf(this); }, cancelOptions);
    DVBtnV2WhiteOptions confirmOptions;
    confirmOptions.isWidthBigger = true;
    confirmOptions.isPrime = true;
    confirmOptions.semanticsIdentifier = QStringLiteral("icon_picker_confirm");
    auto *confirm = DVBtnV2::secondaryWhite(
        S::common_confirm(),
        [this] {
            // Either value can still be empty here, if none was passed in and none was chosen.
            // This handler closes nothing itself; it only reports the choice.
            if (_onConfirm)
                _onConfirm(_icon, _color);
        },
        confirmOptions);

    DVBottomSheetV2::Options o;
    o.title = S::icon_picker_title();
    // The order in this list is cancel first, then confirm.
    o.headerActions = { cancel, confirm };
    o.child = body;
    o.headerColor = SheetV2Colors::sheetHeaderV2Bg(currentTheme());
    o.listColor = QColor(Qt::transparent);
    o.heightFactor = 0.9;
    o.fixedHeight = true;
    auto *frame = new DVBottomSheetV2(std::move(o));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
}

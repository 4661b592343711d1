/*
 * Builds bottom sheets for the cycle pages and turns what the user does there into a coroutine
 * result. showCycleSortSheet turns fields into rows and passes them to showCycleOptions, which
 * builds the sheet, waits for its route to close and reads the row index out of the route's
 * result. showConfirmSheet follows the same path but gives nothing back, since its work happens in
 * the callback. In both sheets the buttons or rows exist before the frame they close, so they
 * share a holder that is filled once the frame is made. CycleChip is a separate checkable pill
 * that paints itself.
 */
#include "ui/cycle/cycle_option_sheet.h"

#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace cycle_option_sheet_detail {
constexpr int kRowHeight = 56;
constexpr int kIconSize = 32;
constexpr int kSidePadding = 20;

// Paints one option by hand, from left to right: highlight, optional icon, trailing text, then the
// main text in whatever width is left. It keeps its own copy of the option, so the list it came
// from need not outlive it.
class OptionRow : public DVTappable {
public:
    OptionRow(CycleOption option, QWidget *parent)
        : DVTappable(parent)
        , _o(std::move(option))
    {
        setMinimumHeight(kRowHeight);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override { return { 280, kRowHeight }; }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        // Focus gets the same highlight as a press, so a keyboard user can see which row is
        // current.
        if (isDown() || hasFocus())
            p.fillRect(rect(), theme.color(ColorRole::SelectedItemSoftBgV2));
        int x = kSidePadding;
        if (!_o.icon.isEmpty()) {
            // The icon is requested in device pixels and drawn into a box in logical pixels, which
            // keeps it sharp on dense screens: at a ratio of 2 a 64 × 64 image fills the 32 × 32
            // box.
            const qreal dpr = devicePixelRatioF();
            const QImage img = IconPixmapCache::instance().icon(
                _o.icon, QSize(int(kIconSize * dpr), int(kIconSize * dpr)));
            const QRect box(x, (height() - kIconSize) / 2, kIconSize, kIconSize);
            // A null image draws nothing, yet x still moves on below, so the text starts at 20 +
            // 32 + 12 = 64 with or without the picture and does not jump once it can be drawn.
            if (!img.isNull())
                p.drawImage(box, img);
            x += kIconSize + 12;
        }
        const bool accent = _o.marked;
        p.setFont(theme.text(TextRole::BodyLarge).font());
        // This one pen serves both texts, so the trailing text of a marked row takes the accent
        // colour too.
        p.setPen(theme.color(accent ? ColorRole::Secondary : ColorRole::PrimaryTextV2));
        QRect text = rect().adjusted(x, 0, -kSidePadding, 0);
        // The trailing text goes first because its width decides where the main text must stop.
        // With a 10 pixel arrow the right edge moves in by 18, and the main text is elided to that
        // narrower rectangle instead of running under the arrow.
        if (!_o.trailing.isEmpty()) {
            p.drawText(text, Qt::AlignVCenter | Qt::AlignRight, _o.trailing);
            text.setRight(text.right() - p.fontMetrics().horizontalAdvance(_o.trailing) - 8);
        }
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
            p.fontMetrics().elidedText(_o.text, Qt::ElideRight, text.width()));
        DVTappable::paintEvent(e);
    }

private:
    CycleOption _o;
};
} // namespace cycle_option_sheet_detail

// Works on top of showCycleOptions, which knows only row positions, and maps the position back to
// a field at the end. With fields 4 and 7, a tap on the second row comes back as 1 and is returned
// as 7.
QCoro::Task<std::optional<int>> showCycleSortSheet(QWidget *context, QList<int> fields, QStringList texts,
    int currentField, bool ascending, QString routeName)
{
    QList<CycleOption> rows;
    for (int i = 0; i < fields.size(); ++i) {
        CycleOption o;
        // value() gives an empty text when there are fewer texts than fields, where at() would
        // require a valid index.
        o.text = texts.value(i);
        o.marked = currentField == fields.at(i);
        if (o.marked)
            o.trailing = ascending ? QStringLiteral("↑") : QStringLiteral("↓");
        rows << o;
    }
    CycleOptionSheetOptions options;
    options.title = S::common_sort();
    options.headerTitle = S::installment_sort_title();
    options.headerSubtitle = S::installment_sort_subtitle();
    options.routeName = std::move(routeName);
    const std::optional<int> picked = co_await showCycleOptions(context, std::move(rows), std::move(options));
    // The index is checked against fields before at() is called, because at() must not be given
    // one out of range.
    if (!picked || *picked < 0 || *picked >= fields.size())
        co_return std::nullopt;
    co_return fields.at(*picked);
}

QCoro::Task<std::optional<int>> showCycleOptions(
    QWidget *context, QList<CycleOption> rows, CycleOptionSheetOptions options)
{
    namespace d = cycle_option_sheet_detail;
    // The builder owns copies of the rows and options, so it does not depend on this function's
    // locals when the sheet calls it. The options themselves stay usable for the route name below.
    std::function<QWidget *()> build = [rows, options]() -> QWidget * {
        auto *body = new QWidget();
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 12);
        column->setSpacing(0);
        if (!options.headerTitle.isEmpty()) {
            auto *header = new QWidget(body);
            auto *h = new QVBoxLayout(header);
            h->setContentsMargins(d::kSidePadding, 8, d::kSidePadding, 8);
            h->setSpacing(2);
            auto *title = new QLabel(options.headerTitle, header);
            title->setFont(currentTheme().text(TextRole::BodyLarge).font());
            auto *sub = new QLabel(options.headerSubtitle, header);
            sub->setFont(currentTheme().text(TextRole::BodySmall).font());
            sub->setForegroundRole(QPalette::PlaceholderText);
            sub->setWordWrap(true);
            h->addWidget(title);
            h->addWidget(sub);
            column->addWidget(header);
        }
        // The rows' tap handlers need the frame, but the frame can only be made after its child.
        // They therefore share this holder, which is empty until the frame is assigned to it and
        // turns null again if the frame is destroyed.
        auto held = std::make_shared<QPointer<QWidget>>();
        QList<d::OptionRow *> made;
        for (int i = 0; i < rows.size(); ++i) {
            auto *row = new d::OptionRow(rows.at(i), body);
            row->setSemantics(options.routeName + QLatin1Char('_') + QString::number(i), rows.at(i).text);
            // The index given to closeRouteOf becomes the route's result, which is the value
            // awaited at the end of this function.
            row->setOnTap([held, i] {
                if (*held)
                    closeRouteOf(*held, i);
            });
            column->addWidget(row);
            made << row;
        }
        DVBottomSheetV2::Options sheet;
        sheet.title = options.title;
        sheet.child = body;
        auto *frame = new DVBottomSheetV2(sheet);
        frame->setObjectName(options.routeName);
        *held = frame;
        // The keyboard starts on the first row.
        if (!made.isEmpty())
            frame->setFocusProxy(made.first());
        return frame;
    };
    SheetV2Options o;
    o.routeName = options.routeName;
    auto shown = showSheetV2(context, std::move(build), std::move(o));
    const QVariant picked = co_await std::move(shown);
    // A route that closed without a row being tapped has no integer to give. Without this test
    // toInt() would return 0, which would look like a tap on the first row.
    if (!picked.isValid() || !picked.canConvert<int>())
        co_return std::nullopt;
    co_return picked.toInt();
}

QCoro::Task<> showConfirmSheet(QWidget *context, QString title, std::function<QWidget *()> body,
    std::function<void(QWidget *sheet)> onConfirm, QString routeName)
{
    // Captures by value, so the title, callbacks and route name live as long as the builder. The
    // body callback runs when the sheet is built, not when this function is called.
    std::function<QWidget *()> build = [=]() -> QWidget * {
        auto held = std::make_shared<QPointer<QWidget>>();
        DVBtnV2::WhiteOptions cancelOptions;
        cancelOptions.isWidthBigger = true;
        cancelOptions.semanticsIdentifier = routeName + QStringLiteral("_cancel");
        DVBtnV2::WhiteOptions confirmOptions;
        confirmOptions.isPrime = true;
        confirmOptions.isWidthBigger = true;
        confirmOptions.semanticsIdentifier = routeName + QStringLiteral("_confirm");
        auto *cancel = DVBtnV2::secondaryWhite(
            S::common_cancel(),
            [held] {
                if (*held)
                    closeRouteOf(*held);
            },
            cancelOptions);
        auto *confirm = DVBtnV2::secondaryWhite(
            S::common_confirm(),
            [held, onConfirm] {
                if (*held && onConfirm)
                    onConfirm(*held);
            },
            confirmOptions);
        DVBottomSheetV2::Options sheet;
        sheet.title = title;
        sheet.headerActions = { cancel, confirm };
        sheet.child = body();
        auto *frame = new DVBottomSheetV2(sheet);
        frame->setObjectName(routeName);
        *held = frame;
        return frame;
    };
    SheetV2Options o;
    o.routeName = routeName;
    o.isOverHalf = true;
    auto shown = showSheetV2(context, std::move(build), std::move(o));
    co_await std::move(shown);
}

CycleChip::CycleChip(QString text, QWidget *parent)
    : DVTappable(parent)
    , _text(std::move(text))
{
    setAccessibleName(_text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

// Keeps _selected, which paintEvent reads, in step with the checked state of the button. Change
// the selection through here, as setChecked() alone would leave the painted colours behind.
void CycleChip::setSelected(bool selected)
{
    _selected = selected;
    setChecked(selected);
    update();
}

QSize CycleChip::sizeHint() const
{
    // Measures with the font that paintEvent uses, so the two must change together. The 24 extra
    // pixels leave 12 on either side: a text 60 wide asks for 84 × 34.
    const QFontMetrics fm(currentTheme().font(TextRole::BodyMedium));
    return { fm.horizontalAdvance(_text) + 24, 34 };
}

void CycleChip::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    p.setPen(Qt::NoPen);
    p.setBrush(theme.color(_selected ? ColorRole::Secondary : ColorRole::SubtleBgV2));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    p.setFont(theme.font(TextRole::BodyMedium));
    p.setPen(theme.color(_selected ? ColorRole::OnSecondary : ColorRole::PrimaryTextV2));
    p.drawText(rect(), Qt::AlignCenter, _text);
    DVTappable::paintEvent(e);
}

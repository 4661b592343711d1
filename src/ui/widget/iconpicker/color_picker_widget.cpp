/*
 * Shows a scrolling row of colour dots, led by a rainbow item that opens a free colour dialog in a
 * sheet. Presets and dialog colours both end in choose(), which stores the colour, updates the
 * dots and then tells the owner. The dots hold a copy of the current colour, so each change has to
 * pass through refreshItems() to show.
 */
#include "ui/widget/iconpicker/color_picker_widget.h"

#include "core/async/fire_and_forget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/bill_list_sheets/colors.h"
#include "ui/v2/components/bottom_sheet_v2.h"

#include <QColorDialog>
#include <QConicalGradient>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

const QList<QColor> &colorPickerPresets()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<QColor> presets = [] {
        QList<QColor> out;
        for (QRgb c : { 0xFF00A497u, 0xFF23771Eu, 0xFF2E98FFu, 0xFF326BEBu, 0xFF6D24DAu, 0xFFFF8000u,
                 0xFFF0A8D0u, 0xFFDC0083u, 0xFFDB2323u, 0xFF088395u, 0xFF005C78u, 0xFF884A39u, 0xFF708090u,
                 0xFF824880u, 0xFF6E7955u, 0xFF494A41u, 0xFF940000u, 0xFFBA9E13u, 0xFF290D8Du })
            out << QColor::fromRgba(c);
        return out;
    }();
    return presets;
}

bool isPresetColor(const std::optional<QColor> &color)
{
    if (!color)
        return false;
    for (const QColor &c : colorPickerPresets()) {
        // Compares packed 8-bit values because QColor's own equality also looks at the colour
        // model, and the same colour in HSV form would not match. Alpha counts: a half-transparent
        // preset is not a preset.
        if (c.rgba() == color->rgba())
            return true;
    }
    return false;
}

void paintRainbowDisc(QPainter &p, const QRectF &box)
{
    QConicalGradient g(box.center(), 0);
    const QList<QRgb> stops { 0xFFFF0000, 0xFFFF7F00, 0xFFFFFF00, 0xFF00FF00, 0xFF00FFFF, 0xFF0000FF,
        0xFF8B00FF };
    // Seven stops lie 1/6 apart, so green, at index 3, falls at 0.5. Dividing by size - 1 puts the
    // last stop at exactly 1.
    for (int i = 0; i < stops.size(); ++i)
        g.setColorAt(double(i) / (stops.size() - 1), QColor::fromRgba(stops[i]));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(box);
}

ColorPickerItem::ColorPickerItem(std::optional<QColor> preset, QWidget *parent)
    : DVTappable(parent)
    , _preset(preset)
{
    setFixedSize(sizeHint());
}

void ColorPickerItem::setCurrent(std::optional<QColor> current)
{
    _current = current;
    setChecked(false);
    update();
}

double ColorPickerItem::dotSize() const
{
    return _preset && _current && _current->rgba() == _preset->rgba() ? 28 : 24;
}

bool ColorPickerItem::showsRing() const
{
    return !_preset && _current && !isPresetColor(_current);
}

void ColorPickerItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    if (!_preset) {
        const QRectF disc(c - QPointF(12, 12), QSizeF(24, 24));
        paintRainbowDisc(p, disc);
        if (showsRing()) {
            // The circles shrink from 24 to 18 to 13 pixels, leaving a rainbow ring 3 wide and a
            // gap of 2.5 around the chosen colour. They have no outline because paintRainbowDisc
            // left the painter without a pen.
            p.setBrush(SheetV2Colors::sheetListV2Bg(currentTheme()));
            p.drawEllipse(disc.adjusted(3, 3, -3, -3));
            p.setBrush(*_current);
            p.drawEllipse(disc.adjusted(5.5, 5.5, -5.5, -5.5));
        }
        return;
    }
    // The diameter doubles as the selection flag: dotSize() gives 28 for the current preset and 24
    // otherwise. If the normal size changes, this limit must follow.
    const bool current = dotSize() > 24;
    p.setPen(Qt::NoPen);
    if (current) {
        QColor halo = *_preset;
        halo.setAlphaF(0.15);
        p.setBrush(halo);
        p.drawEllipse(QRectF(rect()));
    }
    const double d = dotSize();
    p.setBrush(*_preset);
    p.drawEllipse(QRectF(c - QPointF(d / 2, d / 2), QSizeF(d, d)));
}

namespace {

// The parameters are taken by value so that they live in the coroutine's frame while the sheet is
// open.
QCoro::Task<> openSheet(QWidget *context, std::function<QWidget *()> builder)
{
    SheetV2Options o;
    o.isOverHalf = true;
    o.routeName = QStringLiteral("custom_color_picker");
    co_await showSheetV2(context, std::move(builder), std::move(o));
}

} // namespace

ColorPickerWidget::ColorPickerWidget(std::optional<QColor> color, OnChanged onChanged, QWidget *parent)
    : QWidget(parent)
    , _current(color)
    , _onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("color_picker_row"));
    setFixedHeight(56);
    auto *strip = new QWidget();
    auto *row = new QHBoxLayout(strip);
    // Items of 40 plus 8 above and below fill the fixed height of 56. The strip is 20 * 40 + 19 *
    // 4 + 12 = 888 wide, and a narrower row scrolls.
    row->setContentsMargins(0, 8, 12, 8);
    row->setSpacing(4);
    auto *custom = new ColorPickerItem(std::nullopt);
    custom->setSemantics(QStringLiteral("color_picker_custom"));
    custom->setOnTap([this] { openCustomPicker(); });
    // The rainbow item sits at index 0 of _items, so preset i is at index i + 1, the number its
    // identifier also carries.
    _items << custom;
    row->addWidget(custom);
    for (int i = 0; i < colorPickerPresets().size(); ++i) {
        const QColor preset = colorPickerPresets()[i];
        auto *item = new ColorPickerItem(preset);
        item->setSemantics(QStringLiteral("color_picker_preset_%1").arg(i + 1), preset.name(QColor::HexArgb));
        item->setOnTap([this, preset] { choose(preset); });
        _items << item;
        row->addWidget(item);
    }
    auto *scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    // The strip must have its layout and items by now: the scroll area does not resize it, so it
    // takes its size from the hint at this point.
    scroll->setWidget(strip);
    scroll->setWidgetResizable(false);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    refreshItems();
}

void ColorPickerWidget::refreshItems()
{
    for (ColorPickerItem *item : _items)
        item->setCurrent(_current);
}

void ColorPickerWidget::choose(const QColor &color)
{
    _current = color;
    // The dots are updated before the callback runs, so an owner that reads current() from it sees
    // the new colour.
    refreshItems();
    if (_onChanged)
        _onChanged(color);
}

void ColorPickerWidget::pickCustom(const QColor &color)
{
    _remembered = color;
    choose(color);
}

void ColorPickerWidget::openCustomPicker()
{
    const QColor start = _current.value_or(_remembered);
    // The panel belongs to the sheet and may outlive this row, so its signal handler checks the
    // guarded pointer first.
    QPointer self = this;
    std::function<QWidget *()> builder = [self, start] {
        auto *panel = new QColorDialog(start);
        panel->setObjectName(QStringLiteral("custom_color_panel"));
        // A dialog is a window by default; these flags let it sit inside the sheet. The non-native
        // option is needed too, since a system dialog cannot be embedded. Without buttons there is
        // no accept step, and each valid colour change applies at once.
        panel->setWindowFlags(Qt::Widget);
        panel->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
        QObject::connect(panel, &QColorDialog::currentColorChanged, panel, [self](const QColor &c) {
            if (self && c.isValid())
                self->pickCustom(c);
        });
        return panel;
    };
    fireAndForget(openSheet(this, std::move(builder)), "ColorPickerWidget.custom");
}

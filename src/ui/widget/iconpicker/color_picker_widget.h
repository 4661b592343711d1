#pragma once

#include "ui/base/dv_tappable.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;

// The 19 preset colours of the colour row, in display order.
const QList<QColor> &colorPickerPresets();
bool isPresetColor(const std::optional<QColor> &color);

// One item of the colour row: a preset dot, or the rainbow item that opens
// the free colour picker.
class ColorPickerItem : public DVTappable {
public:
    // None: the rainbow item.
    ColorPickerItem(std::optional<QColor> preset, QWidget *parent = nullptr);
    void setCurrent(std::optional<QColor> current);
    QSize sizeHint() const override { return { 40, 40 }; }
    // The dot's diameter: 28 for the current preset, 24 otherwise.
    double dotSize() const;
    // The rainbow item shows a ring around a colour no preset holds.
    bool showsRing() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::optional<QColor> _preset;
    std::optional<QColor> _current;
};

// The rainbow disc, the ring around a custom colour and the preset dots.
void paintRainbowDisc(QPainter &p, const QRectF &box);

// A horizontal row of the custom-colour item and the 19 presets.
class ColorPickerWidget : public QWidget {
public:
    using OnChanged = std::function<void(const QColor &)>;
    ColorPickerWidget(std::optional<QColor> color, OnChanged onChanged, QWidget *parent = nullptr);

    std::optional<QColor> current() const { return _current; }
    QList<ColorPickerItem *> items() const { return _items; }
    // The colour the free picker starts from when none is chosen.
    QColor rememberedColor() const { return _remembered; }
    // A colour reported by the free picker.
    void pickCustom(const QColor &color);

private:
    void choose(const QColor &color);
    void openCustomPicker();
    void refreshItems();

    std::optional<QColor> _current;
    OnChanged _onChanged;
    QColor _remembered { 0xFF4CAF50 };
    QList<ColorPickerItem *> _items;
};

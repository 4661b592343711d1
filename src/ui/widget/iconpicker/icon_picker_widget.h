#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ColorPickerWidget;
class IconListPage;
class IconWidget;
class QLineEdit;
class QTimer;

// The sheet where a saving plan's icon and colour are chosen: a preview
// with the colour row above the searchable icon library. Confirm reports the
// choice; the caller closes the sheet.
class IconPickerWidget : public QWidget {
public:
    using OnConfirm = std::function<void(std::optional<QString> icon, std::optional<QColor> color)>;
    static constexpr int kSearchPauseMs = 200;

    IconPickerWidget(std::optional<QString> icon, std::optional<QColor> color, OnConfirm onConfirm,
        QWidget *parent = nullptr);

    std::optional<QString> currentIcon() const { return _icon; }
    std::optional<QColor> currentColor() const { return _color; }
    QLineEdit *searchField() const { return _search; }
    IconListPage *listPage() const { return _list; }
    ColorPickerWidget *colorRow() const { return _colors; }
    IconWidget *preview() const { return _preview; }

private:
    std::optional<QString> _icon;
    std::optional<QColor> _color;
    OnConfirm _onConfirm;
    QTimer *_searchPause = nullptr;
    QLineEdit *_search = nullptr;
    QPointer<IconListPage> _list;
    ColorPickerWidget *_colors = nullptr;
    IconWidget *_preview = nullptr;
};

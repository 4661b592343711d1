#pragma once

#include "bean/tag.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class ColorPickerItem;
class QLineEdit;

// The tag colours offered, in grid order; the ninth is the default.
const QList<QColor> &tagPalette();
QColor defaultTagColor(); // 0xFF2E98FF

// The add and edit form of a tag: the name (at most 12 characters), a grid
// of the custom colour and the 19 palette colours, and "Save", enabled
// while the trimmed name is not empty. `onSave` gets the trimmed name and
// the colour; the caller closes the sheet.
class EditTagDialog : public QWidget {
    Q_OBJECT
public:
    using OnSave = std::function<void(const QString &name, const QColor &color)>;
    EditTagDialog(
        std::optional<Tag> tag, OnSave onSave, std::optional<QColor> initialColor, QWidget *parent = nullptr);

    QColor selectedColor() const { return _color; }
    void setSelectedColor(const QColor &color);
    bool namePresent() const { return _namePresent; }
    QLineEdit *nameField() const { return _name; }
    QWidget *saveButton() const { return _save; }
    QList<ColorPickerItem *> cells() const { return _cells; }
    void _onConfirm();

private:
    void openCustomPicker();
    void refresh();

    QColor _color;
    OnSave _onSave;
    bool _namePresent = false;
    QLineEdit *_name = nullptr;
    QWidget *_save = nullptr;
    QList<ColorPickerItem *> _cells;
};

// Opens the form in a sheet titled "Add tag" or "Edit tag".
QCoro::Task<> showEditTagSheetV2(QWidget *context, std::optional<Tag> tag, EditTagDialog::OnSave onSave,
    std::optional<QColor> initialColor = std::nullopt);

// Picks the group a tag moves to, among the stored groups but `leftOut`.
QCoro::Task<std::optional<TagGroup>> chooseTagGroup(QWidget *context, QSet<QString> leftOut);

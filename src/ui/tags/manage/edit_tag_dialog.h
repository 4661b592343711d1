#pragma once

#include "common/records/tag.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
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
// while the trimmed name is not empty. `onSave` sends the trimmed name and
// the colour: the form's sheet closes when it answers true and stays open,
// with what was typed, when the save was refused.
class EditTagDialog : public QWidget {
    Q_OBJECT
public:
    using OnSave = std::function<QCoro::Task<bool>(QString name, QColor color)>;
    EditTagDialog(
        std::optional<Tag> tag, OnSave onSave, std::optional<QColor> initialColor, QWidget *parent = nullptr);

    QColor selectedColor() const { return _color; }
    void setSelectedColor(const QColor &color);
    bool namePresent() const { return _namePresent; }
    bool saving() const { return _saving; }
    QLineEdit *nameField() const { return _name; }
    QWidget *saveButton() const { return _save; }
    QList<ColorPickerItem *> cells() const { return _cells; }
    void _onConfirm();

private:
    static QCoro::Task<> confirm(QPointer<EditTagDialog> self, QString name, QColor color);
    void openCustomPicker();
    void refresh();

    QColor _color;
    OnSave _onSave;
    bool _namePresent = false;
    bool _saving = false;
    QLineEdit *_name = nullptr;
    QWidget *_save = nullptr;
    QList<ColorPickerItem *> _cells;
};

// Opens the form in a sheet titled "Add tag" or "Edit tag".
QCoro::Task<> showEditTagSheetV2(QWidget *context, std::optional<Tag> tag, EditTagDialog::OnSave onSave,
    std::optional<QColor> initialColor = std::nullopt);

// Picks the group a tag moves to, among the stored groups but `leftOut`.
QCoro::Task<std::optional<TagGroup>> chooseTagGroup(QWidget *context, QSet<QString> leftOut);

/*
 * Joins a value row and an image panel in a form: a tap on the row toggles the panel, and the
 * panel's changed signal brings its count text back to the row through refresh(). Both widgets sit
 * in the form's column, where clearRows() can delete them while this object, a child of the form,
 * lives on. That is why the panel is held by a QPointer and tested before use.
 */
#include "ui/asset/submit/asset_form_image_row.h"

#include "ui/widget/image/image_panel_widget.h"
#include "ui/widget/option_row_styles.h"

#include <QLabel>

namespace {
constexpr int kFormPanelHeight = 200;
} // namespace

AssetFormImageRow::AssetFormImageRow(AssetFormFrame *form, const QString &title, const QString &identifier,
    std::optional<QList<FileItemPtr>> images)
    : QObject(form)
{
    QPointer self = this;
    _row = makeAssetValueRow(title, QString(), identifier, [self, form] {
        if (!self)
            return;
        // The keyboard goes away first.
        if (QWidget *f = form->focusWidget())
            f->clearFocus();
        self->toggle();
    });
    form->addRow(_row.row);
    // Has to be read before images is moved into the options below.
    const bool open = images && !images->isEmpty();
    ImagePanelWidget::Options o;
    o.images = std::move(images);
    _panel = new ImagePanelWidget(std::move(o));
    _panel->setObjectName(identifier + QStringLiteral("_panel"));
    _panel->setFixedHeight(kFormPanelHeight);
    form->addRow(_panel);
    if (!open)
        _panel->hide();
    connect(_panel, &ImagePanelWidget::changed, this, [this] { refresh(); });
    refresh();
}

QList<FileItemPtr> AssetFormImageRow::uploadedItems(const QStringList &keys)
{
    QList<FileItemPtr> items;
    for (const QString &key : keys) {
        FileItem::Params p;
        p.fileKey = key;
        p.uploadSource = QStringLiteral("bill_image");
        FileItemPtr item = makeFileItem(std::move(p));
        item->status = FileItem::STATUS_UPLOADED;
        item->type = 1;
        items << item;
    }
    return items;
}

bool AssetFormImageRow::isOpen() const
{
    return _panel && !_panel->isHidden();
}

void AssetFormImageRow::toggle()
{
    if (!_panel)
        return;
    _panel->setVisible(_panel->isHidden());
    refresh();
}

// Once the panel is gone there are no keys, and isPrepared() then answers true, so a missing panel
// counts as nothing to wait for.
std::optional<QStringList> AssetFormImageRow::imageKeys() const
{
    return _panel ? _panel->getImageKeys() : std::nullopt;
}

bool AssetFormImageRow::isPrepared() const
{
    return !_panel || _panel->isImagePrepared();
}

void AssetFormImageRow::refresh()
{
    _row.set(ImagePanelWidget::imageIndicatorText(_panel), true);
}

#pragma once

#include "core/upload/file_item.h"
#include "ui/asset/submit/asset_form_kit.h"
#include "ui/widget/image/image_panel_widget.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

// The images row of the account and debt forms: a row with the panel's
// image count, and beneath it the bill-image panel, which a tap on the row
// opens or closes. The panel stays (hidden) while closed, so its images and
// uploads outlive a close.
class AssetFormImageRow : public QObject {
    Q_OBJECT
public:
    AssetFormImageRow(AssetFormFrame *form, const QString &title, const QString &identifier,
        std::optional<QList<FileItemPtr>> images = std::nullopt);

    // Items of stored image keys: uploaded, of type 1 and source "bill_image".
    static QList<FileItemPtr> uploadedItems(const QStringList &keys);

    ImagePanelWidget *panel() const { return _panel; }
    OptionItem *row() const { return _row.row; }
    bool isOpen() const;
    void toggle();
    // The uploaded keys, none when the panel holds no image.
    std::optional<QStringList> imageKeys() const;
    // No image is waiting, uploading or failed.
    bool isPrepared() const;

private:
    void refresh();

    AssetValueRow _row;
    QPointer<ImagePanelWidget> _panel;
};

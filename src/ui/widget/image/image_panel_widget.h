#pragma once

#include "core/upload/file_item.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class DVButtonV2;
class ImageItemWidget;
class QScrollArea;

// The attachment panel of the bill pages: up to six images in rows of
// three, each showing its upload state, an add cell that opens the file
// dialog, and answers for the owning page when it saves. The owner keeps a
// pointer to the panel and asks it (the panel's state is the panel).
class ImagePanelWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxImages = 6;
    static constexpr int kColumns = 3;
    static constexpr double kEmptyCellSize = 77;
    static constexpr double kRowGap = 12;

    struct Options {
        // The record's images, read once when the panel starts.
        std::optional<QList<FileItemPtr>> images;
        // Run by the panel's own "Save Bill" button once its images are checked.
        std::function<void()> onSave;
        bool showSaveButton = false;
    };

    enum class CellKind { image, add, empty };
    // The cells for a panel holding `count` images, cut into rows.
    static QList<QList<CellKind>> gridFor(int count);

    explicit ImagePanelWidget(Options options, QWidget *parent = nullptr);
    ~ImagePanelWidget() override;

    // Owners' questions before they save.
    std::optional<QStringList> getImageKeys() const;
    bool isImagePrepared() const;
    bool isImageUploading() const;
    int removeFailedImages();
    void clearImages();

    // The trailing part of an owner's "Images" row: a chevron, and unless
    // `opened` the count before it. A missing panel counts 0.
    static QWidget *buildImageIndicator(
        const ImagePanelWidget *panel, bool opened, QWidget *parent = nullptr);
    static QString imageIndicatorText(const ImagePanelWidget *panel);
    static double getImageCorner(const QWidget *context);
    static double getImageItemSize(const QWidget *) { return 68; }

    const QList<FileItemPtr> &images() const { return _images; }
    // The item views, at the images' indexes (none where a view has gone).
    QList<ImageItemWidget *> itemViews() const;
    QWidget *addCell() const { return _addCell; }
    // The "Up to 6 images" hint, shown from two images on.
    QWidget *hint() const { return _hint; }
    DVButtonV2 *saveButton() const { return _saveButton; }
    // Where the grid's column stands: 10 higher than centred when empty.
    QRect gridRect() const;

    // Removes an image from the panel; its upload goes on in the queue.
    void removeImage(const FileItemPtr &item);
    // Turns chosen files into queued items, as many as there is room for.
    void _processImage(QStringList files, std::optional<QStringList> uploadSources = std::nullopt);
    QCoro::Task<> _startChooseImage();

signals:
    // After every rebuild (adding, removing, clearing, a finished upload).
    void changed();

protected:
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    QCoro::Task<> _startChooseImageForPC();
    QWidget *_buildAddItem();
    QWidget *_buildAddItemIcon();
    void onUploadReport(const FileItemPtr &item);
    void openPreview(const FileItemPtr &item);
    void onSaveTapped();
    void rebuild();
    void layoutGrid();

    Options _o;
    QList<FileItemPtr> _images;
    QList<QPointer<ImageItemWidget>> _keys;
    QList<QPair<QString, QString>> _pendingFiles; // path, upload source
    bool _started = false;
    int _listenerId = -1;
    QScrollArea *_scroll = nullptr;
    QWidget *_content = nullptr;
    QWidget *_addCell = nullptr;
    QWidget *_hint = nullptr;
    DVButtonV2 *_saveButton = nullptr;
};

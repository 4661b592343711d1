#pragma once

#include "core/upload/file_item.h"
#include "ui/base/dv_tappable.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QTimer>

#include <functional>

// One attached image of the panel, showing its upload state: the local
// picture with a progress ring while it waits or uploads, the small web
// picture once uploaded, a red "Upload failed" square when it failed. The
// cross in the corner removes it from the panel.
class ImageItemWidget : public DVTappable {
    Q_OBJECT
public:
    static constexpr double kImageSize = 68;
    // The cross stands out of the picture's corner by this much.
    static constexpr double kRemoveOverhang = 9;
    // Behind an uploaded picture while it loads.
    static constexpr QRgb kUploadedBackdrop = 0xFFE0E0E0;

    enum class Look { failed, localFile, uploaded, error };

    ImageItemWidget(FileItemPtr item, std::function<void(const FileItemPtr &)> onTap,
        std::function<void(const FileItemPtr &)> onRemove, QWidget *parent = nullptr);

    const FileItemPtr &item() const { return _item; }
    // What the item shows now, from its status and fields.
    static Look lookFor(const FileItem &item);
    Look look() const { return lookFor(*_item); }
    // The status last shown; repaints only when `status` differs.
    int shownStatus() const { return _shownStatus; }
    void refreshState(int status);
    // Progress reports between status changes redraw the ring only.
    void refreshProgress();
    DVTappable *removeTarget() const { return _remove; }
    bool pictureLoaded() const { return !_picture.isNull(); }

    QCoro::Task<> _showUploadLog();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    DVTappable *_buildRemoveIcon();
    void _buildRemoveTapTarget();
    void loadPicture();
    QCoro::Task<> decode();
    QRectF imageRect() const;

    FileItemPtr _item;
    std::function<void(const FileItemPtr &)> _onTap;
    std::function<void(const FileItemPtr &)> _onRemove;
    int _shownStatus;
    Look _pictureLook = Look::error;
    QString _pictureUrl;
    QImage _picture;
    DVTappable *_remove = nullptr;
    QTimer _longPress;
    bool _longPressed = false;
    QTimer _spin;
    int _phase = 0;
};

#pragma once

#include "core/image/image_load_log.h"
#include "core/upload/file_item.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class ActivityIndicator;
class DVTappable;
class Route;
class ImagePreviewPager;

// One page of the preview: a local file or a downloaded picture, fitted in
// and zoomable from 1 to 4 times; a tap closes the preview, a double tap
// shows the download log.
class ImagePreviewItemView : public QWidget {
    Q_OBJECT
public:
    enum class Kind { localFile, uploaded, none };
    static constexpr double kMinZoom = 1;
    static constexpr double kMaxZoom = 4;

    ImagePreviewItemView(FileItemPtr item, QWidget *parent = nullptr);

    Kind kind() const { return _kind; }
    // The download log of an uploaded picture, none for any other.
    std::shared_ptr<ImageLoadLog> log() const { return _log; }
    bool loaded() const { return !_image.isNull(); }
    bool loading() const { return _loading; }
    // The failure line shown, empty while none.
    QString errorText() const { return _error; }
    double zoom() const { return _zoom; }
    void setZoom(double zoom);

signals:
    void tapped();
    void doubleTapped();
    // -1 for the previous page, +1 for the next.
    void swiped(int direction);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    void wheelEvent(QWheelEvent *) override;

private:
    QCoro::Task<> loadLocal(QString path);
    QCoro::Task<> loadBytes(QByteArray bytes);
    void onFailed();

    FileItemPtr _item;
    Kind _kind;
    QString _url;
    std::shared_ptr<ImageLoadLog> _log;
    QImage _image;
    bool _loading = false;
    QString _error;
    double _zoom = 1;
    QPointF _pan;
    QPointF _pressPos;
    QPointF _lastPos;
    bool _moved = false;
    bool _afterDoubleTap = false;
    QTimer _tapTimer;
    ActivityIndicator *_spinner = nullptr;
};

// The full-screen black preview over a list of images: pages with zoom, a
// strip of thumbnails, and for uploaded pictures saving and sharing.
class ImagePreviewPage : public QWidget {
    Q_OBJECT
public:
    ImagePreviewPage(QList<FileItemPtr> images, int index, QWidget *parent = nullptr);

    // Pushes the preview on the navigator of `from` through its named route.
    static Route *open(QWidget *from, QList<FileItemPtr> images, int index);

    // The item's own address, else the key's small or large picture address.
    static QString buildImageUrl(const FileItem &item, bool smallImage = false);
    // "Dovane_" + local date + "_" + Unix seconds + ".jpg".
    static QString suggestedFileName(qint64 nowSeconds);

    int currentIndex() const { return _current; }
    bool saving() const { return _saving; }
    const QList<FileItemPtr> &images() const { return _images; }
    ImagePreviewItemView *pageView(int index) const;
    // The thumbnails, none with fewer than 2 images.
    QList<DVTappable *> thumbnails() const { return _thumbs; }
    // Share and save; hidden unless the current image is uploaded.
    DVTappable *shareAction() const { return _share; }
    DVTappable *saveAction() const { return _save; }
    double thumbnailSize() const;

    // Moves to a page the way a thumbnail tap does: animated, and the page
    // becomes current when the pager reports it.
    void animateToPage(int index);

    QCoro::Task<> _saveImage();
    QCoro::Task<> _shareImage();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    QWidget *_buildIndicator();
    DVTappable *_buildSmallImageItem(int index);
    ImagePreviewItemView *_buildImagePreViewItem(int index);
    void onPageChanged(int index);
    void showLog(int index);
    void close();
    void refreshActions();
    void layoutChildren();

    QList<FileItemPtr> _images;
    int _current = 0;
    bool _saving = false;
    QWidget *_appBar = nullptr;
    DVTappable *_share = nullptr;
    DVTappable *_save = nullptr;
    ImagePreviewPager *_pager = nullptr;
    QWidget *_strip = nullptr;
    QList<DVTappable *> _thumbs;
};

#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QRectF>
#include <QWidget>

#include <optional>

class CropEditor;
class QStackedLayout;

// The full-window crop page: closes with the cropped, compressed picture as
// a new temporary file, or without a result when cancelled.
class ImageCropPage : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kCropGapMs = 500;

    ImageCropPage(QString path, double aspectRatio, int minWidth, int minHeight, QWidget *parent = nullptr);

    CropEditor *editor() const { return _editor; }
    bool loaded() const { return _source.has_value(); }
    // The done icon: at most one crop per 500 ms.
    void _startCrop();
    QCoro::Task<> _onSaveImage(std::optional<QByteArray> cropped);
    int cropRequests() const { return _cropRequests; }

protected:
    void showEvent(QShowEvent *) override;

private:
    QCoro::Task<> _loadImageData();
    QCoro::Task<> _crop(QRectF source);

    QString _path;
    double _aspect;
    int _minWidth;
    int _minHeight;
    std::optional<QByteArray> _source;
    std::optional<qint64> _lastCropMs;
    bool _firstScale = true;
    bool _started = false;
    int _cropRequests = 0;
    CropEditor *_editor = nullptr;
    QStackedLayout *_stack = nullptr;
};

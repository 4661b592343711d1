#pragma once

#include "bean/bill_image_item.h"
#include "common/records/bill.h"
#include "ui/base/base_state.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class DVTappable;
class QLabel;
class NetworkImageWrapper;

// The gallery's images one at a time on black, with zoom and paging, a top
// bar (close, share, save) and a card with the image's bill; a tap on the
// image folds both. Local paths from bill data open only inside the app's
// image cache.
class BillImagePreviewPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    BillImagePreviewPage(
        QList<BillImageItem> items, int index, std::function<void()> onChanged, QWidget *parent = nullptr);
    ~BillImagePreviewPage() override;

    const QList<BillImageItem> &items() const { return _items; }
    int currentIndex() const { return _curIndex; }
    bool barsShown() const { return _barsShown; }
    // The bill of the current image: none while it is read or when it is gone.
    std::optional<Bill> currentBill() const;
    bool isCurrentBillLoading() const;
    bool imageFailed() const { return _imageFailed; }
    QString cardText() const;
    bool cardTappable() const;

    void onPageChanged(int index);
    void toggleBarsVisible();
    void openBill();
    void saveImage();
    void shareImage();
    static QString getFileName();

protected:
    EventMap initEventBus() override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void wheelEvent(QWheelEvent *) override;

private:
    void loadBillForIndex(int index);
    QCoro::Task<> readBill(qint64 billId);
    void invalidateCurrentBill();
    void onBillDeleted(const Bill &bill);
    void loadImage();
    QCoro::Task<> loadImageTask(QString url, quint64 request);
    QCoro::Task<> saveTask();
    QCoro::Task<> shareTask();
    void announceIndex();
    void rebuildChrome();
    void place();

    QList<BillImageItem> _items;
    int _curIndex = 0;
    std::function<void()> _onChanged;
    bool _barsShown = true;
    bool _sharing = false;
    bool _saving = false;
    QHash<qint64, std::optional<Bill>> _bills;
    QImage _image;
    bool _imageLoading = false;
    bool _imageFailed = false;
    quint64 _imageRequest = 0;
    double _zoom = 1;
    QPoint _pressAt;

    QWidget *_top = nullptr;
    DVTappable *_close = nullptr;
    DVTappable *_share = nullptr;
    DVTappable *_save = nullptr;
    DVTappable *_card = nullptr;
    NetworkImageWrapper *_icon = nullptr;
    QLabel *_name = nullptr;
    QLabel *_amount = nullptr;
};

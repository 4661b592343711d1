#pragma once

#include "common/records/bill.h"
#include "core/batch/bill_batch_image_export.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class DVTappable;

// The floating bar a host list shows at its bottom while the shared bill
// selection is on: select all, save images, delete, modify and close.
class BillBatchOperationPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 312;
    static constexpr int kHeight = 64;

    // Where the images go: the platform's folder picker in the app.
    using PickFolder = std::function<QCoro::Task<std::optional<QString>>(QWidget *context)>;

    BillBatchOperationPanel(std::function<void()> onSelectAll, std::function<int()> selectableCount,
        double bottomPadding, QWidget *host);

    bool allSelected() const;
    DVTappable *action(const QString &identifier) const;
    // Places the panel at the bottom centre of its host.
    void place();

    static QCoro::Task<> onModify(QWidget *context, int selectedCount, QList<Bill> bills);
    static QCoro::Task<> onDelete(QWidget *context, QList<Bill> bills);
    static QCoro::Task<> onDownloadAllImages(QWidget *context, QList<Bill> bills);
    static QCoro::Task<> goSaveAllImages(QWidget *context, QStringList keys);
    static QCoro::Task<> goSaveAsZip(QWidget *context, QStringList keys);

    // Tests answer in place of the folder picker and the downloader;
    // empty functions restore the platform's own.
    static void setPickFolder(PickFolder pick);
    static void setFetch(BillBatchImageExport::Fetch fetch);
    static void setWorkingFolder(const QString &folder);
    static QString workingFolder();

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    std::function<void()> _onSelectAll;
    std::function<int()> _selectableCount;
    double _bottomPadding;
    QList<DVTappable *> _actions;
};

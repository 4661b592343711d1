#pragma once

#include "ui/widget/image/image_upload_queue.h"
#include "ui/widget/sheet/listsheet/dovane_list_sheet.h"

// The step log of one running upload, one small line per step with its
// local time.
class FileUploadLogSheet : public AbsListSheetWidget<UploadLogStep> {
    Q_OBJECT
public:
    explicit FileUploadLogSheet(QList<UploadLogStep> steps, QWidget *parent = nullptr);

    // "2024-03-05 09:05:07 text".
    static QString stepLine(const UploadLogStep &step);
    // A full-height sheet with the log.
    static QCoro::Task<> show(QWidget *from, QList<UploadLogStep> steps);

    int itemHeight(int index, int width) const override;

protected:
    QWidget *buildTitle(const QString &title, std::optional<QString> subTitle) override;
    QCoro::Task<std::optional<QList<UploadLogStep>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<UploadLogStep>> local) override;
    QCoro::Task<std::optional<QList<UploadLogStep>>> loadFromAPI() override;
    void paintItem(QPainter &p, const QRect &rect, int index) const override;
    QString itemLabel(int index) const override;

private:
    QList<UploadLogStep> _steps;
};

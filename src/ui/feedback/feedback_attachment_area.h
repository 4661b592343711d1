#pragma once

#include "services/fabletrove/fabletrove_models.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

// The picked images of a feedback text and the tile that adds more: each
// file is prepared and uploaded as it is picked, and the uploaded list is
// handed to the owner after every change.
class FeedbackAttachmentArea : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int maxCount = 10;
        qint64 maxBytes = 10485760;
        int tileSize = 48;
        double tileRadius = 8;
        double addRadius = 15;
        // The comment bar ends a batch at its first refused file.
        bool stopOnRefusal = false;
        std::function<void(const std::vector<Attachment> &)> onAttachments;
        std::function<void(bool)> onUploading;
    };
    explicit FeedbackAttachmentArea(Options options, QWidget *parent = nullptr);

    bool uploading() const { return _uploading; }
    int count() const { return int(_paths.size()); }
    const std::vector<Attachment> &attachments() const { return _attachments; }
    void clear();
    void removeAt(int index);
    // Starts adding, as a tap on the add tile does.
    void startAdding();
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    QCoro::Task<> addTask();
    QRect tileRect(int i, int width) const;
    void openPreview(int index);

    Options _o;
    std::vector<QString> _paths;
    std::vector<QImage> _thumbs;
    std::vector<Attachment> _attachments;
    bool _uploading = false;
    int _taken = 0;
    int _picked = 0;
};

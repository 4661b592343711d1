#pragma once

#include <QWidget>

#include <functional>

class QLabel;

// Shown after a pack was kept: follows the sync that brings its bills and
// points to the import records; its button closes it and runs `onConfirm`.
class ImportSuccessSheet : public QWidget {
    Q_OBJECT
public:
    explicit ImportSuccessSheet(std::function<void()> onConfirm, QWidget *parent = nullptr);

    static const QString kSyncingText;
    static const QString kSyncedText;
    QString syncText() const;

private:
    void follow();

    std::function<void()> _onConfirm;
    QLabel *_syncText = nullptr;
    QWidget *_spinner = nullptr;
};

// The sheet in its frame, ready for showSheetV2.
QWidget *buildImportSuccessSheet(std::function<void()> onConfirm);

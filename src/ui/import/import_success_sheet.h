#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class DVBottomSheetV2;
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
    // The frame whose header shows the spinner while the sync runs.
    void setFrame(DVBottomSheetV2 *frame);

private:
    void follow();

    std::function<void()> _onConfirm;
    QLabel *_syncText = nullptr;
    QPointer<DVBottomSheetV2> _frame;
    std::optional<bool> _shownRunning;
};

// The sheet in its frame, ready for showSheetV2.
QWidget *buildImportSuccessSheet(std::function<void()> onConfirm);

#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

// States the image content policy before an upload, with a link to the
// policy page and a "Got it" button that closes the sheet and confirms.
class UploadImageTipsSheet : public QWidget {
    Q_OBJECT
public:
    explicit UploadImageTipsSheet(std::function<void()> onConfirm, QWidget *parent = nullptr);

    // The address of the policy page on the documentation host.
    static QString policyUrl();
    // Opens the sheet and waits until it closes.
    static QCoro::Task<> show(QWidget *context, std::function<void()> onConfirm);

    QWidget *paragraph() const { return _paragraph; }
    QWidget *confirmButton() const { return _confirm; }

private:
    std::function<void()> _onConfirm;
    QWidget *_paragraph = nullptr;
    QWidget *_confirm = nullptr;
};

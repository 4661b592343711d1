#pragma once

#include "bean/book.h"
#include "core/book/merge_book_controller.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class ProcessButton;
class QScrollArea;
class QVBoxLayout;

// The four marks of the merge steps joined by lines: done marks carry a
// tick, the current one its number on the accent colour.
class MergeBookStepper : public QWidget {
public:
    explicit MergeBookStepper(QWidget *parent = nullptr);
    void setStep(MigrationStep step);
    QSize sizeHint() const override { return { 360, 72 }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    MigrationStep _step = MigrationStep::prepareSync;
};

// The merge of one book into another as a wizard over its controller: a
// stepper, the current step and one main button. While the merge runs a
// back request asks first.
class MergeBookFlowPage : public QWidget {
    Q_OBJECT
public:
    explicit MergeBookFlowPage(Book book, QWidget *parent = nullptr);

    MergeBookController *controller() const { return _controller; }
    ProcessButton *button() const { return _button; }
    // False (and the exit dialog) while the merge step runs.
    bool willPop();

    // The choice of one side; the same book on both sides is refused.
    void chooseBook(bool source, const Book &book);
    void _startMigrationWithConfirm();
    QCoro::Task<> _openUnsyncBillList();

private:
    void rebuild();
    void buildPrepare(QVBoxLayout *col);
    void buildSelect(QVBoxLayout *col);
    void buildMigrating(QVBoxLayout *col);
    void buildCompleted(QVBoxLayout *col);
    void updateButton();
    QCoro::Task<> _chooseBook(bool source);
    void _handleBack();
    void _goHome();

    MergeBookController *_controller;
    MergeBookStepper *_stepper = nullptr;
    QScrollArea *_scroll = nullptr;
    ProcessButton *_button = nullptr;
    std::function<void()> _action;
};

#pragma once

#include <QWidget>

class QVBoxLayout;

// Asks the server which feedback mode applies to the user, then shows the
// list in that mode, or a notice that feedback is off.
class FeedbackEntryPage : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackEntryPage(QWidget *parent = nullptr);
    QWidget *shown() const { return _shown; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<> checkMode();
    QVBoxLayout *_column = nullptr;
    QWidget *_shown = nullptr;
};

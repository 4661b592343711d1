#pragma once

#include "ui/base/dv_tappable.h"

// The app-bar action that opens category management for the page's book,
// on the expense or income categories; none for transfers.
class SubmitBillAddCateAction : public DVTappable {
    Q_OBJECT
public:
    explicit SubmitBillAddCateAction(QWidget *parent = nullptr);
    void setState(int billType, qint64 bookId);
    QSize sizeHint() const override { return { 40, 40 }; }
    // The tab of category management a bill type opens on.
    static int tabOf(int billType);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void open();
    int _billType = 0;
    qint64 _bookId = -1;
};

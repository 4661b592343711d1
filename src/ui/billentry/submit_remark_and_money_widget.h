#pragma once

#include <QWidget>

#include <functional>

class DVTappable;
class RemarkInput;
class QHBoxLayout;

// The remark input and the amount of the entry page's amount area; the
// page places the tags and currency chips into its slots.
class SubmitRemarkAndMoneyWidget : public QWidget {
    Q_OBJECT
public:
    SubmitRemarkAndMoneyWidget(
        RemarkInput *remark, std::function<void()> onTapAmount, bool compact, QWidget *parent = nullptr);

    void setAmount(const QString &text, int billType);
    QString amountText() const { return _amountText; }
    DVTappable *amount() const { return _amount; }
    RemarkInput *remark() const { return _remark; }
    // Before the remark (the tags chip) and after the amount (the currency chip).
    void setLeading(QWidget *w);
    void setTrailing(QWidget *w);

private:
    RemarkInput *_remark;
    DVTappable *_amount;
    QHBoxLayout *_row;
    QString _amountText;
};

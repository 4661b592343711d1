#pragma once

#include <QWidget>

class QPropertyAnimation;

// The fee or coupon panel shown in the amount area while one of the two inputs is open.
class SubmitTransFeeLayout : public QWidget {
    Q_OBJECT
public:
    explicit SubmitTransFeeLayout(QWidget *parent = nullptr);

    // What the panel shows; hidden for income or with neither input open.
    void setState(int billType, bool feeOpen, bool couponOpen, const QString &feeText,
        const QString &couponText, const QString &totalText);
    QString title() const { return _title; }
    QString hint() const { return _hint; }
    QString valueText() const { return _value; }
    void show();
    void hide();
    QSize sizeHint() const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString _title;
    QString _hint;
    QString _value;
    int _valueType = 0;
};

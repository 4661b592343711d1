#pragma once

#include "common/records/tag.h"

#include <QAbstractButton>
#include <QList>

#include <functional>

class AddBillChoiceChip;

// The fee chip (transfers and repayments): a tap opens or closes the fee input.
class FeeChipWidget : public QAbstractButton {
    Q_OBJECT
public:
    FeeChipWidget(int spacing, std::function<void()> onSwitch, QWidget *parent = nullptr);
    void setState(bool open, const QString &feeText);
    bool isOpen() const { return _open; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _spacing;
    bool _open = false;
    std::function<void()> _onSwitch;
};

// The coupon chip: a tap opens or closes the coupon input; the first tap
// ever (per user) also shows the coupon tips.
class CouponChipWidget : public QAbstractButton {
    Q_OBJECT
public:
    CouponChipWidget(int spacing, std::function<void()> onSwitch, QWidget *parent = nullptr);
    void setState(bool open, const QString &couponText);
    bool isOpen() const { return _open; }
    // Shows the tips sheet (tests replace it).
    void setShowTips(std::function<void()> showTips) { _showTips = std::move(showTips); }
    QSize sizeHint() const override;

    static constexpr const char *kTipsShownKey = "coupon_tips_show";

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showCouponTips();
    int _spacing;
    bool _open = false;
    std::function<void()> _onSwitch;
    std::function<void()> _showTips;
};

// The tags chip: "#" or "#(n)"; a tap opens the tag selection.
class BillTagsChipWidget : public QAbstractButton {
    Q_OBJECT
public:
    BillTagsChipWidget(
        int leftMargin, int rightMargin, std::function<void()> onTap, QWidget *parent = nullptr);
    void setTags(const QList<Tag> &tags);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _left;
    int _right;
    std::function<void()> _onTap;
};

// The reimbursement chip: a choice chip that makes the bill type 5 (selected) or 0.
class SubmitBaoXaioWidget : public QWidget {
    Q_OBJECT
public:
    // `enabled`: a user is signed in and the reimbursement switch is on (read once).
    SubmitBaoXaioWidget(
        int margin, std::function<void(int billType)> onChanged, bool enabled, QWidget *parent = nullptr);
    void setBillType(int billType);
    AddBillChoiceChip *chip() const { return _chip; }
    static bool readEnabled();

private:
    AddBillChoiceChip *_chip = nullptr;
    bool _enabled;
};

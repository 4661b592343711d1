#pragma once

#include "core/bill/bill_display_money.h"
#include "core/bill/bill_preview_content.h"
#include "ui/base/dv_tappable.h"

// The amount block of the detail sheet: the label on the left and, end-
// aligned one under the other, the total in the bill's colour, the
// converted-amount line, the notes and the flag label. At least 48 high;
// one element for screen readers.
class BillPreviewV2MoneyBlock : public QWidget {
public:
    static constexpr int kMinHeight = 48;

    BillPreviewV2MoneyBlock(
        BillPreviewContent::Row row, BillMoneyItems money, int billType, QWidget *parent = nullptr);
    const BillPreviewContent::Row &row() const { return _row; }
    // What a screen reader says for the block.
    QString spokenLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 160, sizeHint().height() }; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    BillPreviewContent::Row _row;
    BillMoneyItems _money;
    int _billType;
};

// The remark row: the label, and the remark in a rounded box at the right;
// a remark longer than 20 characters fills the width after a gap of 40. A tap
// copies the remark.
class BillPreviewV2RemarkRow : public DVTappable {
public:
    static constexpr int kLongRemark = 20;

    BillPreviewV2RemarkRow(QString label, QString remark, QWidget *parent = nullptr);
    bool isLong() const { return _remark.size() > kLongRemark; }
    // Where the remark box sits for the current width.
    QRect remarkBox() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 160, sizeHint().height() }; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QRect remarkBoxFor(int width) const;

    QString _label;
    QString _remark;
};

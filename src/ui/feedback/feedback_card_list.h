#pragma once

#include "services/fabletrove/fabletrove_models.h"
#include "ui/feedback/feedback_item_layout.h"
#include "ui/widget/row_click_list_view.h"

#include <QAbstractListModel>
#include <QHash>
#include <QStyledItemDelegate>
#include <functional>
#include <variant>
#include <vector>

Q_DECLARE_METATYPE(Feedback)

// One row of a feedback list: an item's card, a comment, or a text row
// (the end of the list, a spinner, a title).
struct FeedbackRow {
    enum class Kind { card, comment, footer, spinner, custom };
    Kind kind = Kind::card;
    Feedback feedback;
    Comment comment;
    QString text;
    int customHeight = 0;
};

class FeedbackRowsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(_rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override;
    void setRows(std::vector<FeedbackRow> rows);
    const std::vector<FeedbackRow> &rows() const { return _rows; }
    const FeedbackRow *rowAt(int row) const
    {
        return row >= 0 && row < int(_rows.size()) ? &_rows[size_t(row)] : nullptr;
    }

private:
    std::vector<FeedbackRow> _rows;
};

// Paints feedback cards and comments from their layouts; a layout is made
// once per row and width.
class FeedbackRowsDelegate : public QStyledItemDelegate {
public:
    FeedbackRowsDelegate(FeedbackRowsModel *model, QObject *parent);
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    const FeedbackItemLayout *layoutFor(int row, int width) const;
    void clear() { _layouts.clear(); }

    std::optional<int> maxLines;
    QString feedbackAuthorId;
    int sideMargin = 12;
    int gap = 10;
    // Paints a custom row (a title bar) into its rect.
    std::function<void(QPainter &, const QRect &, const FeedbackRow &)> paintCustom;

private:
    FeedbackRowsModel *_model;
    mutable QHash<quint64, FeedbackItemLayout> _layouts;
};

// The view of feedback rows: reports taps on cards, links, media and
// references; asks for more near its end.
class FeedbackRowsView : public RowClickListView {
    Q_OBJECT
public:
    explicit FeedbackRowsView(QWidget *parent = nullptr);
    FeedbackRowsModel *rowsModel() const { return _model; }
    FeedbackRowsDelegate *rowsDelegate() const { return _delegate; }
    void setRows(std::vector<FeedbackRow> rows);

    std::function<void(int row)> onRowTap;
    std::function<void(int row, const LinkMatch &link)> onLinkTap;
    std::function<void(int row, int media)> onMediaTap;
    std::function<void(const QString &feedbackId)> onReferenceTap;
    std::function<void()> onNearEnd;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void handleClick(int row, QPoint inRow);
    FeedbackRowsModel *_model;
    FeedbackRowsDelegate *_delegate;
};

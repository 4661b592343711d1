/*
 * Declares the preview of a parsed import: a flat row model, a delegate that draws it, and the
 * page that lets the user keep or discard the result. The delegate reads whole rows through
 * rowAt() instead of going through data(), so model and delegate belong together. The page holds
 * the pack for its whole life and sends its id with the decision.
 */
#pragma once

#include "bean/import_pack.h"
#include "core/imports/import_preview_rules.h"
#include "ui/billlist/bill_row_data.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>

class FloatingPillActionBarV2;
class QListView;
class QVBoxLayout;

// The rows of the preview: summary rows, then the parsed bills.
class ImportPreviewModel : public QAbstractListModel {
public:
    enum Roles { KindRole = Qt::UserRole + 100, HeaderRole, BillRowRole = Qt::UserRole + 1 };
    enum class Kind { GroupTitle, Header, Bill, Spacer };
    // The kind tells which fields count: header for titles and header rows, bill for bills, radii
    // and divider for header rows only. A spacer uses none of them.
    struct Row {
        Kind kind = Kind::Header;
        ImportHeaderRow header;
        BillRowData bill;
        CornerRadii radii;
        bool divider = false;
    };
    explicit ImportPreviewModel(const ImportPack &pack, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // The index must lie within rowCount(); there is no fallback row.
    const Row &rowAt(int i) const { return _rows.at(i); }

private:
    QList<Row> _rows;
};

class ImportPreviewDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// What the server parsed from the uploaded file, kept or discarded here.
class ImportPreviewPage : public QWidget {
    Q_OBJECT
public:
    explicit ImportPreviewPage(std::optional<ImportPack> pack, QWidget *parent = nullptr);

    // -1 idle, 1 confirming or confirmed, 0 discarding.
    int submitState() const { return _submitState; }
    bool packChecked() const { return _packChecked; }
    // Null when the page was opened without a pack, as is model().
    QListView *list() const { return _list; }
    ImportPreviewModel *model() const { return _model; }

    QCoro::Task<> confirmResult(bool keep);
    void beforeConfirm();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void buildActions();
    void showNames(const ImportHeaderRow &row);
    void showSuccess();

    std::optional<ImportPack> _pack;
    int _submitState = -1;
    // Set by the first confirm press, even when the check produced a warning.
    bool _packChecked = false;
    QListView *_list = nullptr;
    ImportPreviewModel *_model = nullptr;
    QVBoxLayout *_column = nullptr;
    FloatingPillActionBarV2 *_bar = nullptr;
};

#pragma once

#include "bean/image_upload_trace.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>
#include <vector>

class ActivityIndicator;
class QLabel;
class QListView;
class DVTappable;

Q_DECLARE_METATYPE(ImageUploadTrace)

// Rows of label over value, with an optional status icon and chevron:
// the upload log's traces and the detail page's fields.
class TwoLineListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, IconRole, ChevronRole };
    enum class Icon { none, success, problem };
    struct Row {
        QString title;
        QString subtitle;
        Icon icon = Icon::none;
        bool chevron = false;
    };
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<Row> rows);
    const QList<Row> &rows() const { return _rows; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Row> _rows;
};

// The colours of the upload log's status icons.
struct UploadLogStyle {
    QColor success { 0x2E, 0xA0, 0x43 };
    QColor problem { 0xF0, 0x8C, 0x00 };
    int rowPadding = 12;
    int iconSize = 22;
};

class TwoLineDelegate : public QStyledItemDelegate {
public:
    TwoLineDelegate(bool dense, QObject *parent);
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool _dense;
    UploadLogStyle _style;
};

// The bill-image upload diagnostics, newest first, with a status filter,
// reload and clear; a row opens its details.
class ImageUploadAnalysisPage : public QWidget {
    Q_OBJECT
public:
    explicit ImageUploadAnalysisPage(QWidget *parent = nullptr);

    QCoro::Task<> _load();
    // The pull-to-refresh body: a reload for as long as the page lives.
    static QCoro::Task<> pullReload(QPointer<ImageUploadAnalysisPage> page);
    QCoro::Task<> _clear();
    void setFilter(std::optional<QString> filter);
    std::optional<QString> filter() const { return _filter; }
    bool loading() const { return _loading; }
    const std::vector<ImageUploadTrace> &traces() const { return _traces; }
    TwoLineListModel *model() const { return _model; }
    QListView *list() const { return _list; }

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void refresh();
    QCoro::Task<> chooseFilter();
    void openTrace(int row);

    std::optional<QString> _filter;
    bool _loading = true;
    std::vector<ImageUploadTrace> _traces;
    quint64 _request = 0;
    TwoLineListModel *_model = nullptr;
    QListView *_list = nullptr;
    QLabel *_empty = nullptr;
    ActivityIndicator *_spinner = nullptr;
    DVTappable *_filterField = nullptr;
};

// Every field of one trace, and a copy of its redacted summary.
class ImageUploadTraceDetailPage : public QWidget {
    Q_OBJECT
public:
    explicit ImageUploadTraceDetailPage(ImageUploadTrace trace, QWidget *parent = nullptr);
    TwoLineListModel *model() const { return _model; }
    void copySummary();

private:
    ImageUploadTrace _trace;
    TwoLineListModel *_model = nullptr;
};

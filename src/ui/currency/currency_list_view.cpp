#include "ui/currency/currency_list_view.h"

#include "ui/currency/currency_item_delegate.h"
#include "ui/currency/currency_list_model.h"
#include "ui/theme/theme_state.h"

#include <QKeyEvent>
#include <QPainter>

CurrencyListView::CurrencyListView(
    CurrencyListModel *model, const QString &semanticsIdentifier, QWidget *parent)
    : QListView(parent)
{
    setObjectName(semanticsIdentifier);
    setAccessibleName(semanticsIdentifier);
    setModel(model);
    setItemDelegate(new CurrencyItemDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    connect(this, &QListView::clicked, this, [this](const QModelIndex &i) { emit chosen(i.row()); });
    // A reset (a new list) starts again at the first row.
    connect(model, &QAbstractItemModel::modelReset, this, [this, model] {
        if (model->rowCount() > 0)
            setCurrentIndex(model->index(0));
    });
}

void CurrencyListView::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (currentIndex().isValid()) {
            emit chosen(currentIndex().row());
            e->accept();
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(e);
}

void CurrencyListView::paintEvent(QPaintEvent *e)
{
    {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), currencyRowStyle(currentTheme()).background);
    }
    QListView::paintEvent(e);
}

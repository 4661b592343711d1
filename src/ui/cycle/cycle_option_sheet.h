#pragma once

#include "ui/base/dv_tappable.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include <optional>

class QWidget;

// One row of the option sheets of the scheduled-bill pages.
struct CycleOption {
    QString text;
    QString icon; // a picture address drawn 32 × 32 before the text; empty for none
    QString trailing; // drawn at the end in the accent colour (the current sort)
    bool marked = false;
};

struct CycleOptionSheetOptions {
    QString title;
    // An unselectable first row: a title over a subtitle.
    QString headerTitle;
    QString headerSubtitle;
    QString routeName = QStringLiteral("cycle_option_sheet");
    // Each row is named routeName + "_" + its index.
};

// A kit sheet of rows; a tap closes it and gives the row's index, none
// when it was closed another way.
QCoro::Task<std::optional<int>> showCycleOptions(
    QWidget *context, QList<CycleOption> rows, CycleOptionSheetOptions options);

// The sort sheet of a cycle list: the fields in menu order with their
// texts, the current one marked with its direction. Gives the picked field,
// none when it was closed another way.
QCoro::Task<std::optional<int>> showCycleSortSheet(QWidget *context, QList<int> fields, QStringList texts,
    int currentField, bool ascending, QString routeName);

// A tall kit sheet with Cancel and Confirm in its header around `body`.
// Confirm runs `onConfirm`, which closes the sheet itself (closeRouteOf)
// when it accepts; Cancel only closes it. Completes when it has closed.
QCoro::Task<> showConfirmSheet(QWidget *context, QString title, std::function<QWidget *()> body,
    std::function<void(QWidget *sheet)> onConfirm, QString routeName);

// A pill that reads as chosen or not: the chips of the rule picker.
class CycleChip : public DVTappable {
public:
    CycleChip(QString text, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool selected() const { return _selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QString _text;
    bool _selected = false;
};

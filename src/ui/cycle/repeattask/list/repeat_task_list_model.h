#pragma once

#include "common/records/repeat_task.h"
#include "core/cycle/repeattask/repeat_task_card.h"
#include "ui/cycle/common/cycle_card_list.h"

#include <QStyledItemDelegate>

#include <vector>

// The repeat tasks as cards, and one last row with the tips.
class RepeatTaskListModel : public CycleCardListModel {
    Q_OBJECT
public:
    explicit RepeatTaskListModel(QObject *parent = nullptr);

    // The cards' texts are made here, once per list.
    void setTasks(std::vector<RepeatTask> tasks);
    const std::vector<RepeatTask> &tasks() const { return _tasks; }
    int taskCount() const { return int(_tasks.size()); }
    const RepeatTask &taskAt(int row) const { return _tasks.at(size_t(row)); }
    const RepeatTaskCard &cardAt(int row) const { return _cards.at(size_t(row)); }

protected:
    int cardCount() const override { return taskCount(); }
    QString tipsText() const override;
    QString cardText(int row) const override;

private:
    std::vector<RepeatTask> _tasks;
    std::vector<RepeatTaskCard> _cards;
};

// Paints a card (or the tips) from the model's texts.
class RepeatTaskItemDelegate : public QStyledItemDelegate {
public:
    static constexpr int kSide = 12;
    static constexpr int kGap = 12;

    explicit RepeatTaskItemDelegate(QObject *parent = nullptr);

    // The card inside a row's rect, and its records button.
    static QRect cardRect(const QRect &row);
    static QRect recordsButtonRect(const QRect &card);
    static int cardHeight(const RepeatTaskCard &card);
    static QString tipsText();
    // Room under the tips so the floating bar never covers them.
    static constexpr int kTipsBottom = 88;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

#pragma once

#include "common/records/repeat_task.h"
#include "core/cycle/repeattask/repeat_task_card.h"
#include "ui/cycle/common/cycle_card_list.h"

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

// Paints a task's card from the model's texts.
class RepeatTaskItemDelegate : public CycleCardDelegate {
public:
    explicit RepeatTaskItemDelegate(QObject *parent = nullptr);

    // The records button inside a card.
    static QRect recordsButtonRect(const QRect &card);
    static int cardHeight(const RepeatTaskCard &card);
    static QString tipsText();

protected:
    QString tips() const override { return tipsText(); }
    int cardHeight(const QModelIndex &index) const override;
    void paintCard(QPainter *p, const QModelIndex &index, const QRect &card) const override;
};

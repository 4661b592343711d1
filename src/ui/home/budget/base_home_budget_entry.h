#pragma once

#include "bean/budget/budget_set_v2.h"

#include <QWidget>

class QVBoxLayout;

// The base of both budget cards: it loads after the first frame and again
// on every change of the refresh stamp, takes no space while there is no
// set, and lets the form build its content from the set otherwise.
class BaseHomeBudgetEntry : public QWidget {
    Q_OBJECT
public:
    explicit BaseHomeBudgetEntry(QWidget *parent = nullptr);
    // Builds the content again from the shown set.
    void rebuild();

protected:
    virtual QWidget *buildContent(const BudgetSetV2 &set) = 0;
    void start();

private:
    QVBoxLayout *_layout;
    QWidget *_content = nullptr;
};

// Runs the cards' load without waiting.
void loadHomeBudget();

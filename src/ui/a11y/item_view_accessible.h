#pragma once

#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAbstractItemView;

// What the rows of a list offer assistive tools besides their press (a
// click on the row): named actions, and a check state in selection form.
struct ItemRowActions {
    std::function<QStringList(const QModelIndex &)> names;
    std::function<void(const QModelIndex &, const QString &)> run;
    // None: the row is not checkable.
    std::function<std::optional<bool>(const QModelIndex &)> checked;
};

// Gives the rows `view` draws an accessible interface of their own (their
// spoken text from the model's accessible-text role, their place on screen,
// their press and these actions) under a list interface for the view. Set
// it before the view is first asked for its interface (at construction).
void setItemRowActions(QAbstractItemView *view, ItemRowActions actions);

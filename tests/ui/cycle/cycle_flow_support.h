#pragma once

#include "ui/budget/budget_ui_fixture.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"

#include <QCoreApplication>
#include <QListView>
#include <QTest>
#include <QWidget>

// The keyboard steps the cycle flows take, over `UiHost<Base>`.
template<typename Base> class CycleFlowHost : public UiHost<Base> {
protected:
    // Gives the named control the keyboard and presses `key` on it.
    void press(const QString &name, Qt::Key key = Qt::Key_Space)
    {
        QWidget *w = nullptr;
        ASSERT_TRUE(this->waitFor([&] { return (w = this->find(name)) != nullptr && w->isVisible(); }))
            << name.toStdString();
        w->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w, key);
        // What the input posted runs before the caller looks.
        QCoreApplication::processEvents();
    }
    // The one list view of the sheet on top with a row whose text contains `text`: chosen by keys.
    void chooseInTopList(const QString &text)
    {
        QListView *list = nullptr;
        QModelIndex row;
        ASSERT_TRUE(this->waitFor([&] {
            for (QListView *v : this->nav->top()->content()->template findChildren<QListView *>()) {
                for (int r = 0; r < v->model()->rowCount(); ++r) {
                    const QModelIndex i = v->model()->index(r, 0);
                    if (i.data(Qt::DisplayRole).toString().contains(text)
                        || i.data(Qt::AccessibleTextRole).toString().contains(text)) {
                        list = v;
                        row = i;
                        return true;
                    }
                }
            }
            return false;
        })) << text.toStdString();
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(row);
        QTest::keyClick(list, Qt::Key_Return);
        // What the input posted runs before the caller looks.
        QCoreApplication::processEvents();
    }
    // A left click at the centre of the named control, sent to the window
    // as the mouse would: whatever widget lies on top there receives it.
    void clickThroughWindow(const QString &name)
    {
        QWidget *w = nullptr;
        ASSERT_TRUE(this->waitFor([&] { return (w = this->find(name)) != nullptr && w->isVisible(); }))
            << name.toStdString();
        const QPoint at = w->mapTo(this->host.get(), w->rect().center());
        QTest::mouseClick(this->host->windowHandle(), Qt::LeftButton, {}, at);
        // What the input posted runs before the caller looks.
        QCoreApplication::processEvents();
    }
    // Host and navigator at `size`, as a resized window.
    void resizeHost(QSize size)
    {
        this->host->resize(size);
        this->nav->setGeometry(QRect(QPoint(0, 0), size));
    }
    // DVDialogV2 has no meta-object of its own: found by name, then cast.
    DVDialogV2 *dialogNamed(const QString &name) const
    {
        for (QWidget *w : this->nav->template findChildren<QWidget *>(name))
            if (auto *d = dynamic_cast<DVDialogV2 *>(w))
                return d;
        return nullptr;
    }
    // The confirm button of the dialog named `name`, once it is up.
    void confirmDialog(const QString &name)
    {
        DVDialogV2 *dialog = nullptr;
        ASSERT_TRUE(this->waitFor([&] {
            return (dialog = dialogNamed(name)) != nullptr && dialog->isVisible();
        })) << name.toStdString();
        dialog->confirmButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dialog->confirmButton(), Qt::Key_Space);
        // What the input posted runs before the caller looks.
        QCoreApplication::processEvents();
    }
};

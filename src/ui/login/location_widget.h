#pragma once

#include "ui/base/dv_tappable.h"

#include <QCoro/QCoroTask>

// The row that shows the server location and opens the location sheet. All
// rows show the one shared name.
class LocationWidget : public DVTappable {
    Q_OBJECT
public:
    explicit LocationWidget(QWidget *parent = nullptr);

    QString shownName() const;
    QSize sizeHint() const override;

    // The sheet of the choices: the two locations of the built-in servers,
    // or an own server whose address is asked for next. A choice is stored,
    // then every row shows the new name. Closing without a choice changes
    // nothing.
    static QCoro::Task<> showLocationSheet(QWidget *context);
    // Asks for the own server's address; a refused one (plain http beyond
    // this machine) keeps the dialog open with the reason in a toast.
    static QCoro::Task<> askOwnServer(QWidget *context);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void refreshLabel();
};

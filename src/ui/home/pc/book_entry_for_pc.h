#pragma once

#include "ui/base/base_state.h"
#include "ui/base/dv_tappable.h"

#include <QImage>

// The current book in the desktop home's app bar: its cover in a small
// rounded square, its name and a down arrow; a tap opens the book list.
// Signed out it is an empty box.
class BookEntryForPC : public DVTappable, public BaseState {
    Q_OBJECT
public:
    static constexpr int kCoverSize = 28;

    explicit BookEntryForPC(QWidget *parent = nullptr);
    ~BookEntryForPC() override;

    void rebuild();
    QSize sizeHint() const override;

protected:
    EventMap initEventBus() override;
    void paintEvent(QPaintEvent *) override;
    // Only the drawn row takes taps, not the rest of the bar's title room.
    bool hitButton(const QPoint &pos) const override { return pos.x() < sizeHint().width(); }

private:
    void loadCover();

    QImage _cover;
    QString _coverUrl;
};

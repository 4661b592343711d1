#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Background network work of the start waits for the home's first rows:
// the first request to an https address loads the TLS plugin and OpenSSL on
// the window's thread, which otherwise runs before the first frame. Only
// the real start closes the gate; elsewhere (tests, tools) it is open.
class FirstFrameGate : public QObject {
    Q_OBJECT
public:
    static FirstFrameGate &instance();

    // Closed until open() is called or `deadlineMs` pass, whichever is
    // first: a start that shows no rows (the sign-in page, an empty book)
    // still syncs soon after.
    void close(int deadlineMs);
    void open();
    bool isOpen() const { return _open; }

    // Runs `f` now when the gate is open, else once it opens (never when
    // `context` died first).
    void whenOpen(QObject *context, std::function<void()> f);

signals:
    void opened();

private:
    bool _open = true;
    QTimer _deadline;
};

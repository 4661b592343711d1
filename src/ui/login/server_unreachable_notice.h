#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The sign-in and registration pages' one message that no server answers at
// the address tried, with the way to the server location choice. Hidden
// until a request finds no server; shown again it stays one message.
class ServerUnreachableNotice : public QWidget {
    Q_OBJECT
public:
    explicit ServerUnreachableNotice(QWidget *parent = nullptr);

    // Shows the message for `host`, or hides it for none.
    void showFor(const std::optional<QString> &host);
    QString text() const;

private:
    QLabel *_text = nullptr;
};

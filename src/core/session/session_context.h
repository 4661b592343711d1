#pragma once

#include "common/json/json.h"

#include <QObject>
#include <QString>

#include <optional>

// The facts of the running session that every layer reads: who is signed in
// and with which token, the user's base currency and switches, and the
// current book. Their owners (the account holder, the per-user settings and
// the current-book holder) keep it filled; everyone else only reads it. Read
// and written on the UI thread only; table bodies get the values by copy.
class SessionContext : public QObject {
    Q_OBJECT
public:
    static SessionContext &instance();

    // Signed in means both a user id and a token are held.
    bool signedIn() const { return !_userId.isEmpty() && _token.has_value(); }
    // The user's id while signed in, else the empty text.
    QString loginUserId() const { return signedIn() ? _userId : QString(); }
    // The held token, also while the user is not (or no longer) signed in.
    const std::optional<QString> &token() const { return _token; }
    // The token as sent: empty when none is held.
    QString heldToken() const { return _token.value_or(QString()); }

    QString baseCurrency() const { return _baseCurrency; }
    bool tagEnabled() const { return _tagEnabled; }
    bool multiCurrency() const { return _multiCurrency; }
    bool thousandsEnabled() const { return _thousands; }
    // -1 for the built-in default book.
    qint64 currentBookId() const { return _currentBookId; }

    // The held user record (its JSON form), also while not signed in.
    const std::optional<Json> &user() const { return _user; }

    // `userId` is the held user's id (empty when none is held).
    void setAccount(QString userId, std::optional<QString> token, std::optional<Json> user = std::nullopt);
    // An empty code means the default, "CNY".
    void setBaseCurrency(QString code);
    void setTagEnabled(bool on);
    void setMultiCurrency(bool on);
    void setThousandsEnabled(bool on);
    void setCurrentBookId(qint64 bookId);

    // Back to a signed-out session with the defaults, without signals.
    void reset();

    static const QString kDefaultCurrency; // "CNY"

signals:
    // Sent on every hand-over of the account, also an unchanged one (the
    // restore at start-up), so that followers re-read their per-user values.
    void accountChanged();
    void baseCurrencyChanged();
    void switchesChanged();
    void currentBookChanged();

private:
    SessionContext() = default;

    QString _userId;
    std::optional<QString> _token;
    std::optional<Json> _user;
    QString _baseCurrency = kDefaultCurrency;
    bool _tagEnabled = false;
    bool _multiCurrency = false;
    bool _thousands = false;
    qint64 _currentBookId = -1;
};

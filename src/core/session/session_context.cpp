/*
 * Keeps the one session object and tells followers when its values change. The setters store first
 * and signal afterwards, so a slot that reads the session sees the new value. Apart from
 * `setAccount`, they stay silent when the value is the same.
 */
#include "core/session/session_context.h"

#include "common/deploy/package.h"
#include "common/records/record_services.h"

const QString SessionContext::kDefaultCurrency = QString::fromLatin1(Package::kDefaultCurrency);

namespace {
// The records ask the session for its base currency and user.
const bool recordsWired = [] {
    // The lambdas ask the session at each call, so the records see the current values and not
    // those at start-up.
    wireRecordSession([] { return SessionContext::instance().baseCurrency(); },
        [] { return SessionContext::instance().loginUserId(); });
    return true;
}();
} // namespace

SessionContext &SessionContext::instance()
{
    // Never destroyed: static objects read it while the process winds down.
    static SessionContext *context = new SessionContext();
    return *context;
}

void SessionContext::setAccount(QString userId, std::optional<QString> token, std::optional<Json> user)
{
    _userId = std::move(userId);
    _token = std::move(token);
    _user = std::move(user);
    emit accountChanged();
}

void SessionContext::setBaseCurrency(QString code)
{
    // Replaced before the comparison, so an empty code while the default is held sends no signal.
    if (code.isEmpty())
        code = kDefaultCurrency;
    if (code == _baseCurrency)
        return;
    _baseCurrency = std::move(code);
    emit baseCurrencyChanged();
}

namespace {
// Stores the value and tells whether it differed, so that each switch signals only on a real
// change.
bool change(bool &field, bool value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

void SessionContext::setTagEnabled(bool on)
{
    if (change(_tagEnabled, on))
        emit switchesChanged();
}

void SessionContext::setMultiCurrency(bool on)
{
    if (change(_multiCurrency, on))
        emit switchesChanged();
}

void SessionContext::setThousandsEnabled(bool on)
{
    if (change(_thousands, on))
        emit switchesChanged();
}

void SessionContext::setCurrentBookId(qint64 bookId)
{
    if (bookId == _currentBookId)
        return;
    _currentBookId = bookId;
    emit currentBookChanged();
}

void SessionContext::reset()
{
    const QSignalBlocker quiet(this);
    // Written straight to the fields. A follower that has kept an old value holds it until it
    // reads the session again.
    _userId.clear();
    _token.reset();
    _user.reset();
    _baseCurrency = kDefaultCurrency;
    _tagEnabled = false;
    _multiCurrency = false;
    _thousands = false;
    _currentBookId = -1;
}

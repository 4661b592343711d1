#pragma once

#include "core/presenter/presenter.h"

#include <QString>

// Changing the user's base currency: the server first, then the local
// setting (which the session context follows) and the two refresh events.
class BaseCurrencyPresenter : public Presenter {
public:
    explicit BaseCurrencyPresenter(QObject *parent = nullptr)
        : Presenter(parent)
    {
    }

    // The session's base currency.
    static QString current();
    static bool isCurrent(const QString &code) { return code == current(); }

    // A server refusal changes nothing locally and sends no event.
    QCoro::Task<Done> changeTo(QString code);

    static constexpr const char *kConfigKey = "basecur";
};

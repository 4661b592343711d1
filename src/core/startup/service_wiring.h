#pragma once

#include "common/json/json.h"

#include <QString>
#include <QStringList>

#include <optional>

// Connects the process-wide services to each other: the providers and hooks
// that each area leaves open for its neighbours. Run once before start-up's
// first step; nothing here reads a file or the network.
class ServiceWiring {
public:
    static void install();

    // The feedback client with its fixed configuration and the user's
    // identity (none: nobody signed in). Never fails.
    static void configureFeedback(const std::optional<Json> &user);

    // Text of a message key in the loaded catalogue; the key itself when the
    // catalogue has no such key.
    static QString messageText(const QString &key, const QStringList &args = {});
};

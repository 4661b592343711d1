#pragma once

#include <QString>
#include <functional>

// User-visible texts that records hand out (type names, rule displays).
// The text accessor owns the catalogues; records name the message key and
// carry its English text, which applies until a lookup is installed.
using RecordTextLookup = std::function<QString(const char *key, const QString &english)>;

QString recordText(const char *key, const char *english);
void setRecordTextLookup(RecordTextLookup lookup);

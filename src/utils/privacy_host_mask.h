#pragma once

#include <QString>

// The host of a URL with most letters hidden, for diagnostics that must
// not show the full host: "api.alpha.beta/x" gives "api.*a.beta".
QString sanitizeAndMaskHost(const QString &text);
// "*" followed by the label's last character; "*" for an empty label.
QString _maskLabel(const QString &label);

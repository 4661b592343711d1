#pragma once

#include <QString>

// The default book -1 keeps a name only once its user chose one. The name it
// shows until then is the app's own in the interface's language; a page
// saving it back sends that text, which is then no name of hers, whatever
// language it was shown in.
namespace DefaultBookName {
// Empty, or the app's default name in one of its languages.
bool isUnchosen(const QString &name);
} // namespace DefaultBookName

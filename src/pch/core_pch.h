#pragma once
// Headers most files of the core include, compiled once. Kept to what the
// sources really use: every file pays for loading all of it.
#include "core/coro/task_instantiations.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#pragma once
// The headers every file of the shared library includes, compiled once.
#include "common/json/json_instantiations.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

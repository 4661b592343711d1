#pragma once
// The headers most files of the server include, compiled once (its files
// are compiled one by one: each module registers itself through file-local
// objects of the same names, so they cannot share a unity batch).
#include "common/json/json_instantiations.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#pragma once
// Heavy headers compiled once for the core library and the core tests.
#include <QtCore>
#include <QtNetwork>
#include <QtSql>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <vector>

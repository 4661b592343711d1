#pragma once

#include <QString>

#include <functional>
#include <initializer_list>
#include <vector>

class Sql;
class Store;

// One numbered step of the schema. Steps run once each, in number order,
// each in its own transaction, and are recorded in "schema_migrations".
// Numbers are grouped by area so files never collide: 1-99 the foundation
// (accounts, uploads, configuration), 100-199 synchronisation, books and
// their lists; a new area takes the next free hundred.
struct Migration {
    int number = 0;
    const char *name = "";
    std::function<void(Sql &)> apply;
};

namespace Migrations {
// Registered from a static object in the file that owns the steps:
//   static const MigrationSteps steps { { 101, "bills", [](Sql &s) { ... } } };
void add(Migration step);
std::vector<Migration> all(); // sorted by number
// Brings the store up to the highest step; throws StoreError.
void apply(Store &store);
} // namespace Migrations

struct MigrationSteps {
    MigrationSteps(std::initializer_list<Migration> steps)
    {
        for (const Migration &m : steps)
            Migrations::add(m);
    }
};

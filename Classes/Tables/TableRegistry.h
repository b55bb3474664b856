#pragma once
// The 20 data tables in their start-up order. Rows of some tables copy names and icons from
// tables earlier in this order, so loading follows it.

#include <array>
#include <cstddef>
#include <functional>

#include "Tables/TableBase.h"

namespace TableRegistry {

struct Entry {
    const char* className;
    TableBase* (*table)();  // the singleton, created on first use
    void (*release)();
};

constexpr std::size_t kTableCount = 20;
// The language texts are loaded after this many tables (after TableBattleBuildProperty).
constexpr std::size_t kTextsAfter = 8;

const std::array<Entry, kTableCount>& entries();

// Loads every table in order through LoadTableFromJsonFile(); `afterTextsPoint` runs once after
// the first kTextsAfter tables. True only when every table loaded.
bool loadAll(const std::function<void()>& afterTextsPoint = {});
// Releases every table singleton.
void releaseAll();

}  // namespace TableRegistry

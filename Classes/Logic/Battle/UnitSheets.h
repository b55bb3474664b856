#pragma once
// The sprite sheets of the unit armatures: the sheet number is written in three digits inside the
// armature's name.

#include <cstddef>
#include <string>

// The three-digit number at `at` of the name when it lies in 0..count-1, else -1.
int unitSheetNumber(const std::string& name, std::size_t at, int count);
// Loads sheet n of the stem and its effect sheet, and lists both for unloading after the battle.
void loadUnitSheets(const std::string& stem, int n);

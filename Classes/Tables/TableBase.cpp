/*
 * Loads a table from a file, a scrambled buffer or ready JSON. File and buffer bytes are
 * unscrambled and parsed, and all routes end in addRows(), which hands each object to the derived
 * class's AddRow(). Problems with single keys are collected during that pass and logged per table,
 * not per row. A false result means that no rows were added by that load; flawed rows alone do not
 * cause it.
 */
#include "Tables/TableBase.h"

#include <json/reader.h>

#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <map>
#include <memory>

#include "Tables/TableField.h"
#include "Tables/TableLog.h"
#include "Tables/TableRegistry.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/ResetRegistry.h"
#include "engine/FileUtils.h"

namespace {

// Whole file in binary mode: the data folders may be read-only, so no update mode.
bool readWholeFile(const std::string& fullPath, std::string& bytes) {
    std::FILE* file = std::fopen(fullPath.c_str(), "rb");
    if (!file) return false;
    bytes.clear();
    char chunk[16384];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
    // fread() returns 0 both at the end of the file and on an error, so only ferror() tells a
    // complete read from a broken one. It has to be asked before the file is closed.
    bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// "\"key\" in n row(s), ..." for one log line per table.
std::string summary(const std::map<std::string, int>& counts) {
    std::string out;
    // The map is ordered by key, so the log lists the keys alphabetically.
    for (const auto& [key, n] : counts) {
        if (!out.empty()) out += ", ";
        out += fmt::format("\"{}\" in {} row(s)", key, n);
    }
    return out;
}

}  // namespace

// Here rather than beside the registry: whoever links one table links this file, and so the
// reset of all twenty.
GAME_JOIN_RESET("Tables", [] { TableRegistry::releaseAll(); });

bool TableBase::LoadTableFromJsonFile() {
    // Clearing comes first, so a failed load leaves the table empty rather than holding old rows.
    Clear();
    return LoadTableFromJsonFile(GetJasonFileName());
}

// Does not clear: called directly, it adds the file's rows to those already held.
bool TableBase::LoadTableFromJsonFile(const char* fileName) {
    if (fileName == nullptr) {
        TableLog::problem("FAILED to load a table: no file name");
        return false;
    }
    TableLog::info(fileName);
    std::string path = std::string("tables/") + fileName;
    std::string fullPath = engine::FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        TableLog::problem(fmt::format("FAILED to load table {}: no search path holds it", path));
        return false;
    }
    std::string bytes;
    if (!readWholeFile(fullPath, bytes)) {
        TableLog::problem(fmt::format("FAILED to load table {}: cannot read {}", path, fullPath));
        return false;
    }
    // Changes the bytes in place and must come before parsing, since the file content is not JSON
    // until then.
    pXorCoding(bytes.data(), bytes.size());
    return parseAndAdd(bytes.data(), bytes.size(), path);
}

bool TableBase::loadFromJson(const Json::Value& rows) {
    Clear();
    return addRows(rows, GetJasonFileName());
}

// The caller's buffer is altered by the unscrambling, so the same buffer cannot simply be loaded a
// second time. Null data with a length is refused, after the table has already been cleared.
bool TableBase::loadFromScrambledBuffer(char* data, std::size_t length, const char* name) {
    Clear();
    std::string label = name ? name : "(buffer)";
    if (data == nullptr && length != 0) return false;
    if (length) pXorCoding(data, length);
    return parseAndAdd(data, length, label);
}

bool TableBase::parseAndAdd(const char* data, std::size_t length, const std::string& name) {
    Json::CharReaderBuilder builder;
    // Comments in the JSON are not kept, as nothing here reads them.
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // Null can arrive here with length 0; the empty string gives the reader a valid range, and the
    // load then fails as an empty document.
    const char* begin = data ? data : "";
    bool parsed = false;
    try {
        parsed = reader->parse(begin, begin + length, &root, &errors);
    } catch (const std::exception& e) {
        // The reader throws instead of reporting on some input (nesting beyond its limit).
        errors = e.what();
    }
    if (!parsed) {
        // The reader's error text can span several lines; only the first goes into the log.
        // Without a line break, find() returns npos and the whole text is used.
        TableLog::problem(fmt::format("FAILED to load table {}: not valid JSON ({})", name,
                                      errors.substr(0, errors.find('\n'))));
        return false;
    }
    return addRows(root, name);
}

bool TableBase::addRows(const Json::Value& root, const std::string& name) {
    if (!root.isArray()) {
        TableLog::problem(fmt::format("FAILED to load table {}: not an array", name));
        return false;
    }
    // Counting starts after the array check, so the early return cannot leave a count open. The
    // field readers called by AddRow() report to this count, which endMissCount() closes and
    // returns.
    TableField::beginMissCount();
    // A stray number or string is no row: read as one it would stand for key 0.
    int notObjects = 0;
    for (const Json::Value& row : root) {
        if (row.isObject()) {
            // The result of AddRow() is not examined, so a row returning false would not stop the
            // load.
            AddRow(row);
        } else {
            ++notObjects;
        }
    }
    TableField::Misses misses = TableField::endMissCount();
    if (notObjects > 0)
        TableLog::problem(
            fmt::format("table {}: {} element(s) that are not objects skipped", name, notObjects));
    if (!misses.missing.empty())
        TableLog::problem(fmt::format("table {}: missing keys {}", name, summary(misses.missing)));
    if (!misses.wrongType.empty())
        TableLog::problem(fmt::format("table {}: keys of a wrong type {}", name, summary(misses.wrongType)));
    if (!misses.outOfRange.empty())
        TableLog::problem(
            fmt::format("table {}: numbers out of range (read as 0) {}", name, summary(misses.outOfRange)));
    for (const auto& [what, n] : misses.unresolved)
        TableLog::problem(fmt::format("table {}: {} ({} row(s))", name, what, n));
    // Also reached for an empty array and after logged problems: true means that the rows were
    // gone through, not that they were complete.
    return true;
}

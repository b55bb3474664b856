#pragma once
// Base of the static data tables. Each table is a process-wide singleton that owns one row record
// per element of its JSON array under "tables/" and answers lookups by key. Row pointers handed out
// stay valid until the table is cleared or reloaded.

#include <json/value.h>

#include <cstddef>
#include <string>

class TableBase {
  public:
    virtual ~TableBase() = default;

    // Deletes every row the table owns.
    virtual void Clear() {}
    // The table's file name under "tables/", e.g. "constant.json".
    virtual const char* GetJasonFileName() const = 0;
    // Builds one row from one array element and stores it.
    virtual bool AddRow(const Json::Value& row) { return true; }
    // Number of rows held.
    virtual std::size_t getRowCount() const = 0;

    // Clears, then loads the table's own file.
    bool LoadTableFromJsonFile();
    // Adds the rows of one scrambled file found through the search paths as "tables/" + fileName.
    // A null name, a missing or unreadable file, text that does not parse or a document that is
    // not an array adds no rows, logs a FAILED line naming the file and returns false.
    bool LoadTableFromJsonFile(const char* fileName);

    // Clears and fills the table from an already parsed array (tests, tools). False, and no rows,
    // when `rows` is not an array.
    bool loadFromJson(const Json::Value& rows);
    // Clears, unscrambles `data` in place and fills the table from exactly `length` bytes; the
    // buffer needs no terminator. `name` only labels the log lines.
    bool loadFromScrambledBuffer(char* data, std::size_t length, const char* name);

  private:
    bool parseAndAdd(const char* data, std::size_t length, const std::string& name);
    bool addRows(const Json::Value& root, const std::string& name);
};

#pragma once
// The two row stores of the tables: keyed (ordered map, first or last row of a key wins) and
// listed (file order, searched front to back). Both own their rows.

#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

template <class Key, class Row>
class KeyedRows {
  public:
    using Map = std::map<Key, std::unique_ptr<Row>>;

    // Keeps the row already stored under `key`; the new one is dropped.
    void addFirstWins(const Key& key, std::unique_ptr<Row> row) { rows_.try_emplace(key, std::move(row)); }
    // Replaces the row stored under `key`.
    void addLastWins(const Key& key, std::unique_ptr<Row> row) { rows_[key] = std::move(row); }

    Row* find(const Key& key) const {
        auto it = rows_.find(key);
        return it == rows_.end() ? nullptr : it->second.get();
    }
    // Stores the row in *out and returns true when the key exists; *out is untouched otherwise.
    bool tryGet(const Key& key, Row** out) const {
        Row* row = find(key);
        if (!row) return false;
        if (out) *out = row;
        return true;
    }
    void clear() { rows_.clear(); }
    std::size_t size() const { return rows_.size(); }
    const Map& all() const { return rows_; }

  private:
    Map rows_;
};

template <class Row>
class ListedRows {
  public:
    using List = std::vector<std::unique_ptr<Row>>;

    Row* add(std::unique_ptr<Row> row) {
        rows_.push_back(std::move(row));
        return rows_.back().get();
    }
    // First row, in file order, for which `match` holds.
    template <class Match>
    Row* findFirst(Match&& match) const {
        for (const auto& row : rows_)
            if (match(*row)) return row.get();
        return nullptr;
    }
    void clear() { rows_.clear(); }
    std::size_t size() const { return rows_.size(); }
    const List& all() const { return rows_; }

  private:
    List rows_;
};

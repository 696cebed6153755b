#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "devserver/common/result.h"

namespace devserver {

// One prepared statement; finalized when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);

    bool valid() const { return stmt_ != nullptr; }

    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, std::int64_t number);
    Statement& bind(int index, std::nullopt_t);
    Statement& bind(int index, const std::optional<std::string>& text);
    Statement& bind(int index, const std::optional<std::int64_t>& number);

    // Advances to the next row: true while a row is there, false at the end or on failure
    // (see failed()).
    bool step();
    // Runs a statement that returns no rows; false when SQLite refused it.
    bool run();
    bool failed() const { return failed_; }
    // Makes the statement ready to run again with new bindings.
    void reset();

    // Typed readers of the current row's columns. The optional ones answer none for
    // SQL NULL; json() answers null for NULL and for text that is not JSON.
    std::string text(int column) const;
    std::optional<std::string> optional_text(int column) const;
    std::int64_t integer(int column) const;
    std::optional<std::int64_t> optional_integer(int column) const;
    nlohmann::json json(int column) const;

    // Steps through every row and answers what `read` makes of each one.
    template <class Read>
    auto all(Read read) -> std::vector<std::invoke_result_t<Read, const Statement&>> {
        std::vector<std::invoke_result_t<Read, const Statement&>> rows;
        while (step()) {
            rows.push_back(read(*this));
        }
        return rows;
    }
    // The first row as `read` makes it; none when there is no row.
    template <class Read>
    auto first(Read read) -> std::optional<std::invoke_result_t<Read, const Statement&>> {
        if (!step()) {
            return std::nullopt;
        }
        return read(*this);
    }

private:
    struct Finalize {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    std::unique_ptr<sqlite3_stmt, Finalize> stmt_;
    bool failed_ = false;
};

// The SQLite database. One connection shared by every request thread; callers hold
// lock() for the length of one operation so multi-statement work is not interleaved.
class Store {
public:
    // path ":memory:" keeps everything in memory.
    static Result<std::unique_ptr<Store>> open(const std::string& path);

    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(mutex_); }

    Statement prepare(std::string_view sql) { return Statement(db_.get(), sql); }
    bool exec(const char* sql);
    std::string last_error() const;
    int changes() const { return sqlite3_changes(db_.get()); }

    // Reads and writes of the settings table (small values the stand-in keeps across runs).
    std::optional<std::string> setting(const std::string& key);
    bool set_setting(const std::string& key, const std::string& value);

private:
    struct Close {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    explicit Store(sqlite3* db) : db_(db) {}
    Status migrate();

    std::unique_ptr<sqlite3, Close> db_;
    std::mutex mutex_;
};

}  // namespace devserver

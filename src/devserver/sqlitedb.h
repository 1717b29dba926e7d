#pragma once

#include <QString>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

// A failed SQLite call; the devserver answers it with code 3 or 2.
class TSqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value bound to or read from a statement: NULL, integer, real or text.
using TSqlValue = std::variant<std::monostate, int64_t, double, QString>;

// One prepared statement; parameters are bound by position from 1.
class TSqliteStatement {
public:
    TSqliteStatement(sqlite3* db, const std::string& sql);

    void bind(int index, const TSqlValue& value);
    void bindInt(int index, int64_t value);
    void bindDouble(int index, double value);
    void bindText(int index, const QString& value);
    void bindNull(int index);

    // True while a row is available.
    bool step();
    void reset();

    int columnCount() const;
    bool isNull(int col) const;
    int64_t columnInt(int col) const;
    double columnDouble(int col) const;
    QString columnText(int col) const;
    // The column's UTF-8 bytes, valid until the next step.
    std::string_view columnUtf8(int col) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* s) const;
    };
    sqlite3* m_db;
    std::unique_ptr<sqlite3_stmt, Finalizer> m_stmt;
};

// One connection. Not shared between threads at the same time.
class TSqliteDb {
public:
    explicit TSqliteDb(const QString& path);

    void exec(const std::string& sql);
    TSqliteStatement prepare(const std::string& sql) { return TSqliteStatement(m_db.get(), sql); }
    int64_t lastInsertId() const;
    int changes() const;
    sqlite3* handle() const { return m_db.get(); }

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Closer> m_db;
};

// Commits on commit(), rolls back when left without it.
class TSqliteTransaction {
public:
    explicit TSqliteTransaction(TSqliteDb& db, bool immediate = true);
    ~TSqliteTransaction();
    void commit();
    TSqliteTransaction(const TSqliteTransaction&) = delete;
    TSqliteTransaction& operator=(const TSqliteTransaction&) = delete;

private:
    TSqliteDb& m_db;
    bool m_done = false;
};

/*
 * RAII wrappers over the SQLite C API. TSqliteDb owns the connection and prepares TSqliteStatement
 * objects that keep its raw handle, so a statement must not outlive its database. A statement is
 * bound, stepped until step returns false, and reset for reuse. TSqliteTransaction begins in its
 * constructor and rolls back in its destructor unless commit succeeded. A failing call is thrown
 * as TSqliteError carrying SQLite's own message.
 */
#include "devserver/sqlitedb.h"

#include <sqlite3.h>

namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what)
{
    // A null handle has no message to read, so only the word "sqlite" follows.
    throw TSqliteError(what + ": " + (db ? sqlite3_errmsg(db) : "sqlite"));
}

} // namespace

void TSqliteStatement::Finalizer::operator()(sqlite3_stmt* s) const
{
    sqlite3_finalize(s);
}

TSqliteStatement::TSqliteStatement(sqlite3* db, const std::string& sql) : m_db(db)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
        // Finalizing here releases any partial statement, and finalizing a null one does nothing.
        // The SQL in the message is cut to 200 characters.
        sqlite3_finalize(raw);
        fail(db, "prepare [" + sql.substr(0, 200) + "]");
    }
    m_stmt.reset(raw);
}

void TSqliteStatement::bind(int index, const TSqlValue& value)
{
    // An empty variant (std::monostate) binds NULL.
    if (std::holds_alternative<int64_t>(value))
        bindInt(index, std::get<int64_t>(value));
    else if (std::holds_alternative<double>(value))
        bindDouble(index, std::get<double>(value));
    else if (std::holds_alternative<QString>(value))
        bindText(index, std::get<QString>(value));
    else
        bindNull(index);
}

void TSqliteStatement::bindInt(int index, int64_t value)
{
    if (sqlite3_bind_int64(m_stmt.get(), index, value) != SQLITE_OK)
        fail(m_db, "bind");
}

void TSqliteStatement::bindDouble(int index, double value)
{
    if (sqlite3_bind_double(m_stmt.get(), index, value) != SQLITE_OK)
        fail(m_db, "bind");
}

void TSqliteStatement::bindText(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed when
    // this method returns.
    if (sqlite3_bind_text(m_stmt.get(), index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT)
        != SQLITE_OK)
        fail(m_db, "bind");
}

void TSqliteStatement::bindNull(int index)
{
    if (sqlite3_bind_null(m_stmt.get(), index) != SQLITE_OK)
        fail(m_db, "bind");
}

bool TSqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other result code is thrown, including SQLITE_BUSY after the busy timeout; fail never
    // returns, so no value follows.
    fail(m_db, "step");
}

void TSqliteStatement::reset()
{
    sqlite3_reset(m_stmt.get());
    // Clearing the bindings means a reused statement never runs with the previous values. Columns
    // are read from index 0, while parameters bind from 1.
    sqlite3_clear_bindings(m_stmt.get());
}

int TSqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt.get());
}

bool TSqliteStatement::isNull(int col) const
{
    return sqlite3_column_type(m_stmt.get(), col) == SQLITE_NULL;
}

int64_t TSqliteStatement::columnInt(int col) const
{
    return sqlite3_column_int64(m_stmt.get(), col);
}

double TSqliteStatement::columnDouble(int col) const
{
    return sqlite3_column_double(m_stmt.get(), col);
}

QString TSqliteStatement::columnText(int col) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt.get(), col));
    if (!text)
        return QString();
    // The byte count is taken after sqlite3_column_text so that it matches the UTF-8 form just
    // produced; a NULL column gives a null QString.
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt.get(), col));
}

std::string_view TSqliteStatement::columnUtf8(int col) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt.get(), col));
    if (!text)
        return {};
    return std::string_view(text, size_t(sqlite3_column_bytes(m_stmt.get(), col)));
}

void TSqliteDb::Closer::operator()(sqlite3* db) const
{
    sqlite3_close_v2(db);
}

TSqliteDb::TSqliteDb(const QString& path)
{
    sqlite3* raw = nullptr;
    const QByteArray p = path.toUtf8();
    const int rc = sqlite3_open_v2(p.constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                                   nullptr);
    // The handle is owned before rc is checked, because SQLite may return one even when opening
    // fails; fail reads its message, and Closer then closes it.
    m_db.reset(raw);
    if (rc != SQLITE_OK)
        fail(raw, "open " + p.toStdString());
    // Waits up to 10 seconds on a locked database before a call fails. SQLite leaves foreign-key
    // checks off on each new connection unless they are switched on as here.
    sqlite3_busy_timeout(raw, 10000);
    exec("PRAGMA foreign_keys = ON");
}

void TSqliteDb::exec(const std::string& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(m_db.get(), sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : "exec";
        // SQLite allocates the error text, so it is freed with sqlite3_free before the throw.
        sqlite3_free(err);
        throw TSqliteError(msg + " [" + sql.substr(0, 200) + "]");
    }
}

int64_t TSqliteDb::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db.get());
}

int TSqliteDb::changes() const
{
    return sqlite3_changes(m_db.get());
}

TSqliteTransaction::TSqliteTransaction(TSqliteDb& db, bool immediate) : m_db(db)
{
    // BEGIN IMMEDIATE takes the write lock at once, so a later write inside the transaction does
    // not fail while waiting for it.
    m_db.exec(immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

TSqliteTransaction::~TSqliteTransaction()
{
    if (!m_done) {
        // A destructor must not throw, so a failed rollback is dropped.
        try {
            m_db.exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void TSqliteTransaction::commit()
{
    m_db.exec("COMMIT");
    // This is set only after COMMIT succeeds; if COMMIT throws, the destructor still tries
    // ROLLBACK.
    m_done = true;
}

#pragma once

#include "devserver/sqlitedb.h"

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// The dev server's SQLite database: a small pool of connections (one per
// worker in use, WAL mode) and one process-wide writer lock, so that write
// transactions never wait on each other inside SQLite. ":memory:" gets a
// single connection, since every in-memory connection is a database of its own.
class TDevDatabase {
public:
    // Opens or creates the file and brings its schema to the latest version.
    explicit TDevDatabase(const QString& path);

    class Lease {
    public:
        Lease(TDevDatabase& owner, std::unique_ptr<TSqliteDb> db) : m_owner(owner), m_db(std::move(db)) {}
        ~Lease() { m_owner.release(std::move(m_db)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        TSqliteDb& operator*() const { return *m_db; }
        TSqliteDb* operator->() const { return m_db.get(); }

    private:
        TDevDatabase& m_owner;
        std::unique_ptr<TSqliteDb> m_db;
    };

    Lease acquire();
    // Held by every write transaction.
    std::unique_lock<std::mutex> lockWrites() { return std::unique_lock<std::mutex>(m_writeMutex); }

    int schemaVersion();
    static int latestSchemaVersion();

private:
    std::unique_ptr<TSqliteDb> open();
    void release(std::unique_ptr<TSqliteDb> db);
    void migrate(TSqliteDb& db);

    QString m_path;
    bool m_inMemory = false;
    int m_opened = 0;
    std::mutex m_poolMutex;
    std::condition_variable m_poolFree;
    std::vector<std::unique_ptr<TSqliteDb>> m_free;
    std::mutex m_writeMutex;
};

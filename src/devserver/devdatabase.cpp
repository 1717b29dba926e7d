/*
 * Opens the dev server's SQLite database, restricts its files to the owner, brings the schema to
 * the latest version through an ordered list of migration steps, and lends connections from a
 * bounded pool. The constructor counts its first connection as opened, migrates with it, and
 * releases it as the pool's first free connection. Acquire reuses a free connection or opens a new
 * one up to the limit, blocking otherwise; release returns it and wakes one waiter. The table
 * schema_versione holds one row with the number of steps applied.
 */
#include "devserver/devdatabase.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "devserver/beanstore.h"
#include "model/dbbeans.h"

#include <functional>

namespace {

constexpr int kMaxConnections = 16;

void createBeanTables(TSqliteDb& db)
{
// One create statement for each bean table listed by CV_DB_TABLES.
#define CV_DEV_CREATE(t) db.exec(cvstore::createTableSql<TCvDbBean##t>());
    CV_DB_TABLES(CV_DEV_CREATE)
#undef CV_DEV_CREATE
}

// Each step brings the schema from version i to i + 1; never edit a released
// step, append a new one.
const std::vector<std::function<void(TSqliteDb&)>>& migrations()
{
    static const std::vector<std::function<void(TSqliteDb&)>> steps = {
        [](TSqliteDb& db) {
            createBeanTables(db);
            // Which customers a user may work for.
            db.exec("CREATE TABLE utente_cliente (id_utente INTEGER NOT NULL, id_cliente INTEGER NOT NULL, "
                    "PRIMARY KEY (id_utente, id_cliente))");
            // The salted hash of the password digest; utente.password is never filled.
            db.exec("CREATE TABLE credenziale (id_utente INTEGER PRIMARY KEY, salt TEXT NOT NULL, "
                    "hash TEXT NOT NULL, iterazioni INTEGER NOT NULL)");
            // Customers whose shop connector is made to fail (admin switch).
            db.exec("CREATE TABLE connettore_guasto (id_cliente INTEGER PRIMARY KEY)");
            db.exec("CREATE INDEX spedizione_cliente ON spedizione (id_cliente, id_spedizione_stato)");
            db.exec("CREATE INDEX collo_spedizione ON collo (id_spedizione)");
            db.exec("CREATE INDEX servizio_spedizione ON spedizione_servizio_supplemento (id_spedizione)");
            db.exec("CREATE INDEX avanzamento_collo ON tracking_avanzamento (id_collo)");
            db.exec("CREATE INDEX localita_cap ON localita (cap)");
        },
        [](TSqliteDb& db) {
            // Numbering of waybills and parcel codes of the simulated courier.
            db.exec("CREATE TABLE contatore (nome TEXT PRIMARY KEY, valore INTEGER NOT NULL)");
            db.exec("INSERT INTO contatore (nome, valore) VALUES ('ldv', 0), ('collo', 0), ('ordine_shop', 1000)");
        },
    };
    // The list is built once, on the first call, as a function-local static.
    return steps;
}

} // namespace

namespace {

void soloProprietario(const QString& path, bool crea = true)
{
    // A path starting with "file:" is not used as a plain file name here, so it is left alone.
    if (path.startsWith(QLatin1String("file:")))
        return;
    const QByteArray p = QFile::encodeName(path);
    if (crea) {
        // Creating the file empty with mode 0600 before SQLite opens it means it never exists with
        // wider permissions.
        const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    ::chmod(p.constData(), 0600);
}

} // namespace

int TDevDatabase::latestSchemaVersion()
{
    // Step i leads to version i + 1, so two steps give version 2.
    return static_cast<int>(migrations().size());
}

TDevDatabase::TDevDatabase(const QString& path) : m_path(path)
{
    // An empty path also means an in-memory database.
    m_inMemory = path == QLatin1String(":memory:") || path.isEmpty();
    if (m_inMemory)
        m_path = QStringLiteral(":memory:");
    // The file holds password hashes and FTP passwords: owner only, also when
    // an older server created it readable by everyone.
    if (!m_inMemory)
        soloProprietario(m_path);
    // Counts the connection opened just below, so the pool limit includes it.
    m_opened = 1;
    auto db = open();
    migrate(*db);
    release(std::move(db));
    // The -wal and -shm files appear only once WAL mode is on, so they are not created here, only
    // restricted.
    if (!m_inMemory)
        for (const char* suffisso : {"-wal", "-shm"})
            soloProprietario(m_path + QLatin1String(suffisso), false);
}

std::unique_ptr<TSqliteDb> TDevDatabase::open()
{
    auto db = std::make_unique<TSqliteDb>(m_path);
    if (!m_inMemory) {
        db->exec("PRAGMA journal_mode = WAL");
        db->exec("PRAGMA synchronous = NORMAL");
    }
    return db;
}

TDevDatabase::Lease TDevDatabase::acquire()
{
    std::unique_lock<std::mutex> lock(m_poolMutex);
    // Each connection to ":memory:" is a separate database, so only one may exist.
    const int limit = m_inMemory ? 1 : kMaxConnections;
    m_poolFree.wait(lock, [&] { return !m_free.empty() || m_opened < limit; });
    if (!m_free.empty()) {
        auto db = std::move(m_free.back());
        m_free.pop_back();
        return Lease(*this, std::move(db));
    }
    // Counted under the lock, so concurrent callers respect the limit while the open itself runs
    // unlocked.
    ++m_opened;
    lock.unlock();
    try {
        return Lease(*this, open());
    } catch (...) {
        // A failed open gives its slot back and wakes a waiter that can try instead.
        std::lock_guard<std::mutex> again(m_poolMutex);
        --m_opened;
        m_poolFree.notify_one();
        throw;
    }
}

void TDevDatabase::release(std::unique_ptr<TSqliteDb> db)
{
    std::lock_guard<std::mutex> lock(m_poolMutex);
    if (db)
        m_free.push_back(std::move(db));
    m_poolFree.notify_one();
}

int TDevDatabase::schemaVersion()
{
    auto db = acquire();
    auto st = db->prepare("SELECT versione FROM schema_versione");
    // With no row the version is 0.
    return st.step() ? static_cast<int>(st.columnInt(0)) : 0;
}

void TDevDatabase::migrate(TSqliteDb& db)
{
    auto lock = lockWrites();
    db.exec("CREATE TABLE IF NOT EXISTS schema_versione (versione INTEGER NOT NULL)");
    int version = 0;
    {
        auto st = db.prepare("SELECT versione FROM schema_versione");
        if (st.step())
            version = static_cast<int>(st.columnInt(0));
        else
            db.exec("INSERT INTO schema_versione (versione) VALUES (0)");
    }
    const auto& steps = migrations();
    // A database migrated by newer code is refused rather than used with an unknown schema.
    if (version > int(steps.size()))
        throw TSqliteError("database di una versione più recente (" + std::to_string(version) + ")");
    for (int i = version; i < int(steps.size()); ++i) {
        // Each step commits together with its version bump, so a failure leaves the version at the
        // last completed step; from version 1 only step index 1 runs, giving 2.
        TSqliteTransaction tx(db);
        steps[i](db);
        auto st = db.prepare("UPDATE schema_versione SET versione = ?");
        st.bindInt(1, i + 1);
        st.step();
        tx.commit();
    }
}

#pragma once

// Generic storage of DB beans in SQLite: one table per bean class, one column
// per entry of its static columns[] (Int -> INTEGER, Dbl and Dt -> REAL, Str ->
// TEXT), the first column being the row id. Only assigned columns are written,
// which is what the assigned flags mean on the wire; NULL columns come back
// unassigned. Table and column names come from the compiled table description
// only; every value travels as a bound parameter.

#include "devserver/limiticolonne.h"
#include "devserver/sqlitedb.h"
#include "model/dbbeans.h"
#include "model/filtri.h"

#include <QDate>

#include <QDateTime>

#include <string>
#include <vector>

namespace cvstore {

struct ColumnRef {
    const CvColumnInfo* info = nullptr;
    void* value = nullptr;
    bool* assigned = nullptr;
};

// Visits the bean's columns in order; parents and child lists are skipped.
class ColumnCollector {
public:
    ColumnCollector(std::vector<ColumnRef>& out, const CvColumnInfo* cols) : m_out(out), m_cols(cols) {}
    void field(const char*, int32_t& v) { add(&v); }
    void field(const char*, double& v) { add(&v); }
    void field(const char*, QString& v) { add(&v); }
    void field(const char*, bool& flag) { m_out.back().assigned = &flag; }
    template <class B> void parent(const char*, std::unique_ptr<B>&) {}
    template <class B> void childList(const char*, CvBeanList<B>&) {}

private:
    void add(void* v)
    {
        ColumnRef r;
        r.info = &m_cols[m_out.size()];
        r.value = v;
        m_out.push_back(r);
    }
    std::vector<ColumnRef>& m_out;
    const CvColumnInfo* m_cols;
};

// Fills `refs` (emptied first, its capacity kept) with the bean's columns.
template <class B> void columnsInto(B& bean, std::vector<ColumnRef>& refs)
{
    refs.clear();
    ColumnCollector c(refs, B::columns);
    bean.visit(c);
}

template <class B> std::vector<ColumnRef> columnsOf(B& bean)
{
    std::vector<ColumnRef> refs;
    refs.reserve(std::size(B::columns));
    columnsInto(bean, refs);
    return refs;
}

inline const char* sqlType(CvColKind k)
{
    switch (k) {
    case CvColKind::Int: return "INTEGER";
    case CvColKind::Dbl:
    case CvColKind::Dt: return "REAL";
    case CvColKind::Str: return "TEXT";
    }
    return "TEXT";
}

inline TSqlValue valueOf(const ColumnRef& r)
{
    switch (r.info->kind) {
    case CvColKind::Int: return int64_t(*static_cast<int32_t*>(r.value));
    case CvColKind::Dbl:
    case CvColKind::Dt: return *static_cast<double*>(r.value);
    case CvColKind::Str: return *static_cast<QString*>(r.value);
    }
    return {};
}

inline void readInto(const ColumnRef& r, TSqliteStatement& st, int col)
{
    if (st.isNull(col))
        return;
    switch (r.info->kind) {
    case CvColKind::Int: *static_cast<int32_t*>(r.value) = static_cast<int32_t>(st.columnInt(col)); break;
    case CvColKind::Dbl:
    case CvColKind::Dt: *static_cast<double*>(r.value) = st.columnDouble(col); break;
    case CvColKind::Str: *static_cast<QString*>(r.value) = st.columnText(col); break;
    }
    *r.assigned = true;
}

// The last text read in one column of a query: a row with the same bytes
// there (the sender of every order, the country, the user who wrote the row)
// shares its QString instead of converting and allocating it again.
struct UltimoTesto {
    std::string byte;
    QString testo;
};

inline void readInto(const ColumnRef& r, TSqliteStatement& st, int col, UltimoTesto& ultimo)
{
    if (r.info->kind != CvColKind::Str) {
        readInto(r, st, col);
        return;
    }
    if (st.isNull(col))
        return;
    const std::string_view byte = st.columnUtf8(col);
    if (byte != ultimo.byte) {
        ultimo.byte.assign(byte);
        ultimo.testo = QString::fromUtf8(byte.data(), qsizetype(byte.size()));
    }
    *static_cast<QString*>(r.value) = ultimo.testo;
    *r.assigned = true;
}

template <class B> const char* idColumn()
{
    return B::columns[0].name;
}

template <class B> std::string createTableSql()
{
    std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + B::tableName + " (";
    bool first = true;
    for (const CvColumnInfo& c : B::columns) {
        if (!first)
            sql += ", ";
        sql += c.name;
        sql += ' ';
        sql += sqlType(c.kind);
        if (first)
            sql += " PRIMARY KEY";
        first = false;
    }
    return sql + ")";
}

template <class B> std::string selectColumnsSql(const char* alias = "s")
{
    std::string sql;
    for (const CvColumnInfo& c : B::columns) {
        if (!sql.empty())
            sql += ", ";
        sql += std::string(alias) + "." + c.name;
    }
    return sql;
}

// Every assigned text must fit its column (limiticolonne::TTestoTroppoLungo otherwise).
template <class B> void checkTextSizes(const std::vector<ColumnRef>& refs)
{
    for (const ColumnRef& r : refs)
        if (r.info->kind == CvColKind::Str && *r.assigned)
            limiticolonne::controlla(B::tableName, r.info->name, *static_cast<const QString*>(r.value));
}

// Inserts the assigned columns; the id column is taken only when keepId.
// Returns the new row id.
template <class B> int insertRow(TSqliteDb& db, B& bean, bool keepId = false)
{
    auto refs = columnsOf(bean);
    checkTextSizes<B>(refs);
    std::string cols, marks;
    std::vector<TSqlValue> values;
    for (size_t i = 0; i < refs.size(); ++i) {
        if (!*refs[i].assigned || (i == 0 && !keepId))
            continue;
        if (!cols.empty()) {
            cols += ", ";
            marks += ", ";
        }
        cols += refs[i].info->name;
        marks += "?";
        values.push_back(valueOf(refs[i]));
    }
    std::string sql = std::string("INSERT INTO ") + B::tableName;
    sql += cols.empty() ? std::string(" DEFAULT VALUES") : " (" + cols + ") VALUES (" + marks + ")";
    TSqliteStatement st = db.prepare(sql);
    for (size_t i = 0; i < values.size(); ++i)
        st.bind(int(i) + 1, values[i]);
    st.step();
    const int id = static_cast<int>(db.lastInsertId());
    *static_cast<int32_t*>(refs[0].value) = id;
    *refs[0].assigned = true;
    return id;
}

// Updates the assigned columns other than the id of the row with the bean's id.
// Returns the number of rows changed.
template <class B> int updateRow(TSqliteDb& db, B& bean)
{
    auto refs = columnsOf(bean);
    checkTextSizes<B>(refs);
    std::string set;
    std::vector<TSqlValue> values;
    for (size_t i = 1; i < refs.size(); ++i) {
        if (!*refs[i].assigned)
            continue;
        if (!set.empty())
            set += ", ";
        set += std::string(refs[i].info->name) + " = ?";
        values.push_back(valueOf(refs[i]));
    }
    if (set.empty())
        return 0;
    TSqliteStatement st =
        db.prepare(std::string("UPDATE ") + B::tableName + " SET " + set + " WHERE " + idColumn<B>() + " = ?");
    for (size_t i = 0; i < values.size(); ++i)
        st.bind(int(i) + 1, values[i]);
    st.bindInt(int(values.size()) + 1, *static_cast<int32_t*>(refs[0].value));
    st.step();
    return db.changes();
}

// A WHERE clause under construction: SQL text with "?" marks and their values.
struct TWhere {
    std::string sql;
    std::vector<TSqlValue> params;

    void add(const std::string& condition, std::vector<TSqlValue> values = {})
    {
        sql += sql.empty() ? "" : " AND ";
        sql += "(" + condition + ")";
        for (auto& v : values)
            params.push_back(std::move(v));
    }
    void addIn(const std::string& column, const std::vector<int>& ids)
    {
        if (ids.empty()) {
            add("0");
            return;
        }
        std::string marks;
        std::vector<TSqlValue> values;
        for (int id : ids) {
            marks += marks.empty() ? "?" : ", ?";
            values.emplace_back(int64_t(id));
        }
        add(column + " IN (" + marks + ")", std::move(values));
    }
    void bindTo(TSqliteStatement& st, int first = 1) const
    {
        for (size_t i = 0; i < params.size(); ++i)
            st.bind(first + int(i), params[i]);
    }
};

// Reads rows of B, named `alias` in `from` (which may join other tables that
// `where` names), in `orderBy` order.
template <class B>
CvBeanList<B> selectRowsFrom(TSqliteDb& db, const char* alias, const std::string& from, const TWhere& where,
                             const std::string& orderBy, int limit = -1)
{
    std::string sql = "SELECT " + selectColumnsSql<B>(alias) + " FROM " + from;
    if (!where.sql.empty())
        sql += " WHERE " + where.sql;
    sql += " ORDER BY " + orderBy;
    if (limit >= 0)
        sql += " LIMIT " + std::to_string(limit);
    TSqliteStatement st = db.prepare(sql);
    where.bindTo(st);
    CvBeanList<B> rows;
    std::vector<ColumnRef> refs;
    refs.reserve(std::size(B::columns));
    std::vector<UltimoTesto> ultimi(std::size(B::columns));
    while (st.step()) {
        // Only the columns come from the table: a parent row exists only where
        // the caller fills one, and is otherwise sent as absent.
        auto bean = cvbean::makeForReading<B>();
        columnsInto(*bean, refs);
        for (size_t i = 0; i < refs.size(); ++i)
            readInto(refs[i], st, int(i), ultimi[i]);
        rows.push_back(std::move(bean));
    }
    return rows;
}

// Reads rows of table B (alias s) matching `where`, in `orderBy` order.
template <class B>
CvBeanList<B> selectRows(TSqliteDb& db, const TWhere& where, const std::string& orderBy = {}, int limit = -1)
{
    return selectRowsFrom<B>(db, "s", std::string(B::tableName) + " AS s", where,
                             orderBy.empty() ? std::string("s.") + idColumn<B>() : orderBy, limit);
}

template <class B> std::unique_ptr<B> selectById(TSqliteDb& db, int id)
{
    TWhere w;
    w.add(std::string("s.") + idColumn<B>() + " = ?", {int64_t(id)});
    auto rows = selectRows<B>(db, w);
    return rows.empty() ? nullptr : std::move(rows.front());
}

// Turns every assigned condition of a filter bean into the WHERE clause.
class FilterConditions {
public:
    explicit FilterConditions(TWhere& where) : m_where(where) {}

    template <class T> void condition(const char* col, CvColKind, CvOperatore op, const T& value, bool assigned)
    {
        if (!assigned)
            return;
        std::string c = std::string("s.") + col + " " + sqlOperator(op) + " ?";
        if constexpr (std::is_same_v<T, QString>)
            m_where.add(c, {value});
        else if constexpr (std::is_same_v<T, int32_t>)
            m_where.add(c, {int64_t(value)});
        else
            m_where.add(c, {double(value)});
    }

    static const char* sqlOperator(CvOperatore op)
    {
        switch (op) {
        case CvOperatore::Uguale: return "=";
        case CvOperatore::Maggiore: return ">";
        case CvOperatore::MaggioreUguale: return ">=";
        case CvOperatore::Minore: return "<";
        case CvOperatore::MinoreUguale: return "<=";
        case CvOperatore::Like: return "LIKE";
        }
        return "=";
    }

private:
    TWhere& m_where;
};

template <class F> void addFilter(TWhere& where, F& filter)
{
    FilterConditions c(where);
    filter.visitConditions(c);
}

// Date-times travel as day counts since 1899-12-30.
inline double toGiorni(const QDateTime& t)
{
    static const QDate epoch(1899, 12, 30);
    return double(epoch.daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0;
}
inline double adesso()
{
    return toGiorni(QDateTime::currentDateTime());
}

} // namespace cvstore

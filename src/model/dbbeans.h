/*
 * Generates one row class per table from a single description: CV_DB_TABLES lists the tables, and
 * each CV_TABLE_ macro passes its columns, parents and children to whichever three callbacks it is
 * given, so members, the static columns array and visit all come from one list. visit sends each
 * column's value and then its assigned flag, in member order, so reordering a table description
 * changes the binary form. setCvDb<col> is the only member that sets a value and its flag
 * together; a direct write to cvDb<col> leaves the flag as it was, and the current-timestamp
 * setter sets the flags but keeps the old value.
 */
#pragma once

// TCvDbBean<table>: one row of a server table, generated from dbtables.h.
// Members per column, in column order: cvDb<col> (the value), assigned<col>
// (set together with the value by setCvDb<col>) and, for date-times only,
// isCurrentTimestamp<col> (memory only). Then the parent rows tab<table>
// (owned, possibly absent after decoding) and the child lists list<table>.
// The constructor builds the whole tree of empty parent rows; the decoder's
// constructor (cvbean::Unfilled) builds none and leaves them to the stream.
// Beans created while an answer is decoded share its cvbean::BeanArena.

#include "model/dbtables.h"
#include "model/beanarena.h"
#include "model/beanvisit.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Int is stored as int32_t, Dbl and Dt as double and Str as QString; Dt only adds the
// isCurrentTimestamp flag and its extra setter.
enum class CvColKind { Int, Dbl, Dt, Str };

struct CvColumnInfo {
    // The bare column name, the same text that visit prefixes with "cvDb" and "assigned".
    const char* name;
    CvColKind kind;
};

// Swallows a callback's arguments, so one expansion can pick out only the columns, parents or
// children it needs.
#define CV_NOTHING(...)

// Parent and child members name other tables' bean types, which may be defined later in the list.
// The destructor and moves are only declared in the class and defined in dbbeans.cpp, after every
// bean type is complete.
#define CV_FWD_DBBEAN(t) class TCvDbBean##t;
CV_DB_TABLES(CV_FWD_DBBEAN)
#undef CV_FWD_DBBEAN

#define CV_COL_MEMBER(kind, col) CV_COL_MEMBER_##kind(col)
#define CV_COL_MEMBER_Int(col) CV_COL_VALUE(int32_t, col)
#define CV_COL_MEMBER_Dbl(col) CV_COL_VALUE(double, col)
#define CV_COL_MEMBER_Str(col) CV_COL_VALUE(QString, col)
#define CV_COL_VALUE(type, col)                                                                               \
    type cvDb##col{};                                                                                         \
    bool assigned##col = false;                                                                               \
    void setCvDb##col(const type& v)                                                                          \
    {                                                                                                         \
        cvDb##col = v;                                                                                        \
        assigned##col = true;                                                                                 \
    }
#define CV_COL_MEMBER_Dt(col)                                                                                 \
    double cvDb##col = 0;                                                                                     \
    bool assigned##col = false;                                                                               \
    bool isCurrentTimestamp##col = false;                                                                     \
    void setCvDb##col(double v)                                                                               \
    {                                                                                                         \
        cvDb##col = v;                                                                                        \
        assigned##col = true;                                                                                 \
        isCurrentTimestamp##col = false;                                                                      \
    }                                                                                                         \
    void setCvDb##col##_currentTimestamp()                                                                    \
    {                                                                                                         \
        assigned##col = true;                                                                                 \
        isCurrentTimestamp##col = true;                                                                       \
    }
#define CV_PARENT_MEMBER(t) std::unique_ptr<TCvDbBean##t> tab##t;
#define CV_CHILD_MEMBER(t) CvBeanList<TCvDbBean##t> list##t;

#define CV_COL_VISIT(kind, col)                                                                               \
    v.field("cvDb" #col, cvDb##col);                                                                          \
    v.field("assigned" #col, assigned##col);
#define CV_PARENT_VISIT(t) v.parent("tab" #t, tab##t);
#define CV_CHILD_VISIT(t) v.childList("list" #t, list##t);
#define CV_COL_INFO(kind, col) CvColumnInfo{#col, CvColKind::kind},

#define CV_DEFINE_DBBEAN(t)                                                                                   \
    class TCvDbBean##t {                                                                                      \
    public:                                                                                                   \
        static constexpr const char* tableName = #t;                                                          \
        static constexpr const char* className = "TCvDbBean" #t;                                              \
        static constexpr CvColumnInfo columns[] = {CV_TABLE_##t(CV_COL_INFO, CV_NOTHING, CV_NOTHING)};        \
                                                                                                              \
        TCvDbBean##t();                                                                                       \
        explicit TCvDbBean##t(cvbean::Unfilled);                                                              \
        ~TCvDbBean##t();                                                                                      \
        TCvDbBean##t(TCvDbBean##t&&) noexcept;                                                                \
        TCvDbBean##t& operator=(TCvDbBean##t&&) noexcept;                                                     \
        TCvDbBean##t(const TCvDbBean##t&) = delete;                                                           \
        TCvDbBean##t& operator=(const TCvDbBean##t&) = delete;                                                \
        CV_BEAN_ARENA_ALLOCATION                                                                              \
                                                                                                              \
        CV_TABLE_##t(CV_COL_MEMBER, CV_PARENT_MEMBER, CV_CHILD_MEMBER)                                        \
                                                                                                              \
        void Pulisci();                                                                                       \
        bool almenoUnCampoAssigned() const;                                                                   \
        void serializza(CvlStream& s) const { cvbean::writeBinary(*this, s); }                                \
        void deserializza(CvlStream& s) { cvbean::readBinary(*this, s); }                                     \
        template <class V> void visit(V& v) { CV_TABLE_##t(CV_COL_VISIT, CV_PARENT_VISIT, CV_CHILD_VISIT) }   \
    };

CV_DB_TABLES(CV_DEFINE_DBBEAN)
#undef CV_DEFINE_DBBEAN

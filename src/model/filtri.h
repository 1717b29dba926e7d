/*
 * Turns each table's C entries into a filter class whose per-column members are value,
 * assigned-flag and setter triples chosen by column kind, plus a free-text condition. The same
 * column list is expanded three times inside the class, so the JSON visit, the binary visitWire
 * and the per-operator visitConditions always cover the same conditions. filtri.cpp builds Pulisci
 * on visitConditions. Parent and child-list entries are handed to CV_NOTHING.
 */
#pragma once

// TCvDbBeanFiltro<table>: a search on one table, generated from the same
// table description as the rows. Integer and date-time columns carry five
// conditions (=, >, >=, <, <=), strings two (= and LIKE), doubles one; each
// condition is a value and its assigned flag, set together by its setter.
// The binary form writes ">=" before ">", unlike the declaration order.

#include "model/dbbeans.h"

// Uguale stands for the bare column member; each other operator stands for one suffix: Maggiore
// __maggiore, MaggioreUguale __maggioreUguale, Minore __minore, MinoreUguale __minoreUguale, Like
// __like.
enum class CvOperatore { Uguale, Maggiore, MaggioreUguale, Minore, MinoreUguale, Like };

// For (int32_t, id_cliente__minore) this declares cvDbid_cliente__minore, value-initialised to 0,
// assignedid_cliente__minore set to false, and setCvDbid_cliente__minore. Writing the value member
// directly leaves its flag false; only the setter sets both.
#define CV_FCOND_MEMBER(type, name)                                                                           \
    type cvDb##name{};                                                                                        \
    bool assigned##name = false;                                                                              \
    void setCvDb##name(const type& v)                                                                         \
    {                                                                                                         \
        cvDb##name = v;                                                                                       \
        assigned##name = true;                                                                                \
    }
// Hands a visitor the value first and then its flag, under the names cvDb<name> and
// assigned<name>, so each condition is visited as a consecutive pair.
#define CV_FCOND_FIELD(name)                                                                                  \
    v.field("cvDb" #name, cvDb##name);                                                                        \
    v.field("assigned" #name, assigned##name);
// #col is the bare column name without any __ suffix, so all five conditions of an Int column
// report the same column and differ only by operator; value and flag are passed as lvalues that a
// visitor may change.
#define CV_FCOND_COND(col, kind, op, name) v.condition(#col, CvColKind::kind, CvOperatore::op, cvDb##name, assigned##name);

// Picks the expansion by pasting the kind onto the macro name, so only Int, Dt, Str and Dbl are
// handled; a new kind in dbtables.h needs its own macro in each of the MEMBER, VISIT, WIRE and
// CONDS families.
#define CV_FCOL_MEMBER(kind, col) CV_FCOL_MEMBER_##kind(col)
#define CV_FCOL_MEMBER_Int(col) CV_FCOL_RANGE_MEMBERS(int32_t, col)
// Dt values are doubles, yet they get the same five range conditions as Int.
#define CV_FCOL_MEMBER_Dt(col) CV_FCOL_RANGE_MEMBERS(double, col)
// Members are declared in the order =, >, >=, <, <=.
#define CV_FCOL_RANGE_MEMBERS(type, col)                                                                      \
    CV_FCOND_MEMBER(type, col) CV_FCOND_MEMBER(type, col##__maggiore)                                         \
    CV_FCOND_MEMBER(type, col##__maggioreUguale) CV_FCOND_MEMBER(type, col##__minore)                         \
    CV_FCOND_MEMBER(type, col##__minoreUguale)
// Text columns get an exact value and a LIKE pattern, both QString.
#define CV_FCOL_MEMBER_Str(col) CV_FCOND_MEMBER(QString, col) CV_FCOND_MEMBER(QString, col##__like)
#define CV_FCOL_MEMBER_Dbl(col) CV_FCOND_MEMBER(double, col)

#define CV_FCOL_VISIT(kind, col) CV_FCOL_VISIT_##kind(col)
#define CV_FCOL_VISIT_Int(col) CV_FCOL_RANGE_DECL(col)
#define CV_FCOL_VISIT_Dt(col) CV_FCOL_RANGE_DECL(col)
// JSON order follows member order: =, >, >=, <, <=.
#define CV_FCOL_RANGE_DECL(col)                                                                               \
    CV_FCOND_FIELD(col) CV_FCOND_FIELD(col##__maggiore) CV_FCOND_FIELD(col##__maggioreUguale)                 \
    CV_FCOND_FIELD(col##__minore) CV_FCOND_FIELD(col##__minoreUguale)
#define CV_FCOL_VISIT_Str(col) CV_FCOND_FIELD(col) CV_FCOND_FIELD(col##__like)
#define CV_FCOL_VISIT_Dbl(col) CV_FCOND_FIELD(col)

#define CV_FCOL_WIRE(kind, col) CV_FCOL_WIRE_##kind(col)
#define CV_FCOL_WIRE_Int(col) CV_FCOL_RANGE_WIRE(col)
#define CV_FCOL_WIRE_Dt(col) CV_FCOL_RANGE_WIRE(col)
// For id_cliente the binary form carries cvDbid_cliente and assignedid_cliente, then the
// __maggioreUguale pair, then the __maggiore pair; reordering these to match visit would change
// the binary layout.
#define CV_FCOL_RANGE_WIRE(col)                                                                               \
    CV_FCOND_FIELD(col) CV_FCOND_FIELD(col##__maggioreUguale) CV_FCOND_FIELD(col##__maggiore)                 \
    CV_FCOND_FIELD(col##__minore) CV_FCOND_FIELD(col##__minoreUguale)
// Str and Dbl columns have a single order, so their wire form reuses the JSON expansion.
#define CV_FCOL_WIRE_Str(col) CV_FCOL_VISIT_Str(col)
#define CV_FCOL_WIRE_Dbl(col) CV_FCOL_VISIT_Dbl(col)

#define CV_FCOL_CONDS(kind, col) CV_FCOL_CONDS_##kind(col)
#define CV_FCOL_CONDS_Int(col) CV_FCOL_RANGE_CONDS(Int, col)
#define CV_FCOL_CONDS_Dt(col) CV_FCOL_RANGE_CONDS(Dt, col)
// Conditions come in declaration order, the order visit uses, not the wire order.
#define CV_FCOL_RANGE_CONDS(kind, col)                                                                        \
    CV_FCOND_COND(col, kind, Uguale, col) CV_FCOND_COND(col, kind, Maggiore, col##__maggiore)                 \
    CV_FCOND_COND(col, kind, MaggioreUguale, col##__maggioreUguale)                                           \
    CV_FCOND_COND(col, kind, Minore, col##__minore) CV_FCOND_COND(col, kind, MinoreUguale, col##__minoreUguale)
#define CV_FCOL_CONDS_Str(col) CV_FCOND_COND(col, Str, Uguale, col) CV_FCOND_COND(col, Str, Like, col##__like)
#define CV_FCOL_CONDS_Dbl(col) CV_FCOND_COND(col, Dbl, Uguale, col)

// The free condition comes after every column condition in both visit and visitWire.
#define CV_FILTRO_FREE_CONDITION                                                                              \
    v.field("condizioneAggiuntiva", condizioneAggiuntiva);                                                    \
    v.field("assignedCondizioneAggiuntiva", assignedCondizioneAggiuntiva);

// Pulisci is only declared here and gets its body from CV_IMPLEMENT_FILTRO in filtri.cpp, so each
// new CV_DEFINE_FILTRO line needs a matching line there. EXTRA_MEMBERS and EXTRA_JSON may be
// empty, and EXTRA_JSON is expanded in visit only, not in visitWire.
#define CV_DEFINE_FILTRO(t, EXTRA_MEMBERS, EXTRA_JSON)                                                        \
    class TCvDbBeanFiltro##t {                                                                                \
    public:                                                                                                   \
        static constexpr const char* tableName = #t;                                                          \
        static constexpr const char* className = "TCvDbBeanFiltro" #t;                                        \
                                                                                                              \
        CV_TABLE_##t(CV_FCOL_MEMBER, CV_NOTHING, CV_NOTHING)                                                  \
        QString condizioneAggiuntiva;                                                                         \
        bool assignedCondizioneAggiuntiva = false;                                                            \
        EXTRA_MEMBERS                                                                                         \
                                                                                                              \
        void setCondizioneAggiuntiva(const QString& condizione)                                               \
        {                                                                                                     \
            condizioneAggiuntiva = condizione;                                                                \
            assignedCondizioneAggiuntiva = true;                                                              \
        }                                                                                                     \
        void Pulisci();                                                                                       \
        void serializza(CvlStream& s) const { cvbean::writeBinary(*this, s); }                                \
        void deserializza(CvlStream& s) { cvbean::readBinary(*this, s); }                                     \
        /* Declaration order: the JSON mapping. */                                                            \
        template <class V> void visit(V& v)                                                                   \
        {                                                                                                     \
            CV_TABLE_##t(CV_FCOL_VISIT, CV_NOTHING, CV_NOTHING) CV_FILTRO_FREE_CONDITION EXTRA_JSON            \
        }                                                                                                     \
        /* Wire order: the binary form. */                                                                    \
        template <class V> void visitWire(V& v)                                                               \
        {                                                                                                     \
            CV_TABLE_##t(CV_FCOL_WIRE, CV_NOTHING, CV_NOTHING) CV_FILTRO_FREE_CONDITION                       \
        }                                                                                                     \
        /* Every condition as (column, kind, operator, value, assigned). */                                   \
        template <class V> void visitConditions(V& v)                                                         \
        {                                                                                                     \
            CV_TABLE_##t(CV_FCOL_CONDS, CV_NOTHING, CV_NOTHING)                                               \
        }                                                                                                     \
    };

// The join flag reaches only visit, through EXTRA_JSON: it is not in visitWire or visitConditions,
// it has no setter, and Pulisci leaves it unchanged.
#define CV_FILTRO_JOIN_MEMBER bool jointracking_stato_spedizione = false;
#define CV_FILTRO_JOIN_JSON v.field("jointracking_stato_spedizione", jointracking_stato_spedizione);

// Only spedizione gets extra members; the anagrafica filters pass both extras empty.
CV_DEFINE_FILTRO(spedizione, CV_FILTRO_JOIN_MEMBER, CV_FILTRO_JOIN_JSON)
CV_DEFINE_FILTRO(anagrafica_mittente, , )
CV_DEFINE_FILTRO(anagrafica_destinatario, , )

/*
 * Defines the out-of-line members of every row bean by expanding CV_IMPLEMENT_DBBEAN once per
 * table in CV_DB_TABLES. Each CV_TABLE_ macro calls three callbacks (column, parent, child), and
 * the helpers below decide what each one produces.
 */
#include "model/dbbeans.h"

#define CV_CTOR_PARENT(t) tab##t = std::make_unique<TCvDbBean##t>();
// Pulisci clears the assigned flags and, for date-times, the current-timestamp flag; values,
// parent rows and child lists stay as they are.
#define CV_PULISCI(kind, col) assigned##col = false; CV_PULISCI_TS_##kind(col)
#define CV_PULISCI_TS_Int(col)
#define CV_PULISCI_TS_Dbl(col)
#define CV_PULISCI_TS_Str(col)
#define CV_PULISCI_TS_Dt(col) isCurrentTimestamp##col = false;
// Chained after a literal false, so a table without columns still gives a valid expression.
#define CV_ANY_ASSIGNED(kind, col) || assigned##col

#define CV_IMPLEMENT_DBBEAN(t)                                                                                \
    TCvDbBean##t::TCvDbBean##t() { CV_TABLE_##t(CV_NOTHING, CV_CTOR_PARENT, CV_NOTHING) }                     \
    TCvDbBean##t::TCvDbBean##t(cvbean::Unfilled) {}                                                           \
    TCvDbBean##t::~TCvDbBean##t() = default;                                                                  \
    TCvDbBean##t::TCvDbBean##t(TCvDbBean##t&&) noexcept = default;                                            \
    TCvDbBean##t& TCvDbBean##t::operator=(TCvDbBean##t&&) noexcept = default;                                 \
    void TCvDbBean##t::Pulisci() { CV_TABLE_##t(CV_PULISCI, CV_NOTHING, CV_NOTHING) }                         \
    bool TCvDbBean##t::almenoUnCampoAssigned() const                                                          \
    {                                                                                                         \
        return false CV_TABLE_##t(CV_ANY_ASSIGNED, CV_NOTHING, CV_NOTHING);                                   \
    }

CV_DB_TABLES(CV_IMPLEMENT_DBBEAN)

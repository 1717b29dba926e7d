/*
 * Answers membership tests on the user's lists: each test is true when any listed customer, role
 * or function has the given id, and an empty list gives false.
 */
#include "protocol/beanutente.h"

#include <algorithm>

bool TBeanUtente::HasCliente(int idCliente) const
{
    return std::any_of(listClienti.begin(), listClienti.end(),
                       [&](const auto& c) { return c->cvDbid_cliente == idCliente; });
}

bool TBeanUtente::HasRuolo(int ruolo) const
{
    return std::any_of(listRuoli.begin(), listRuoli.end(), [&](const auto& r) { return r->cvDbid_ruolo == ruolo; });
}

bool TBeanUtente::HasFunzionalita(int funzionalita) const
{
    return std::any_of(listFunzionalita.begin(), listFunzionalita.end(),
                       [&](const auto& f) { return f->cvDbid_funzionalita == funzionalita; });
}

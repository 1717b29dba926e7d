#pragma once

#include "model/dbbeans.h"

#include <QStringList>

#include <vector>

// The composite order: the shipment row (with its parcels), its additional
// services, the customer, the courier and the customer's courier account.
// Every member always exists; the binary form writes a presence byte 1 before
// each of the four rows.
class TBeanSpedizione {
public:
    static constexpr const char* className = "TBeanSpedizione";

    TBeanSpedizione();
    ~TBeanSpedizione();
    TBeanSpedizione(const TBeanSpedizione&) = delete;
    TBeanSpedizione& operator=(const TBeanSpedizione&) = delete;
    CV_BEAN_ARENA_ALLOCATION

    TCvDbBeanspedizione cvDbBeanSpedizione;
    CvBeanList<TCvDbBeanspedizione_servizio_supplemento> listServiziSupplementi;
    TCvDbBeancliente cvDbBeanCliente;
    TCvDbBeancorriere cvDbBeancorriere;
    TCvDbBeanaccount_corriere cvDbBeanaccount_corriere;

    bool hasServizioSupplemento(int id) const;
    // The first service with that id, still owned by the list; null when none.
    TCvDbBeanspedizione_servizio_supplemento* getServizioSupplemento(int id) const;

    void serializza(CvlStream& s) const { cvbean::writeBinary(*this, s); }
    void deserializza(CvlStream& s) { cvbean::readBinary(*this, s); }

    template <class V> void visit(V& v)
    {
        v.presentBean("cvDbBeanSpedizione", cvDbBeanSpedizione);
        v.list("listServiziSupplementi", listServiziSupplementi);
        v.presentBean("cvDbBeanCliente", cvDbBeanCliente);
        v.presentBean("cvDbBeancorriere", cvDbBeancorriere);
        v.presentBean("cvDbBeanaccount_corriere", cvDbBeanaccount_corriere);
    }
};

// Cut the shipment's texts to the database column lengths (UTF-16 code units),
// appending each changed column's name to `changed` when given. Assigned flags
// are left alone.
void troncaCampiDatabase(TBeanSpedizione& order, QStringList* changed = nullptr);
// Adapt the shipment to the SDA courier's field sizes: names 40, address lines
// joined into the first (50), towns 32, notes 80, telephones 20.
void troncaCampiSda(TBeanSpedizione& order, QStringList* changed = nullptr);
// Italian province name to its two-letter code; unknown names give their first
// two letters upper-cased.
QString siglaProvinciaDaNome(const QString& name);

// The cash-on-delivery payment type (TTipoContrassegno) as the operator reads
// it; any other code, 0 included, gives an empty text.
QString descrizioneTipoContrassegno(int codice);

// Copies the first order's pickup into `sender` and tells whether every order
// has the same sender name.
bool verificaStessoRitiro(const std::vector<TBeanSpedizione*>& orders, TCvDbBeananagrafica_mittente& sender);

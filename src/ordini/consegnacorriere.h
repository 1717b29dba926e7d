#pragma once

#include "foundation/mxesito.h"
#include "model/beanspedizione.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class TSessionLib;
struct NotaConsegna; // documents/notaconsegna.h

// The parcels handed to the courier, scanned one by one against the shipments
// being handed over. A scan is what a scanner sends for a symbol of a parcel's
// label: the Code 128 of the parcel code, or the DataMatrix, whose first field
// is the same code. Blanks, control characters and a symbology prefix ("]C0")
// that a keyboard wedge may add are dropped and letters compared in capitals.
//
// A code that ticks no parcel of the handover is:
// - "di un'altra spedizione" (foreign) when it is a parcel of another shipment
//   the session knows (named then), or when it has the shape of the handover's
//   parcel codes (same length, digits and letters in the same places): a
//   parcel that should not be in the van;
// - "sconosciuto" (unknown) otherwise: a code of no parcel (a product's EAN, a
//   label's service code, a misread).
namespace consegna {

enum class Esito { Spuntato, Doppio, Estraneo, Sconosciuto, Vuoto };

struct Collo {
    QString codice; // as printed on the label
    QString spedizione;
    int numero = 0; // position in the shipment, from 1
    int totale = 0; // parcels of the shipment
    int letture = 0;
};

struct Lettura {
    Esito esito = Esito::Vuoto;
    QString codice; // the code as read, normalised
    int collo = -1; // index in colli() when it ticked (or ticked again) a parcel
    QString testo;  // the line the operator reads, in Italian
};

// The code a scan carries: see above. Empty for a blank line.
QString normalizza(const QString& lettura);

class ConsegnaCorriere {
public:
    // `ordini` are handed over; `altri` are the other shipments known to the
    // session, to name the shipment of a foreign code (may overlap `ordini`).
    // Neither is kept: what the checks and the note need is copied.
    explicit ConsegnaCorriere(const std::vector<TBeanSpedizione*>& ordini,
                              const std::vector<TBeanSpedizione*>& altri = {});

    Lettura leggi(const QString& lettura);

    const std::vector<Collo>& colli() const { return m_colli; }
    int letti() const;
    int totale() const { return int(m_colli.size()); }
    // "12 di 14 colli".
    QString conteggio() const;
    QStringList mancanti() const;
    QStringList doppi() const;
    QStringList estranei() const { return m_estranei; }
    QStringList sconosciuti() const { return m_sconosciuti; }
    // Every parcel scanned exactly once and no parcel of another shipment;
    // unknown codes are reported but do not count against it.
    bool completa() const { return letti() == totale() && doppi().isEmpty() && m_estranei.isEmpty(); }

    // The result as lines of text: the count, then each list that is not empty.
    QString riepilogo() const;
    // Logs the count when the handover closes and, with parcels missing, their codes.
    void registraChiusura() const;
    // The note's content, for the customer of the session (may be null).
    NotaConsegna nota(const TSessionLib* session, const QDateTime& quando) const;

private:
    struct Spedizione {
        QString nome, lettera, destinatario;
        int colli = 0;
    };
    QString m_mittente;
    std::vector<Spedizione> m_spedizioni;
    std::vector<Collo> m_colli;
    QHash<QString, int> m_indice;     // normalised code -> parcel
    QHash<QString, QString> m_altrui; // normalised code -> other shipment's name
    QStringList m_forme;              // shapes of the handover's codes
    QStringList m_estranei;
    QStringList m_sconosciuti;
};

// The handover note in the session's manifest folder; ResInfo is the file.
TMxEsito scriviNotaConsegna(const ConsegnaCorriere& consegna, const TSessionLib& session,
                            const QDateTime& quando = QDateTime::currentDateTime());

} // namespace consegna

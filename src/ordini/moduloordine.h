#pragma once

#include "foundation/formato.h"
#include "foundation/mxesito.h"
#include "model/beanspedizione.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class TSessionLib;

// What the order forms show and send, without widgets: the values of the
// controls, how an order fills them, and how they become the order that the
// new-order form inserts or the detail form updates.

// One side of an order (pickup or delivery), or one address-book entry.
struct LatoIndirizzo {
    QString nome, indirizzo1, indirizzo2, cap, citta, provincia, nazione, personaRiferimento, email, telefono, note;
    bool operator==(const LatoIndirizzo&) const = default;
};

// The thirteen service boxes, in their order on the form.
struct CasellaServizio {
    const char* didascalia;
    std::vector<int> servizi; // TIdServizioSupplemento ids
};
inline constexpr int kNumeroCaselleServizi = 13;
const std::array<CasellaServizio, kNumeroCaselleServizi>& caselleServizi();
int indiceCasella(TIdServizioSupplemento servizio); // the box that stands for the service alone

using SpunteServizi = std::array<bool, kNumeroCaselleServizi>;
// The ids of the checked boxes in the order of the boxes; none unless the courier is SDA (1).
std::vector<int> GetListServiziSupplementoAttivati(const SpunteServizi& spunte, int corriere);
// Which boxes are usable: a checked box always; another when its services
// join the active ones in one allowed combination for `corriereRegola`.
SpunteServizi caselleAbilitate(const SpunteServizi& spunte, int corriereRegola, int corriereSelezionato);

// The fixed delivery day: never before two days from today, never on a
// Saturday or Sunday.
QDate regolaGiornoStabilito(const QDate& data, const QDate& oggi);
// Every line feed and carriage return becomes a space.
QString ConvertMultiLineToSingleLine(const QString& testo);

// The decimal boxes of the order forms: caption, range and decimals. The
// grid's "Peso" and "Volume" cells and the command line read with the same.
struct CampiDecimaliOrdine {
    CvlFormato::CampoDecimale peso, volume, importoContrassegno, importoAssicurazione;
};
const CampiDecimaliOrdine& campiDecimaliOrdine();

// The limits of the text fields of an order (the SDA sizes included); 0 for
// no limit. The forms, the address books' entries and the command line check
// a value against the same.
struct LimitiLato {
    int nome = 40, indirizzo1 = 50, indirizzo2 = 50, cap = 5, citta = 32, personaRiferimento = 255, email = 255,
        telefono = 20, note = 80;
};
inline constexpr int kLunghezzaRiferimento = 255;

// Decimals are doubles all the way, as the wire carries them: what the
// operator typed is what is stored and shown again ("0,04", not the nearest
// single-precision value).
struct DatiModuloOrdine {
    LatoIndirizzo ritiro, consegna;
    QString rifOrdine, rifSpedizione;
    int colli = 1;
    double peso = 0.01, volume = 0;
    int contrassegno = 0;
    double importoContrassegno = 0, importoAssicurazione = 0;
    bool sda = true; // the courier list reads "SDA"
    SpunteServizi servizi{};
    QDate giornoStabilito;
    int mattinaPomeriggio = 0; // 0 "Mattina", 1 "Pomeriggio"

    int corriere() const { return sda ? 1 : 0; }
    bool operator==(const DatiModuloOrdine&) const = default;
};

// BeanToForm: the controls as an order fills them (notes on one line; the
// services only for courier 1; the fixed day and its half as stored).
DatiModuloOrdine datiDaOrdine(const TBeanSpedizione& ordine);
// One side of the order as stored: the pickup ("mitt_" columns) or the delivery ("dest_").
enum class LatoOrdine { Ritiro, Consegna };
LatoIndirizzo latoDaOrdine(const TCvDbBeanspedizione& s, LatoOrdine lato);
// A side of the form as an address-book entry: every field trimmed except the note.
LatoIndirizzo latoPerRubrica(const LatoIndirizzo& lato);

// The new-order form's order: every field through its setter, texts trimmed
// except notes and references, state 1, today's date, the customer's id and
// account. Without a current customer: null and "Cliente non definito".
std::unique_ptr<TBeanSpedizione> ordineNuovoDaDati(const DatiModuloOrdine& dati, const TSessionLib& session,
                                                   QString& errore);
// The detail form's order: id and state as plain values; each field through
// its setter only when it differs from the shown order, otherwise as a plain
// value; the complete service list. Nothing else is filled.
std::unique_ptr<TBeanSpedizione> ordineModificatoDaDati(const DatiModuloOrdine& dati, const TBeanSpedizione& mostrato,
                                                        const TSessionLib& session);

// insertspedizione: ResInteger is the new order's id.
TMxEsito CreaNuovoOrdine(TBeanSpedizione& ordine);
// updatespedizione.
TMxEsito SalvaOrdine(TBeanSpedizione& ordine);

// The customer's default sender ("anagrafica"/"mittente_default"), when the
// parameter names one; a failed call comes back in the result.
TMxEsito CaricaAnagraficaMittenteDiDefault(const TSessionLib& session, std::optional<LatoIndirizzo>& mittente);

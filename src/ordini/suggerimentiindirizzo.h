#pragma once

#include "model/dbbeans.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Suggestions for the four address boxes of an order form (postcode, city,
// province, country), taken from the lookup tables the session loaded at the
// login. The postcode and city boxes of one side offer localities; choosing
// one fills postcode, city, province and country of that side.
namespace SuggerimentiIndirizzo {

inline constexpr int kLimiteCap = 5;     // characters a postcode box keeps while typing
inline constexpr int kLimiteCitta = 32;  // characters a city box keeps
inline constexpr int kSogliaVoci = 50;   // a walk stops once it holds more suggestions than this

// The localities a postcode or city box offers: voci[i] stands for localita[i].
struct Localita {
    QStringList voci;
    std::vector<const TCvDbBeanlocalita*> localita;
    void clear()
    {
        voci.clear();
        localita.clear();
    }
};

// The session's localities, walked in their order at every keystroke. The
// upper-cased names are prepared at the first city search, so a keystroke
// only compares and a form that never searches a city pays nothing.
class Catalogo {
public:
    explicit Catalogo(const CvBeanList<TCvDbBeanlocalita>& localita) : m_lista(localita) {}
    // Postcodes that begin with the text (case-sensitive): "cap - localita", at most 51.
    Localita perCap(const QString& testo) const;
    // Names that begin with the text, then names that contain it further on
    // (ignoring case): "localita - cap", at most 52.
    Localita perCitta(const QString& testo) const;
private:
    void prepara() const;

    const CvBeanList<TCvDbBeanlocalita>& m_lista;
    mutable bool m_pronto = false;
    mutable std::vector<QString> m_nomiMaiuscoli;
};

// Province or country entries ("code - name", sorted) whose code or name
// begins with the text, ignoring case; an empty text offers nothing.
QStringList perSigla(const QStringList& siglaDenominazione, const QString& testo);
// The code a chosen province or country entry writes into its box.
QString codiceDaVoce(const QString& voce);

// What choosing suggestion `indice` writes into the four boxes of the side;
// nothing when the index is out of range. A choice in the city box keeps at
// most 32 characters of the name; one in the postcode box keeps it whole.
struct Indirizzo {
    QString cap, citta, provincia, nazione;
};
std::optional<Indirizzo> scelta(const Localita& offerte, int indice, bool daCitta);

// The text of a postcode or city box cut to its limit while typing.
QString taglia(const QString& testo, int limite);

// The map search of an address: line 1, line 2, postcode, city and
// "(province)", URL-encoded so that "&", "#" or accents reach the map whole.
QString testoMappa(const QString& indirizzo1, const QString& indirizzo2, const QString& cap, const QString& citta,
                   const QString& provincia);
QString urlMappa(const QString& testo);

} // namespace SuggerimentiIndirizzo

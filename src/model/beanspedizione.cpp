/*
 * Prepares orders before they are stored or handed to a courier: it looks up an order's additional
 * services, cuts texts to the database or SDA column lengths, turns Italian province names into
 * codes, names cash-on-delivery types and checks that a batch of orders has one sender. Both
 * truncation functions expand the CV_CUT macro, which is defined inside troncaCampiDatabase and
 * only undefined at the end of troncaCampiSda, so the two must stay in this order. A column name
 * goes into the optional changed list only when its text really shrank, and names appear in the
 * order the cuts run.
 */
#include "model/beanspedizione.h"

#include <algorithm>
#include <utility>

TBeanSpedizione::TBeanSpedizione() = default;
TBeanSpedizione::~TBeanSpedizione() = default;

bool TBeanSpedizione::hasServizioSupplemento(int id) const
{
    return getServizioSupplemento(id) != nullptr;
}

// Linear scan in list order, so with duplicate ids the earliest service is returned;
// hasServizioSupplemento goes through here, so the two always agree.
TCvDbBeanspedizione_servizio_supplemento* TBeanSpedizione::getServizioSupplemento(int id) const
{
    for (const auto& s : listServiziSupplementi)
        if (s->cvDbid_servizio_supplemento == id)
            return s.get();
    return nullptr;
}

namespace {

// Counts UTF-16 code units, as QString::size does; a text at or under the limit, empty included,
// is left as it is, is not recorded and gives false.
bool cut(QString& text, int limit, const char* column, QStringList* changed)
{
    if (text.size() <= limit)
        return false;
    text.truncate(limit);
    if (changed)
        changed->append(QLatin1String(column));
    return true;
}

// line1 always receives a space and line2, even when line2 is empty, and is then cut to 50 and
// reported only if that cut happened; line2 is reported only when it held text. Example: "Via Roma
// 1" and "Scala B" become "Via Roma 1 Scala B" (18 units, no cut) with only name2 recorded, while
// "Via Roma 1" and "" become "Via Roma 1 " with nothing recorded.
void joinAddressLines(QString& line1, QString& line2, const char* name1, const char* name2, QStringList* changed)
{
    line1 = line1 + QLatin1Char(' ') + line2;
    cut(line1, 50, name1, changed);
    if (!line2.isEmpty()) {
        line2.clear();
        if (changed)
            changed->append(QLatin1String(name2));
    }
}

} // namespace

// Only the listed columns are shortened; flag_sync is cut to one character and rif_azienda to 11.
// The name recorded is the bare column, such as "mitt_cap", not the member name cvDbmitt_cap.
void troncaCampiDatabase(TBeanSpedizione& order, QStringList* changed)
{
    auto& s = order.cvDbBeanSpedizione;
// Pastes cvDb onto the column for the member and stringizes the bare column for the report; it is
// reused by troncaCampiSda below.
#define CV_CUT(col, limit) cut(s.cvDb##col, limit, #col, changed);
    CV_CUT(rif_azienda, 11)
    CV_CUT(rif_cliente, 255)
    CV_CUT(rif_corriere, 255)
    CV_CUT(mitt_nome, 255)
    CV_CUT(mitt_indirizzo1, 255)
    CV_CUT(mitt_indirizzo2, 255)
    CV_CUT(mitt_cap, 16)
    CV_CUT(mitt_citta, 255)
    CV_CUT(mitt_provincia, 2)
    CV_CUT(mitt_nazione, 2)
    CV_CUT(mitt_persona_riferimento, 255)
    CV_CUT(mitt_email, 255)
    CV_CUT(mitt_telefono, 255)
    CV_CUT(mitt_note, 255)
    CV_CUT(dest_nome, 255)
    CV_CUT(dest_indirizzo1, 255)
    CV_CUT(dest_indirizzo2, 255)
    CV_CUT(dest_cap, 16)
    CV_CUT(dest_citta, 255)
    CV_CUT(dest_provincia, 2)
    CV_CUT(dest_nazione, 2)
    CV_CUT(dest_persona_riferimento, 255)
    CV_CUT(dest_email, 255)
    CV_CUT(dest_telefono, 255)
    CV_CUT(dest_note, 300)
    CV_CUT(ucre, 32)
    CV_CUT(umod, 32)
    CV_CUT(flag_sync, 1)
    CV_CUT(rif_ordine_cliente, 255)
}

// Applies no database limits of its own: fields it does not list (cap, e-mail, province, nation)
// keep whatever length they have. Both address pairs are joined before the towns are cut, which
// fixes the order of names in changed.
void troncaCampiSda(TBeanSpedizione& order, QStringList* changed)
{
    auto& s = order.cvDbBeanSpedizione;
    CV_CUT(mitt_nome, 40)
    CV_CUT(dest_nome, 40)
    joinAddressLines(s.cvDbmitt_indirizzo1, s.cvDbmitt_indirizzo2, "mitt_indirizzo1", "mitt_indirizzo2", changed);
    joinAddressLines(s.cvDbdest_indirizzo1, s.cvDbdest_indirizzo2, "dest_indirizzo1", "dest_indirizzo2", changed);
    CV_CUT(mitt_citta, 32)
    CV_CUT(dest_citta, 32)
    CV_CUT(dest_note, 80)
    CV_CUT(mitt_note, 80)
    CV_CUT(dest_telefono, 20)
    CV_CUT(mitt_telefono, 20)
#undef CV_CUT
}

namespace {

// prefisso set means a name only has to start with nome, as for "Monza" and "Venezia"; otherwise
// the whole name must be equal.
struct Provincia {
    const char16_t* nome;
    const char* sigla;
    bool prefisso;
};

// In table order: the last matching entry wins, as the lookup assigns on every match.
constexpr Provincia kProvince[] = {
    {u"Agrigento", "AG", false}, {u"Alessandria", "AL", false}, {u"Ancona", "AN", false},
    {u"Aosta", "AO", false}, {u"L'Aquila", "AQ", false}, {u"Arezzo", "AR", false},
    {u"Ascoli-Piceno", "AP", false}, {u"Asti", "AT", false}, {u"Avellino", "AV", false},
    {u"Bari", "BA", false}, {u"Barletta-Andria-Trani", "BT", false}, {u"Belluno", "BL", false},
    {u"Benevento", "BN", false}, {u"Bergamo", "BG", false}, {u"Biella", "BI", false},
    {u"Bologna", "BO", false}, {u"Bolzano", "BZ", false}, {u"Brescia", "BS", false},
    {u"Brindisi", "BR", false}, {u"Cagliari", "CA", false}, {u"Caltanissetta", "CL", false},
    {u"Campobasso", "CB", false}, {u"Carbonia Iglesias", "CI", false}, {u"Caserta", "CE", false},
    {u"Catania", "CT", false}, {u"Catanzaro", "CZ", false}, {u"Chieti", "CH", false},
    {u"Como", "CO", false}, {u"Cosenza", "CS", false}, {u"Cremona", "CR", false},
    {u"Crotone", "KR", false}, {u"Cuneo", "CN", false}, {u"Enna", "EN", false},
    {u"Fermo", "FM", false}, {u"Ferrara", "FE", false}, {u"Firenze", "FI", false},
    {u"Foggia", "FG", false}, {u"Forlì-Cesena", "FC", false}, {u"Frosinone", "FR", false},
    {u"Genova", "GE", false}, {u"Gorizia", "GO", false}, {u"Grosseto", "GR", false},
    {u"Imperia", "IM", false}, {u"Isernia", "IS", false}, {u"La-Spezia", "SP", false},
    {u"Latina", "LT", false}, {u"Lecce", "LE", false}, {u"Lecco", "LC", false},
    {u"Livorno", "LI", false}, {u"Lodi", "LO", false}, {u"Lucca", "LU", false},
    {u"Macerata", "MC", false}, {u"Mantova", "MN", false}, {u"Massa-Carrara", "MS", false},
    {u"Matera", "MT", false}, {u"Medio Campidano", "VS", false}, {u"Messina", "ME", false},
    {u"Milano", "MI", false}, {u"Modena", "MO", false}, {u"Monza", "MB", true},
    {u"Napoli", "NA", false}, {u"Novara", "NO", false}, {u"Nuoro", "NU", false},
    {u"Ogliastra", "OG", false}, {u"Olbia Tempio", "OT", false}, {u"Oristano", "OR", false},
    {u"Padova", "PD", false}, {u"Palermo", "PA", false}, {u"Parma", "PR", false},
    {u"Pavia", "PV", false}, {u"Perugia", "PG", false}, {u"Pesaro-Urbino", "PU", false},
    {u"Pescara", "PE", false}, {u"Piacenza", "PC", false}, {u"Pisa", "PI", false},
    {u"Pistoia", "PT", false}, {u"Pordenone", "PN", false}, {u"Potenza", "PZ", false},
    {u"Prato", "PO", false}, {u"Ragusa", "RG", false}, {u"Ravenna", "RA", false},
    {u"Reggio-Calabria", "RC", false}, {u"Reggio-Emilia", "RE", false}, {u"Rieti", "RI", false},
    {u"Rimini", "RN", false}, {u"Roma", "RM", false}, {u"Rovigo", "RO", false},
    {u"Salerno", "SA", false}, {u"Sassari", "SS", false}, {u"Savona", "SV", false},
    {u"Siena", "SI", false}, {u"Siracusa", "SR", false}, {u"Sondrio", "SO", false},
    {u"Taranto", "TA", false}, {u"Teramo", "TE", false}, {u"Terni", "TR", false},
    {u"Torino", "TO", false}, {u"Trapani", "TP", false}, {u"Trento", "TN", false},
    {u"Treviso", "TV", false}, {u"Trieste", "TS", false}, {u"Udine", "UD", false},
    {u"Varese", "VA", false}, {u"Venezia", "VE", true}, {u"Verbania", "VB", false},
    {u"Vercelli", "VC", false}, {u"Verona", "VR", false}, {u"Vibo-Valentia", "VV", false},
    {u"Vicenza", "VI", false}, {u"Viterbo", "VT", false},
};
// Adding or removing an entry fails to compile until this count is changed as well.
static_assert(std::size(kProvince) == 110);

} // namespace

// Comparison is case-sensitive and the whole table is scanned. Examples: "Monza e Brianza" gives
// "MB" through its prefix entry; "milano" matches nothing and falls back to "MI"; "Reggio
// Calabria" with a space matches neither hyphenated entry and falls back to "RE".
QString siglaProvinciaDaNome(const QString& name)
{
    QString result;
    for (const Provincia& p : kProvince) {
        const QStringView nome(p.nome);
        if (p.prefisso ? name.startsWith(nome) : name == nome)
            result = QLatin1String(p.sigla);
    }
    // The fallback also covers short names: "X" gives "X" and an empty name gives an empty code.
    if (result.isEmpty())
        result = name.left(2).toUpper();
    return result;
}

QString descrizioneTipoContrassegno(int codice)
{
    switch (codice) {
    case 1: return QStringLiteral("ABM - Ass. Banc. Mittente");
    case 2: return QStringLiteral("ABS - Ass. Banc. Corriere");
    case 3: return QStringLiteral("ACM - Ass. Circ. Mittente");
    case 4: return QStringLiteral("ACS - Ass. Circ. Corriere");
    case 5: return QStringLiteral("CON - Contanti");
    case 6: return QStringLiteral("VAR - Tutti");
    default: return {};
    }
}

// Orders must be non-null. An empty list gives true and leaves m untouched.
bool verificaStessoRitiro(const std::vector<TBeanSpedizione*>& orders, TCvDbBeananagrafica_mittente& m)
{
    if (orders.empty())
        return true;
    // Only values are copied, never assigned flags, so m keeps whatever flags it had; m is filled
    // even when the answer turns out false.
    const auto& s = orders.front()->cvDbBeanSpedizione;
    m.cvDbnome = s.cvDbmitt_nome;
    m.cvDbindirizzo1 = s.cvDbmitt_indirizzo1;
    m.cvDbindirizzo2 = s.cvDbmitt_indirizzo2;
    m.cvDbcap = s.cvDbmitt_cap;
    m.cvDbcitta = s.cvDbmitt_citta;
    m.cvDbprovincia = s.cvDbmitt_provincia;
    m.cvDbnazione = s.cvDbmitt_nazione;
    m.cvDbpersona_riferimento = s.cvDbmitt_persona_riferimento;
    m.cvDbemail = s.cvDbmitt_email;
    m.cvDbtelefono = s.cvDbmitt_telefono;
    m.cvDbnote = s.cvDbmitt_note;
    // Starts at 1 because every order is compared with the first, and only by sender name: two
    // orders with the same name but different addresses count as one pickup.
    for (size_t i = 1; i < orders.size(); ++i)
        if (orders[i]->cvDbBeanSpedizione.cvDbmitt_nome != s.cvDbmitt_nome)
            return false;
    return true;
}

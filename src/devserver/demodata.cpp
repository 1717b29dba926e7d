/*
 * Fills an empty development database with demo data in one write-locked transaction. semina first
 * seeds the lookup tables: tracking states, the supplementary-service catalogue, provinces,
 * localities and nations. It then adds roles, courier accounts, three customers with senders,
 * recipients and parameters, and a plan of orders. The orders cover every order state and every
 * tracking state, with parcels and event histories. A single waybill counter runs through all
 * orders and is stored at the end. When customers already exist, semina only resets the demo
 * user's credentials and links.
 */
#include "devserver/demodata.h"

#include "devserver/beanstore.h"
#include "devserver/passwordhash.h"
#include "foundation/cvlcostanti.h"
#include "protocol/beanautenticazione.h"

#include <QDateTime>

using namespace cvstore;

namespace {

// One row of the provincia table: abbreviation, name, and the province and region codes stored as
// given.
struct Provincia {
    const char* sigla;
    const char* nome;
    int istat;
    int regione;
};

constexpr Provincia kProvince[] = {
    {"TO", "Torino", 1, 1}, {"VC", "Vercelli", 2, 1}, {"NO", "Novara", 3, 1}, {"CN", "Cuneo", 4, 1},
    {"AT", "Asti", 5, 1}, {"AL", "Alessandria", 6, 1}, {"AO", "Aosta", 7, 2}, {"IM", "Imperia", 8, 7},
    {"SV", "Savona", 9, 7}, {"GE", "Genova", 10, 7}, {"SP", "La Spezia", 11, 7}, {"VA", "Varese", 12, 3},
    {"CO", "Como", 13, 3}, {"SO", "Sondrio", 14, 3}, {"MI", "Milano", 15, 3}, {"BG", "Bergamo", 16, 3},
    {"BS", "Brescia", 17, 3}, {"PV", "Pavia", 18, 3}, {"CR", "Cremona", 19, 3}, {"MN", "Mantova", 20, 3},
    {"BZ", "Bolzano", 21, 4}, {"TN", "Trento", 22, 4}, {"VR", "Verona", 23, 5}, {"VI", "Vicenza", 24, 5},
    {"BL", "Belluno", 25, 5}, {"TV", "Treviso", 26, 5}, {"VE", "Venezia", 27, 5}, {"PD", "Padova", 28, 5},
    {"RO", "Rovigo", 29, 5}, {"UD", "Udine", 30, 6}, {"GO", "Gorizia", 31, 6}, {"TS", "Trieste", 32, 6},
    {"PC", "Piacenza", 33, 8}, {"PR", "Parma", 34, 8}, {"RE", "Reggio nell'Emilia", 35, 8}, {"MO", "Modena", 36, 8},
    {"BO", "Bologna", 37, 8}, {"FE", "Ferrara", 38, 8}, {"RA", "Ravenna", 39, 8}, {"FC", "Forlì-Cesena", 40, 8},
    {"PU", "Pesaro e Urbino", 41, 11}, {"AN", "Ancona", 42, 11}, {"MC", "Macerata", 43, 11},
    {"AP", "Ascoli Piceno", 44, 11}, {"MS", "Massa-Carrara", 45, 9}, {"LU", "Lucca", 46, 9},
    {"PT", "Pistoia", 47, 9}, {"FI", "Firenze", 48, 9}, {"LI", "Livorno", 49, 9}, {"PI", "Pisa", 50, 9},
    {"AR", "Arezzo", 51, 9}, {"SI", "Siena", 52, 9}, {"GR", "Grosseto", 53, 9}, {"PG", "Perugia", 54, 10},
    {"TR", "Terni", 55, 10}, {"VT", "Viterbo", 56, 12}, {"RI", "Rieti", 57, 12}, {"RM", "Roma", 58, 12},
    {"LT", "Latina", 59, 12}, {"FR", "Frosinone", 60, 12}, {"CE", "Caserta", 61, 15}, {"BN", "Benevento", 62, 15},
    {"NA", "Napoli", 63, 15}, {"AV", "Avellino", 64, 15}, {"SA", "Salerno", 65, 15}, {"AQ", "L'Aquila", 66, 13},
    {"TE", "Teramo", 67, 13}, {"PE", "Pescara", 68, 13}, {"CH", "Chieti", 69, 13}, {"CB", "Campobasso", 70, 14},
    {"FG", "Foggia", 71, 16}, {"BA", "Bari", 72, 16}, {"TA", "Taranto", 73, 16}, {"BR", "Brindisi", 74, 16},
    {"LE", "Lecce", 75, 16}, {"PZ", "Potenza", 76, 17}, {"MT", "Matera", 77, 17}, {"CS", "Cosenza", 78, 18},
    {"CZ", "Catanzaro", 79, 18}, {"RC", "Reggio di Calabria", 80, 18}, {"TP", "Trapani", 81, 19},
    {"PA", "Palermo", 82, 19}, {"ME", "Messina", 83, 19}, {"AG", "Agrigento", 84, 19},
    {"CL", "Caltanissetta", 85, 19}, {"EN", "Enna", 86, 19}, {"CT", "Catania", 87, 19}, {"RG", "Ragusa", 88, 19},
    {"SR", "Siracusa", 89, 19}, {"SS", "Sassari", 90, 20}, {"NU", "Nuoro", 91, 20}, {"CA", "Cagliari", 92, 20},
    {"PN", "Pordenone", 93, 6}, {"IS", "Isernia", 94, 14}, {"OR", "Oristano", 95, 20}, {"BI", "Biella", 96, 1},
    {"LC", "Lecco", 97, 3}, {"LO", "Lodi", 98, 3}, {"RN", "Rimini", 99, 8}, {"PO", "Prato", 100, 9},
    {"KR", "Crotone", 101, 18}, {"VV", "Vibo Valentia", 102, 18}, {"VB", "Verbano-Cusio-Ossola", 103, 1},
    {"OT", "Olbia-Tempio", 104, 20}, {"OG", "Ogliastra", 105, 20}, {"VS", "Medio Campidano", 106, 20},
    {"CI", "Carbonia-Iglesias", 107, 20}, {"MB", "Monza e della Brianza", 108, 3}, {"FM", "Fermo", 109, 11},
    {"BT", "Barletta-Andria-Trani", 110, 16},
};
// The count is checked at build time, so a row added or lost stops the build instead of seeding a
// different list.
static_assert(std::size(kProvince) == 110);

// A locality with its province abbreviation; the postcode is text so that leading zeros survive,
// as in "00054".
struct Localita {
    const char* nome;
    const char* provincia;
    const char* cap;
};

// A town with several postcodes appears once per postcode, and geografia inserts each entry as its
// own locality row.
constexpr Localita kLocalita[] = {
    {"Moncalieri", "TO", "10024"}, {"Collegno", "TO", "10093"}, {"Rivoli", "TO", "10098"},
    {"Nichelino", "TO", "10042"}, {"Settimo Torinese", "TO", "10036"}, {"Grugliasco", "TO", "10095"},
    {"Chieri", "TO", "10023"}, {"Pinerolo", "TO", "10064"}, {"Ivrea", "TO", "10015"}, {"Vercelli", "VC", "13100"},
    {"Borgosesia", "VC", "13011"}, {"Novara", "NO", "28100"}, {"Borgomanero", "NO", "28021"},
    {"Trecate", "NO", "28069"}, {"Cuneo", "CN", "12100"}, {"Alba", "CN", "12051"}, {"Bra", "CN", "12042"},
    {"Mondovì", "CN", "12084"}, {"Savigliano", "CN", "12038"}, {"Fossano", "CN", "12045"}, {"Asti", "AT", "14100"},
    {"Canelli", "AT", "14053"}, {"Alessandria", "AL", "15121"}, {"Casale Monferrato", "AL", "15033"},
    {"Novi Ligure", "AL", "15067"}, {"Tortona", "AL", "15057"}, {"Acqui Terme", "AL", "15011"},
    {"Biella", "BI", "13900"}, {"Verbania", "VB", "28921"}, {"Domodossola", "VB", "28845"},
    {"Omegna", "VB", "28887"}, {"Aosta", "AO", "11100"}, {"Saint-Vincent", "AO", "11027"},
    {"Courmayeur", "AO", "11013"}, {"Genova", "GE", "16121"}, {"Genova", "GE", "16128"}, {"Genova", "GE", "16149"},
    {"Rapallo", "GE", "16035"}, {"Chiavari", "GE", "16043"}, {"Sestri Levante", "GE", "16039"},
    {"Savona", "SV", "17100"}, {"Albenga", "SV", "17031"}, {"Varazze", "SV", "17019"}, {"Imperia", "IM", "18100"},
    {"Sanremo", "IM", "18038"}, {"Ventimiglia", "IM", "18039"}, {"La Spezia", "SP", "19121"},
    {"Sarzana", "SP", "19038"}, {"Sesto San Giovanni", "MI", "20099"}, {"Cinisello Balsamo", "MI", "20092"},
    {"Legnano", "MI", "20025"}, {"Rho", "MI", "20017"}, {"Cologno Monzese", "MI", "20093"}, {"Monza", "MB", "20900"},
    {"Lissone", "MB", "20851"}, {"Seregno", "MB", "20831"}, {"Desio", "MB", "20832"}, {"Brugherio", "MB", "20861"},
    {"Bergamo", "BG", "24121"}, {"Bergamo", "BG", "24122"}, {"Treviglio", "BG", "24047"}, {"Seriate", "BG", "24068"},
    {"Dalmine", "BG", "24044"}, {"Brescia", "BS", "25121"}, {"Brescia", "BS", "25122"},
    {"Desenzano del Garda", "BS", "25015"}, {"Montichiari", "BS", "25018"}, {"Lumezzane", "BS", "25065"},
    {"Como", "CO", "22100"}, {"Cantù", "CO", "22063"}, {"Erba", "CO", "22036"}, {"Varese", "VA", "21100"},
    {"Busto Arsizio", "VA", "21052"}, {"Gallarate", "VA", "21013"}, {"Saronno", "VA", "21047"},
    {"Pavia", "PV", "27100"}, {"Vigevano", "PV", "27029"}, {"Voghera", "PV", "27058"}, {"Cremona", "CR", "26100"},
    {"Crema", "CR", "26013"}, {"Mantova", "MN", "46100"}, {"Suzzara", "MN", "46029"}, {"Lecco", "LC", "23900"},
    {"Merate", "LC", "23807"}, {"Lodi", "LO", "26900"}, {"Codogno", "LO", "26845"}, {"Sondrio", "SO", "23100"},
    {"Bormio", "SO", "23032"}, {"Trento", "TN", "38122"}, {"Rovereto", "TN", "38068"},
    {"Riva del Garda", "TN", "38066"}, {"Bolzano", "BZ", "39100"}, {"Merano", "BZ", "39012"},
    {"Bressanone", "BZ", "39042"}, {"Venezia", "VE", "30121"}, {"Venezia", "VE", "30122"},
    {"Mestre", "VE", "30171"}, {"Chioggia", "VE", "30015"}, {"San Donà di Piave", "VE", "30027"},
    {"Verona", "VR", "37121"}, {"Verona", "VR", "37122"}, {"Villafranca di Verona", "VR", "37069"},
    {"Legnago", "VR", "37045"}, {"Vicenza", "VI", "36100"}, {"Bassano del Grappa", "VI", "36061"},
    {"Schio", "VI", "36015"}, {"Padova", "PD", "35121"}, {"Padova", "PD", "35122"}, {"Abano Terme", "PD", "35031"},
    {"Cittadella", "PD", "35013"}, {"Treviso", "TV", "31100"}, {"Conegliano", "TV", "31015"},
    {"Castelfranco Veneto", "TV", "31033"}, {"Rovigo", "RO", "45100"}, {"Adria", "RO", "45011"},
    {"Belluno", "BL", "32100"}, {"Feltre", "BL", "32032"}, {"Cortina d'Ampezzo", "BL", "32043"},
    {"Trieste", "TS", "34121"}, {"Trieste", "TS", "34122"}, {"Udine", "UD", "33100"},
    {"Lignano Sabbiadoro", "UD", "33054"}, {"Pordenone", "PN", "33170"}, {"Sacile", "PN", "33077"},
    {"Gorizia", "GO", "34170"}, {"Monfalcone", "GO", "34074"}, {"Bologna", "BO", "40121"},
    {"Bologna", "BO", "40122"}, {"Bologna", "BO", "40123"}, {"Bologna", "BO", "40124"}, {"Bologna", "BO", "40133"}, {"Imola", "BO", "40026"},
    {"Casalecchio di Reno", "BO", "40033"}, {"Modena", "MO", "41121"}, {"Carpi", "MO", "41012"},
    {"Sassuolo", "MO", "41049"}, {"Reggio nell'Emilia", "RE", "42121"}, {"Parma", "PR", "43121"},
    {"Fidenza", "PR", "43036"}, {"Piacenza", "PC", "29121"}, {"Ferrara", "FE", "44121"}, {"Cento", "FE", "44042"},
    {"Ravenna", "RA", "48121"}, {"Faenza", "RA", "48018"}, {"Lugo", "RA", "48022"}, {"Forlì", "FC", "47121"},
    {"Cesena", "FC", "47521"}, {"Rimini", "RN", "47921"}, {"Riccione", "RN", "47838"}, {"Firenze", "FI", "50121"},
    {"Firenze", "FI", "50122"}, {"Firenze", "FI", "50123"}, {"Firenze", "FI", "50129"}, {"Empoli", "FI", "50053"},
    {"Scandicci", "FI", "50018"}, {"Sesto Fiorentino", "FI", "50019"}, {"Prato", "PO", "59100"},
    {"Pistoia", "PT", "51100"}, {"Montecatini Terme", "PT", "51016"}, {"Lucca", "LU", "55100"},
    {"Viareggio", "LU", "55049"}, {"Pisa", "PI", "56121"}, {"Pontedera", "PI", "56025"}, {"Livorno", "LI", "57121"},
    {"Piombino", "LI", "57025"}, {"Arezzo", "AR", "52100"}, {"Siena", "SI", "53100"}, {"Poggibonsi", "SI", "53036"},
    {"Grosseto", "GR", "58100"}, {"Massa", "MS", "54100"}, {"Carrara", "MS", "54033"}, {"Perugia", "PG", "06121"},
    {"Foligno", "PG", "06034"}, {"Città di Castello", "PG", "06012"}, {"Assisi", "PG", "06081"},
    {"Terni", "TR", "05100"}, {"Orvieto", "TR", "05018"}, {"Ancona", "AN", "60121"}, {"Senigallia", "AN", "60019"},
    {"Jesi", "AN", "60035"}, {"Pesaro", "PU", "61121"}, {"Urbino", "PU", "61029"}, {"Fano", "PU", "61032"},
    {"Macerata", "MC", "62100"}, {"Civitanova Marche", "MC", "62012"}, {"Ascoli Piceno", "AP", "63100"},
    {"San Benedetto del Tronto", "AP", "63074"}, {"Fermo", "FM", "63900"}, {"Fiumicino", "RM", "00054"},
    {"Guidonia Montecelio", "RM", "00012"}, {"Tivoli", "RM", "00019"}, {"Civitavecchia", "RM", "00053"},
    {"Latina", "LT", "04100"}, {"Aprilia", "LT", "04011"}, {"Terracina", "LT", "04019"},
    {"Frosinone", "FR", "03100"}, {"Cassino", "FR", "03043"}, {"Viterbo", "VT", "01100"}, {"Rieti", "RI", "02100"},
    {"L'Aquila", "AQ", "67100"}, {"Avezzano", "AQ", "67051"}, {"Sulmona", "AQ", "67039"}, {"Teramo", "TE", "64100"},
    {"Pescara", "PE", "65121"}, {"Montesilvano", "PE", "65015"}, {"Chieti", "CH", "66100"},
    {"Lanciano", "CH", "66034"}, {"Vasto", "CH", "66054"}, {"Campobasso", "CB", "86100"}, {"Termoli", "CB", "86039"},
    {"Isernia", "IS", "86170"}, {"Pozzuoli", "NA", "80078"}, {"Giugliano in Campania", "NA", "80014"},
    {"Torre del Greco", "NA", "80059"}, {"Castellammare di Stabia", "NA", "80053"}, {"Sorrento", "NA", "80067"},
    {"Caserta", "CE", "81100"}, {"Aversa", "CE", "81031"}, {"Benevento", "BN", "82100"}, {"Avellino", "AV", "83100"},
    {"Ariano Irpino", "AV", "83031"}, {"Salerno", "SA", "84121"}, {"Battipaglia", "SA", "84091"},
    {"Cava de' Tirreni", "SA", "84013"}, {"Amalfi", "SA", "84011"}, {"Bari", "BA", "70121"}, {"Bari", "BA", "70122"},
    {"Altamura", "BA", "70022"}, {"Molfetta", "BA", "70056"}, {"Monopoli", "BA", "70043"}, {"Foggia", "FG", "71121"},
    {"San Severo", "FG", "71016"}, {"Manfredonia", "FG", "71043"}, {"Taranto", "TA", "74121"},
    {"Martina Franca", "TA", "74015"}, {"Brindisi", "BR", "72100"}, {"Fasano", "BR", "72015"},
    {"Lecce", "LE", "73100"}, {"Gallipoli", "LE", "73014"}, {"Nardò", "LE", "73048"}, {"Barletta", "BT", "76121"},
    {"Andria", "BT", "76123"}, {"Trani", "BT", "76125"}, {"Potenza", "PZ", "85100"}, {"Melfi", "PZ", "85025"},
    {"Matera", "MT", "75100"}, {"Policoro", "MT", "75025"}, {"Cosenza", "CS", "87100"}, {"Rende", "CS", "87036"},
    {"Catanzaro", "CZ", "88100"}, {"Lamezia Terme", "CZ", "88046"}, {"Reggio di Calabria", "RC", "89121"},
    {"Crotone", "KR", "88900"}, {"Vibo Valentia", "VV", "89900"}, {"Tropea", "VV", "89861"},
    {"Palermo", "PA", "90121"}, {"Palermo", "PA", "90133"}, {"Palermo", "PA", "90141"}, {"Bagheria", "PA", "90011"},
    {"Catania", "CT", "95121"}, {"Catania", "CT", "95124"}, {"Acireale", "CT", "95024"}, {"Messina", "ME", "98121"},
    {"Taormina", "ME", "98039"}, {"Siracusa", "SR", "96100"}, {"Ragusa", "RG", "97100"}, {"Modica", "RG", "97015"},
    {"Vittoria", "RG", "97019"}, {"Trapani", "TP", "91100"}, {"Marsala", "TP", "91025"},
    {"Agrigento", "AG", "92100"}, {"Sciacca", "AG", "92019"}, {"Caltanissetta", "CL", "93100"},
    {"Gela", "CL", "93012"}, {"Enna", "EN", "94100"}, {"Cagliari", "CA", "09121"}, {"Cagliari", "CA", "09127"},
    {"Quartu Sant'Elena", "CA", "09045"}, {"Sassari", "SS", "07100"}, {"Alghero", "SS", "07041"},
    {"Olbia", "OT", "07026"}, {"Tempio Pausania", "OT", "07029"}, {"Nuoro", "NU", "08100"},
    {"Oristano", "OR", "09170"}, {"Tortolì", "OG", "08048"}, {"Lanusei", "OG", "08045"},
    {"Carbonia", "CI", "09013"}, {"Iglesias", "CI", "09016"}, {"Sanluri", "VS", "09025"},
    {"Villacidro", "VS", "09039"},
};

// A nation row: two-letter code and name.
struct Nazione {
    const char* sigla;
    const char* nome;
};

// The codes "IT" and "SM" are the ones geografia, destinatari and ordine write into localities,
// recipients and orders.
constexpr Nazione kNazioni[] = {
    {"IT", "Italia"}, {"SM", "San Marino"}, {"VA", "Città del Vaticano"}, {"AT", "Austria"}, {"BE", "Belgio"},
    {"CH", "Svizzera"}, {"DE", "Germania"}, {"DK", "Danimarca"}, {"ES", "Spagna"}, {"FR", "Francia"},
    {"GB", "Regno Unito"}, {"GR", "Grecia"}, {"HR", "Croazia"}, {"IE", "Irlanda"}, {"LU", "Lussemburgo"},
    {"MC", "Principato di Monaco"}, {"NL", "Paesi Bassi"}, {"PL", "Polonia"}, {"PT", "Portogallo"},
    {"SI", "Slovenia"}, {"SE", "Svezia"}, {"US", "Stati Uniti"},
};

// Descriptions of the catalogue, by service id from 1.
constexpr const char* kDescrizioniServizi[] = {
    "Preavviso telefonico", "Ritiro vuoto", "Spedizione idrica", "Consegna GDO", "Raccomandata",
    "Raccomandata Uno", "ADR (merci pericolose)", "Consegna urgente", "Area remota", "Assicurazione",
    "Prova di consegna digitale", "Prova di consegna", "Consegna al piano", "Consegna entro le 9",
    "Consegna entro le 10", "Consegna entro le 12", "Consegna su appuntamento", "Consegna al sabato",
    "Consegna di sera", "Giacenza", "Rientro al mittente", "Riconsegna", "Fuori dimensione", "Avviso SMS",
    "Dossier di giacenza", "Supplemento carburante", "Consegna a privato", "Correzione indirizzo",
    "Assicurazione SDA", "Area periferica", "Consegna programmata", "Consegna a giorno stabilito",
    "Consegna entro le 8", "Casella postale", "Consegna in locker", "Fermo posta", "Merce non sovrapponibile",
    "Spedizione triangolata", "Andata e ritorno", "Supplemento arrotondamento",
};
// catalogoServizi reads kDescrizioniServizi[id - 1] for ids 1 to NumeroServiziSupplemento, so this
// assert keeps that index in bounds.
static_assert(std::size(kDescrizioniServizi) == CvlCostanti::NumeroServiziSupplemento);

// Used for recipients and also for the senders passed to ordine; there is no email field, so
// destinatari builds the email from `persona`.
struct Indirizzo {
    const char* nome;
    const char* indirizzo;
    const char* cap;
    const char* citta;
    const char* provincia;
    const char* persona;
    const char* telefono;
};

// Chosen by index modulo the table size, both in destinatari and in ordine. The one entry in
// province "SM" is given nation "SM".
constexpr Indirizzo kDestinatari[] = {
    {"Mario Rossi", "Via Roma 12", "20121", "Milano", "MI", "Mario Rossi", "3331234567"},
    {"Giulia Bianchi", "Corso Vittorio Emanuele II 45", "10121", "Torino", "TO", "Giulia Bianchi", "3472345678"},
    {"Ferramenta Verdi S.n.c.", "Via Garibaldi 8", "40121", "Bologna", "BO", "Luca Verdi", "051234567"},
    {"Anna Esposito", "Via Toledo 156", "80134", "Napoli", "NA", "Anna Esposito", "3283456789"},
    {"Studio Colombo", "Piazza della Signoria 3", "50122", "Firenze", "FI", "Paolo Colombo", "055987654"},
    {"Francesca Ricci", "Via del Corso 101", "00186", "Roma", "RM", "Francesca Ricci", "3394567890"},
    {"Bar Centrale", "Via Maqueda 200", "90133", "Palermo", "PA", "Salvatore Greco", "091765432"},
    {"Elena Marino", "Via XX Settembre 33", "16121", "Genova", "GE", "Elena Marino", "3405678901"},
    {"Libreria Gallo", "Via Sparano 70", "70121", "Bari", "BA", "Davide Gallo", "080543210"},
    {"Chiara Conti", "Contrada Omaggio 2", "47890", "San Marino", "SM", "Chiara Conti", "0549888777"},
    {"Hotel Bellavista", "Via Etnea 120", "95124", "Catania", "CT", "Roberto Bruno", "095321987"},
    {"Sara De Luca", "Riva degli Schiavoni 4150", "30122", "Venezia", "VE", "Sara De Luca", "3516789012"},
};

// Returns what insertRow returns, which callers use as the new row's id. Every caller that sets
// the row's id itself passes keepId true.
int inserisci(TSqliteDb& db, auto& bean, bool keepId = false)
{
    return insertRow(db, bean, keepId);
}

// A global parameter row; the type is "S" unless the caller passes another.
void parametro(TSqliteDb& db, const char* sezione, const char* nome, const QString& valore, const char* tipo = "S")
{
    TCvDbBeanparametro p;
    p.setCvDbsezione(QLatin1String(sezione));
    p.setCvDbnome_parametro(QLatin1String(nome));
    p.setCvDbvalore(valore);
    p.setCvDbtipo(QLatin1String(tipo));
    inserisci(db, p);
}

// A parameter for one customer, always of type "S".
void parametroCliente(TSqliteDb& db, int idCliente, const char* sezione, const char* nome, const QString& valore)
{
    TCvDbBeanparametro_cliente p;
    p.setCvDbid_cliente(idCliente);
    p.setCvDbsezione(QLatin1String(sezione));
    p.setCvDbnome_parametro(QLatin1String(nome));
    p.setCvDbvalore(valore);
    p.setCvDbtipo(QStringLiteral("S"));
    inserisci(db, p);
}

// The ids set here are referenced by number elsewhere. Courier states 1 to 8 match the
// StatoCorriere values, and shipment states 1 to 8 are the values statoSpedizionePerCorriere
// returns.
void tabelleTracking(TSqliteDb& db)
{
    // The only courier; every account, service, courier state and event row seeded here uses
    // id_corriere 1.
    TCvDbBeancorriere sda;
    sda.setCvDbid_corriere(1);
    sda.setCvDbcod_corriere(QStringLiteral("SDA"));
    sda.setCvDbdesc_corriere(QStringLiteral("SDA Express Courier"));
    inserisci(db, sda, true);

    // The generic tracking states, each with a one-letter type that the courier states below point
    // to.
    const struct {
        int id;
        const char* desc;
        const char* tipo;
    } stati[] = {{1, "Consegnata", "C"}, {2, "In transito", "S"}, {3, "Anomalia", "E"}, {4, "In giacenza", "W"},
                 {5, "Registrata", "R"}};
    for (const auto& s : stati) {
        TCvDbBeantracking_stato b;
        b.setCvDbid_tracking_stato(s.id);
        b.setCvDbdesc_tracking_stato(QString::fromUtf8(s.desc));
        b.setCvDbtipo(QLatin1String(s.tipo));
        b.setCvDbritardo(QStringLiteral("N"));
        b.setCvDbvisibilita(QStringLiteral("S"));
        inserisci(db, b, true);
    }
    // Each courier state with the generic state it counts as. For example, "IN TRANSITO" (5) and
    // "PRESA IN CARICO" (6) count as 2, "In transito", and "MANCATA CONSEGNA" (4) counts as 3,
    // "Anomalia". The display order equals the id.
    const struct {
        int id;
        const char* cod;
        const char* desc;
        int stato;
    } corriere[] = {{1, "CON", "CONSEGNATA", 1},         {2, "ICO", "IN CONSEGNA", 2},
                    {3, "GIA", "IN GIACENZA", 4},        {4, "MCO", "MANCATA CONSEGNA", 3},
                    {5, "ITR", "IN TRANSITO", 2},        {6, "PIC", "PRESA IN CARICO", 2},
                    {7, "DRI", "DATI SPEDIZIONE RICEVUTI", 5}, {8, "RIE", "IN RIENTRO AL MITTENTE", 4}};
    for (const auto& c : corriere) {
        TCvDbBeantracking_stato_corriere b;
        b.setCvDbid_tracking_stato_corriere(c.id);
        b.setCvDbcod_tracking_stato_corriere(QLatin1String(c.cod));
        b.setCvDbid_corriere(1);
        b.setCvDbcod_stato_corriere(QLatin1String(c.cod));
        b.setCvDbdesc_stato_corriere(QLatin1String(c.desc));
        b.setCvDbid_tracking_stato(c.stato);
        b.setCvDbordine(c.id);
        inserisci(db, b, true);
    }
    // Only state 4 is terminal, which is also one of the states the simulated courier's avanza no
    // longer moves.
    const struct {
        int id;
        const char* desc;
        const char* terminale;
    } spedizione[] = {{1, "Inserita a sistema", "N"}, {2, "Presa in carico", "N"}, {3, "In transito", "N"},
                      {4, "Consegnata", "S"},         {5, "In giacenza", "N"},     {6, "Mancata consegna", "N"},
                      {7, "In consegna", "N"},        {8, "In rientro", "N"}};
    for (const auto& s : spedizione) {
        TCvDbBeantracking_stato_spedizione b;
        b.setCvDbid_tracking_stato_spedizione(s.id);
        b.setCvDbdesc_tracking_stato_spedizione(QLatin1String(s.desc));
        b.setCvDbstato_terminale(QLatin1String(s.terminale));
        inserisci(db, b, true);
    }
    // Origin ids follow the array position from 1. Id 1, the first entry, is the origin both
    // ordine and the simulated courier give their events.
    const char* origini[][2] = {{"SDA", "Flusso del corriere"}, {"WS", "Servizio web"}, {"FTP", "File FTP"},
                                {"EMAIL", "Posta elettronica"}, {"MAN", "Inserimento manuale"}};
    // The bound 5 is the array's length written out; adding an origin means changing both.
    for (int i = 0; i < 5; ++i) {
        TCvDbBeantracking_origine_dato b;
        b.setCvDbid_tracking_origine_dato(i + 1);
        b.setCvDbcod_tracking_origine_dato(QLatin1String(origini[i][0]));
        b.setCvDbdesc_tracking_origine_dato(QLatin1String(origini[i][1]));
        inserisci(db, b, true);
    }
}

// Service ids run from 1 to NumeroServiziSupplemento, and each code comes from
// NomeServizioSupplemento for the same id.
void catalogoServizi(TSqliteDb& db)
{
    for (int id = 1; id <= CvlCostanti::NumeroServiziSupplemento; ++id) {
        TCvDbBeanservizio_supplemento s;
        s.setCvDbid_servizio_supplemento(id);
        s.setCvDbid_corriere(1);
        s.setCvDbcod_servizio_supplemento(CvlCostanti::NomeServizioSupplemento(id));
        s.setCvDbdesc_servizio_supplemento(QString::fromUtf8(kDescrizioniServizi[id - 1]));
        // Only these two services take a parameter, and the text explains its format. The "11111"
        // that ordine attaches to CONSPROG follows the first format.
        if (id == int(TIdServizioSupplemento::CONSPROG))
            s.setCvDbparametro(QStringLiteral("Cinque cifre da 0 a 2, una per giorno da lunedì a venerdì"));
        else if (id == int(TIdServizioSupplemento::GIORNSTAB))
            s.setCvDbparametro(QStringLiteral("M (mattina) o P (pomeriggio)"));
        // Ids 1 to 12 get servizio 1 and the rest get 2; the value is stored as is.
        s.setCvDbservizio(id <= 12 ? 1 : 2);
        s.setCvDbordine(id);
        inserisci(db, s, true);
    }
}

// Every province and locality row shares one validity start, 1 January 2000, converted to days by
// toGiorni like every other date here.
void geografia(TSqliteDb& db)
{
    const double inizio = toGiorni(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    for (const Provincia& p : kProvince) {
        TCvDbBeanprovincia b;
        b.setCvDbcodice_istat_provincia(p.istat);
        b.setCvDbcodice_istat_regione(p.regione);
        b.setCvDbsigla(QLatin1String(p.sigla));
        b.setCvDbdenominazione(QString::fromUtf8(p.nome));
        b.setCvDbdata_inizio_validita(inizio);
        inserisci(db, b);
    }
    // San Marino becomes a province row without codes, so that its four localities below have a
    // province abbreviation to refer to.
    TCvDbBeanprovincia sm;
    sm.setCvDbsigla(QStringLiteral("SM"));
    sm.setCvDbdenominazione(QStringLiteral("San Marino"));
    sm.setCvDbdata_inizio_validita(inizio);
    inserisci(db, sm);

    // One locality row per call; the same name with different postcodes gives separate rows.
    auto localita = [&](const QString& nome, const char* prov, const QString& cap, const char* nazione) {
        TCvDbBeanlocalita l;
        l.setCvDblocalita(nome);
        l.setCvDbprovincia(QLatin1String(prov));
        l.setCvDbcap(cap);
        l.setCvDbnazione(QLatin1String(nazione));
        l.setCvDbdata_inizio_validita(inizio);
        inserisci(db, l);
    };
    // The large cities have one postcode per district.
    for (int cap = 20121; cap <= 20162; ++cap)
        localita(QStringLiteral("Milano"), "MI", QString::number(cap), "IT");
    // As with Milano above (20121 to 20162, 42 rows), the loop is inclusive: Torino gets 36
    // postcodes.
    for (int cap = 10121; cap <= 10156; ++cap)
        localita(QStringLiteral("Torino"), "TO", QString::number(cap), "IT");
    // Napoli: 80121 to 80147 inclusive, 27 rows.
    for (int cap = 80121; cap <= 80147; ++cap)
        localita(QStringLiteral("Napoli"), "NA", QString::number(cap), "IT");
    // Roma's postcodes are listed rather than ranged because the sequence has gaps. Each is padded
    // to five digits, so 118 becomes "00118".
    for (int cap : {118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 131, 132, 133, 134, 135, 136, 137, 138,
                    139, 141, 142, 143, 144, 145, 146, 147, 148, 149, 151, 152, 153, 154, 155, 156, 157, 158, 159,
                    161, 162, 163, 164, 165, 166, 167, 168, 169, 171, 172, 173, 174, 175, 176, 177, 178, 179, 181,
                    182, 183, 184, 185, 186, 187, 188, 189, 191, 192, 193, 195, 196, 197, 198, 199})
        localita(QStringLiteral("Roma"), "RM", QStringLiteral("%1").arg(cap, 5, 10, QLatin1Char('0')), "IT");
    // The fixed localities come after the generated ones and are all Italian.
    for (const Localita& l : kLocalita)
        localita(QString::fromUtf8(l.nome), l.provincia, QLatin1String(l.cap), "IT");
    // San Marino's localities use province "SM" and nation "SM", matching the province row added
    // above.
    const Localita sanMarino[] = {{"San Marino", "SM", "47890"}, {"Serravalle", "SM", "47899"},
                                  {"Borgo Maggiore", "SM", "47893"}, {"Domagnano", "SM", "47895"}};
    for (const Localita& l : sanMarino)
        localita(QString::fromUtf8(l.nome), l.provincia, QLatin1String(l.cap), "SM");

    // Nations go in last; nothing above refers to their rows.
    for (const Nazione& n : kNazioni) {
        TCvDbBeannazione b;
        b.setCvDbsigla(QLatin1String(n.sigla));
        b.setCvDbdenominazione(QString::fromUtf8(n.nome));
        inserisci(db, b);
    }
}

// The caller gives the id, one of the DemoData constants, so that links, parameters and orders can
// refer to the customer by that constant. The account number is passed through as given.
int cliente(TSqliteDb& db, int id, const char* cod, const char* desc, int account)
{
    TCvDbBeancliente c;
    c.setCvDbid_cliente(id);
    c.setCvDbcod_cliente(QLatin1String(cod));
    c.setCvDbdesc_cliente(QString::fromUtf8(desc));
    c.setCvDbdcre(adesso());
    c.setCvDbucre(QStringLiteral("demo"));
    c.setCvDbid_account_corriere(account);
    return inserisci(db, c, true);
}

// A sender record, always in Italy. The returned id is what semina stores as the customer's
// default sender.
int mittente(TSqliteDb& db, int idCliente, const char* nome, const char* indirizzo, const char* cap, const char* citta,
             const char* prov, const char* persona, const char* email, const char* tel)
{
    TCvDbBeananagrafica_mittente m;
    m.setCvDbid_cliente(idCliente);
    m.setCvDbnome(QString::fromUtf8(nome));
    m.setCvDbindirizzo1(QString::fromUtf8(indirizzo));
    m.setCvDbcap(QLatin1String(cap));
    m.setCvDbcitta(QString::fromUtf8(citta));
    m.setCvDbprovincia(QLatin1String(prov));
    m.setCvDbnazione(QStringLiteral("IT"));
    m.setCvDbpersona_riferimento(QString::fromUtf8(persona));
    m.setCvDbemail(QLatin1String(email));
    m.setCvDbtelefono(QLatin1String(tel));
    return inserisci(db, m);
}

// Takes `quanti` consecutive entries from kDestinatari starting at `primo`, wrapping at the end;
// primo 9 and quanti 2 give entries 9 and 10. The email is the contact's name in lower case with
// dots for spaces, followed by a fixed example domain.
void destinatari(TSqliteDb& db, int idCliente, int quanti, int primo)
{
    for (int i = 0; i < quanti; ++i) {
        const Indirizzo& d = kDestinatari[(primo + i) % std::size(kDestinatari)];
        TCvDbBeananagrafica_destinatario b;
        b.setCvDbid_cliente(idCliente);
        b.setCvDbnome(QString::fromUtf8(d.nome));
        b.setCvDbindirizzo1(QString::fromUtf8(d.indirizzo));
        b.setCvDbcap(QLatin1String(d.cap));
        b.setCvDbcitta(QString::fromUtf8(d.citta));
        b.setCvDbprovincia(QLatin1String(d.provincia));
        b.setCvDbnazione(QLatin1String(std::string_view(d.provincia) == "SM" ? "SM" : "IT"));
        b.setCvDbpersona_riferimento(QString::fromUtf8(d.persona));
        b.setCvDbtelefono(QLatin1String(d.telefono));
        b.setCvDbemail(QString::fromUtf8(d.persona).toLower().replace(QLatin1Char(' '), QLatin1Char('.'))
                       + QStringLiteral("@example.it"));
        inserisci(db, b);
    }
}

// One order of the demo, with its parcels and tracking history as its state asks.
void ordine(TSqliteDb& db, int idCliente, int account, int n, TSpedizioneStato stato, int statoTracking,
            const Indirizzo& mitt, int& ldv)
{
    // The recipient is chosen by n modulo the table's 12 entries, so n 300 gives entry 0 and n 301
    // gives entry 1.
    const Indirizzo& d = kDestinatari[size_t(n) % std::size(kDestinatari)];
    // Orders of the last weeks: the later in a customer's plan, the older
    // (the sent ones), and every one at least two days back, so that its
    // tracking events are in the past too.
    const double giorno = adesso() - 2 - (n % 100) * 1.3;
    TCvDbBeanspedizione s;
    s.setCvDbid_cliente(idCliente);
    s.setCvDbid_account_corriere(account);
    s.setCvDbid_corriere(1);
    // n is padded to four digits, so customer id X with n 301 gives "SP-X-0301".
    s.setCvDbrif_cliente(QStringLiteral("SP-%1-%2").arg(idCliente).arg(n, 4, 10, QLatin1Char('0')));
    // The customer's order number is 1000 + n, so n 301 gives "ORD-X-1301".
    s.setCvDbrif_ordine_cliente(QStringLiteral("ORD-%1-%2").arg(idCliente).arg(1000 + n));
    s.setCvDbmitt_nome(QString::fromUtf8(mitt.nome));
    s.setCvDbmitt_indirizzo1(QString::fromUtf8(mitt.indirizzo));
    s.setCvDbmitt_cap(QLatin1String(mitt.cap));
    s.setCvDbmitt_citta(QString::fromUtf8(mitt.citta));
    s.setCvDbmitt_provincia(QLatin1String(mitt.provincia));
    s.setCvDbmitt_nazione(QStringLiteral("IT"));
    s.setCvDbmitt_persona_riferimento(QString::fromUtf8(mitt.persona));
    s.setCvDbmitt_telefono(QLatin1String(mitt.telefono));
    s.setCvDbdest_nome(QString::fromUtf8(d.nome));
    s.setCvDbdest_indirizzo1(QString::fromUtf8(d.indirizzo));
    s.setCvDbdest_cap(QLatin1String(d.cap));
    s.setCvDbdest_citta(QString::fromUtf8(d.citta));
    s.setCvDbdest_provincia(QLatin1String(d.provincia));
    s.setCvDbdest_nazione(QLatin1String(std::string_view(d.provincia) == "SM" ? "SM" : "IT"));
    s.setCvDbdest_persona_riferimento(QString::fromUtf8(d.persona));
    s.setCvDbdest_telefono(QLatin1String(d.telefono));
    // Every fourth order gets a delivery note.
    s.setCvDbdest_note(n % 4 == 0 ? QStringLiteral("Citofonare due volte") : QString());
    // 1 to 3 parcels in turn, so n 301 has 2; the count also fixes how many parcel rows are made
    // below.
    const int colli = 1 + n % 3;
    s.setCvDbn_colli(colli);
    // The weight cycles from 1.0 to 8.5 kg in steps of 1.25, and the volume from 0.01 to 0.05.
    s.setCvDbpeso(1.0 + (n % 7) * 1.25);
    s.setCvDbvolume(0.01 * (1 + n % 5));
    s.setCvDbdata_ordine(giorno);
    // Every fifth order is cash on delivery, for 35.5 + n, so n 300 asks 335.5.
    s.setCvDbcontrassegno(n % 5 == 0 ? int(TTipoContrassegno::CON) : 0);
    s.setCvDbimporto_contrassegno(n % 5 == 0 ? 35.5 + n : 0.0);
    s.setCvDbid_spedizione_stato(int(stato));
    // Only even orders of the kIdVistaro customer come through the shop connector, and those also
    // get connector order id 500 + n. All others are manual.
    s.setCvDbid_connettore(idCliente == DemoData::kIdVistaro && n % 2 == 0 ? int(TIdConnettore::PrestaShop)
                                                                           : int(TIdConnettore::Manuale));
    if (s.cvDbid_connettore == int(TIdConnettore::PrestaShop))
        s.setCvDbid_ordine_connettore(500 + n);
    s.setCvDbdcre(giorno);
    s.setCvDbucre(QStringLiteral("demo"));
    using S = TSpedizioneStato;
    // Orders to send, completed ones, and half the cancelled ones have a waybill. ldv is
    // incremented before use, so the first waybill is 600000000001, and ldv ends equal to the
    // number of waybills issued.
    const bool conCodici = stato == S::DaInviare || stato == S::Completato || (stato == S::Annullato && n % 2 == 0);
    QString waybill;
    if (conCodici) {
        waybill = QString::number(600000000000LL + ++ldv);
        s.setCvDbrif_corriere(waybill);
    }
    // Only completed orders carry a tracking state. Their last event is two days after the order
    // date, and only delivered ones (state 4) get a delivery date.
    if (stato == S::Completato) {
        s.setCvDbid_tracking_stato_spedizione(statoTracking);
        s.setCvDbdata_ora_ultimo_evento(giorno + 2);
        if (statoTracking == 4)
            s.setCvDbdata_consegna(giorno + 2);
    }
    // rif_azienda needs the new id, so it is written after the insert: id 42 gives "CV000000042".
    const int id = inserisci(db, s);
    auto up = db.prepare("UPDATE spedizione SET rif_azienda = ? WHERE id_spedizione = ?");
    up.bindText(1, QStringLiteral("CV%1").arg(id, 9, 10, QLatin1Char('0')));
    up.bindInt(2, id);
    up.step();

    // n%6 of 1 adds service CONSPIA and n%6 of 3 adds CONSPROG, so no order gets both.
    if (n % 6 == 1) {
        TCvDbBeanspedizione_servizio_supplemento sv;
        sv.setCvDbid_spedizione(id);
        sv.setCvDbid_servizio_supplemento(int(TIdServizioSupplemento::CONSPIA));
        inserisci(db, sv);
    }
    if (n % 6 == 3) {
        TCvDbBeanspedizione_servizio_supplemento sv;
        sv.setCvDbid_spedizione(id);
        sv.setCvDbid_servizio_supplemento(int(TIdServizioSupplemento::CONSPROG));
        sv.setCvDbparametro(QStringLiteral("11111"));
        inserisci(db, sv);
    }
    // Orders without a waybill get no parcels and no events.
    if (!conCodici)
        return;

    // Courier states reached, in order, for each tracking state of the shipment.
    std::vector<int> storia;
    // The last entry becomes each parcel's courier state, and statoSpedizionePerCorriere maps it
    // back to the order's own tracking state. For example, state 3 ends with 5 (SC_IN_TRANSITO),
    // which maps to 3. An order with a waybill but no tracking state gets parcels with no history.
    switch (statoTracking) {
    case 1: storia = {7}; break;
    case 3: storia = {7, 6, 5}; break;
    case 5: storia = {7, 6, 5, 3}; break;
    case 2: storia = {7, 6}; break;
    case 7: storia = {7, 6, 5, 2}; break;
    case 6: storia = {7, 6, 5, 2, 4}; break;
    case 8: storia = {7, 6, 5, 2, 4, 8}; break;
    case 4: storia = {7, 6, 5, 2, 1}; break;
    default: break;
    }
    // Tracking number is the waybill followed by the parcel's index in three digits, so the second
    // parcel of waybill 600000000001 is 600000000001002.
    for (int c = 1; c <= colli; ++c) {
        TCvDbBeancollo collo;
        collo.setCvDbid_spedizione(id);
        collo.setCvDbtracking_number(waybill + QStringLiteral("%1").arg(c, 3, 10, QLatin1Char('0')));
        // The order's weight is split evenly among its parcels.
        collo.setCvDbpeso(s.cvDbpeso / colli);
        if (!storia.empty()) {
            collo.setCvDbid_tracking_stato_corriere(storia.back());
            collo.setCvDbdata_ora_ultimo_evento_collo(giorno + 2);
        }
        const int idCollo = inserisci(db, collo);
        for (size_t k = 0; k < storia.size(); ++k) {
            TCvDbBeantracking_avanzamento ev;
            ev.setCvDbid_collo(idCollo);
            ev.setCvDbid_tracking_stato_corriere(storia[k]);
            // The last event is at giorno + 2 and each earlier one 0.4 days before the next: a
            // history of five events sits at offsets 1.6, 1.2, 0.8, 0.4 and 0 before it. k is
            // always below size, so the unsigned subtraction does not wrap.
            ev.setCvDbdata_ora(giorno + 2 - double(storia.size() - 1 - k) * 0.4);
            // A final delivery event is placed in the recipient's city; every other event is
            // placed at the hub of the sender's province.
            ev.setCvDbhub(k + 1 == storia.size() && storia[k] == 1 ? QString::fromUtf8(d.citta)
                                                                    : QStringLiteral("Hub ") + QLatin1String(mitt.provincia));
            if (storia[k] == 1)
                ev.setCvDbfirma(QString::fromUtf8(d.persona));
            ev.setCvDbid_corriere(1);
            ev.setCvDbid_tracking_origine_dato(1);
            // The creation date is the order date, not the event's own time.
            ev.setCvDbdcre(giorno);
            ev.setCvDbucre(QStringLiteral("corriere"));
            inserisci(db, ev);
        }
    }
}

// Each customer gets 22 orders numbered from idCliente × 100, so two customers with different ids
// get different reference numbers, recipients and variations.
void ordiniDelCliente(TSqliteDb& db, int idCliente, int account, const Indirizzo& mitt, int& ldv)
{
    // Every order state, and every tracking state among the sent ones, so that
    // each colour of the tracking pages shows.
    using S = TSpedizioneStato;
    const struct {
        S stato;
        int statoTracking;
    } piano[] = {{S::Nuovo, 0},      {S::Nuovo, 0},      {S::Nuovo, 0},      {S::Nuovo, 0},      {S::Nuovo, 0},
                 {S::DaStampare, 0}, {S::DaStampare, 0}, {S::DaStampare, 0}, {S::DaInviare, 0},  {S::DaInviare, 0},
                 {S::DaInviare, 0},  {S::Completato, 1}, {S::Completato, 2}, {S::Completato, 3}, {S::Completato, 7},
                 {S::Completato, 5}, {S::Completato, 6}, {S::Completato, 8}, {S::Completato, 4}, {S::Completato, 4},
                 {S::Annullato, 0},  {S::Annullato, 0}};
    int n = idCliente * 100;
    for (const auto& p : piano)
        ordine(db, idCliente, account, n++, p.stato, p.statoTracking, mitt, ldv);
}

} // namespace

namespace DemoData {

// Looks the user up by username and inserts it with the given access level only when absent; an
// existing user keeps its level. The credential row is then rewritten every call with a new salt,
// the hash of the password's MD5 hex, and the iteration count used.
int creaUtente(TSqliteDb& db, const QString& username, const QString& password, int livello)
{
    int id = 0;
    {
        auto st = db.prepare("SELECT id_utente FROM utente WHERE username = ?");
        st.bindText(1, username);
        // step() is true only when a row was found; otherwise id stays 0 and the user is created.
        if (st.step())
            id = int(st.columnInt(0));
    }
    if (id == 0) {
        TCvDbBeanutente u;
        u.setCvDbusername(username);
        u.setCvDbid_livello_accesso(livello);
        id = insertRow(db, u);
    }
    const QString salt = PasswordHash::nuovoSalt();
    auto st = db.prepare("INSERT OR REPLACE INTO credenziale (id_utente, salt, hash, iterazioni) VALUES (?, ?, ?, ?)");
    st.bindInt(1, id);
    st.bindText(2, salt);
    st.bindText(3, PasswordHash::calcola(md5Hex(password), salt, PasswordHash::kIterazioni));
    st.bindInt(4, PasswordHash::kIterazioni);
    st.step();
    return id;
}

// Returns true when it seeded the database and false when customers already existed. Both paths
// run under the write lock in one transaction and commit explicitly.
bool semina(TDevDatabase& database, const QString& username, const QString& password)
{
    auto lease = database.acquire();
    TSqliteDb& db = *lease;
    auto lock = database.lockWrites();
    TSqliteTransaction tx(db);
    {
        auto st = db.prepare("SELECT COUNT(*) FROM cliente");
        st.step();
        if (st.columnInt(0) > 0) {
            // Data already there: only the demo credentials follow the command line.
            const int id = creaUtente(db, username, password, int(TLivelloAccesso::Admin));
            // INSERT OR IGNORE lets each restart add the links without failing on ones already
            // there. Fresh seeding uses plain INSERT further down.
            for (int c : {kIdOrvalis, kIdVistaro}) {
                auto link = db.prepare("INSERT OR IGNORE INTO utente_cliente (id_utente, id_cliente) VALUES (?, ?)");
                link.bindInt(1, id);
                link.bindInt(2, c);
                link.step();
            }
            tx.commit();
            return false;
        }
    }
    // Lookup tables go first, because everything inserted afterwards refers to their ids.
    tabelleTracking(db);
    catalogoServizi(db);
    geografia(db);

    // Roles and functions take ids 1 to 4 from their position in the array.
    const char* ruoli[] = {"SuperAdmin", "Admin", "Commerciale", "Ecommerce"};
    for (int i = 0; i < 4; ++i) {
        TCvDbBeanruolo r;
        r.setCvDbid_ruolo(i + 1);
        r.setCvDbdesc_ruolo(QLatin1String(ruoli[i]));
        inserisci(db, r, true);
    }
    const char* funzioni[] = {"Gestione ordini", "Stampa etichette", "Tracking", "Importazione ordini"};
    for (int i = 0; i < 4; ++i) {
        TCvDbBeanfunzionalita f;
        f.setCvDbid_funzionalita(i + 1);
        f.setCvDbdesc_funzionalita(QLatin1String(funzioni[i]));
        inserisci(db, f, true);
    }

    // Accounts 1 and 2 are the numbers cliente and ordine are given below. The customer code is
    // "00" + i + "123456", so account 1 gets "001123456".
    for (int i = 1; i <= 2; ++i) {
        TCvDbBeanaccount_corriere a;
        a.setCvDbid_account_corriere(i);
        a.setCvDbcod_account_corriere(i == 1 ? QStringLiteral("SDA_STD") : QStringLiteral("SDA_EXTRA"));
        a.setCvDbid_tipo_account_corriere(i);
        a.setCvDbid_corriere(1);
        a.setCvDbcod_cliente(QStringLiteral("00%1123456").arg(i));
        a.setCvDbcod_indirizzo_mittente(QStringLiteral("IM%1").arg(i));
        a.setCvDbcod_filiale_competente(i == 1 ? QStringLiteral("MI1") : QStringLiteral("BO2"));
        inserisci(db, a, true);
    }
    // The connector row that the customer's connector link and its shop orders refer to.
    TCvDbBeanconnettore shop;
    shop.setCvDbid_connettore(int(TIdConnettore::PrestaShop));
    shop.setCvDbdesc_connettore(QStringLiteral("PrestaShop"));
    inserisci(db, shop, true);

    // The third customer shares account 1 with the first and gets no user link below.
    cliente(db, kIdOrvalis, "ORVALIS", "Orvalis Abbigliamento S.r.l.", 1);
    cliente(db, kIdVistaro, "VISTARO", "Vistaro Casa e Giardino S.n.c.", 2);
    cliente(db, kIdAltroCliente, "ALTROCLI", "Altro Cliente S.p.A.", 1);

    // Connector settings for the kIdVistaro customer only, with a placeholder key and an example
    // domain.
    TCvDbBeancliente_connettore cc;
    cc.setCvDbid_cliente(kIdVistaro);
    cc.setCvDbid_connettore(int(TIdConnettore::PrestaShop));
    cc.setCvDbabilitato(QStringLiteral("S"));
    cc.setCvDbbase_url(QStringLiteral("https://negozio.vistaro.example"));
    cc.setCvDbaccess_key(QStringLiteral("DEMO-PRESTASHOP-KEY"));
    inserisci(db, cc);

    // A file drop on the local machine for the first customer. Its files are read as that
    // customer's shipments: entity type "C" with the customer's id.
    TCvDbBeanftp_list ftp;
    ftp.setCvDbcod_ftp_list(QStringLiteral("ORVALIS_ORDINI"));
    ftp.setCvDbdesc_ftp_list(QStringLiteral("Ordini del negozio Orvalis"));
    ftp.setCvDbtipo_ftp(QStringLiteral("FTP"));
    ftp.setCvDbhost(QStringLiteral("127.0.0.1"));
    ftp.setCvDbport(QStringLiteral("2121"));
    ftp.setCvDbusername(QStringLiteral("orvalis"));
    ftp.setCvDbpassword(QStringLiteral("orvalis-demo"));
    ftp.setCvDbpath(QStringLiteral("/ordini"));
    ftp.setCvDbprefisso(QStringLiteral("ORV_"));
    ftp.setCvDbid_entita(kIdOrvalis);
    ftp.setCvDbtipo_entita(QStringLiteral("C"));
    ftp.setCvDbid_tipo_file(int(TTipoFile::SpedizioniCliente));
    inserisci(db, ftp);

    // The demo user is an Admin linked to the first two customers only.
    const int idUtente = creaUtente(db, username, password, int(TLivelloAccesso::Admin));
    for (int c : {kIdOrvalis, kIdVistaro}) {
        auto link = db.prepare("INSERT INTO utente_cliente (id_utente, id_cliente) VALUES (?, ?)");
        link.bindInt(1, idUtente);
        link.bindInt(2, c);
        link.step();
    }

    // Global defaults for labels, manifests and their folders. The paths keep the "[documenti]"
    // placeholder and the tracking address its "[ldv]" placeholder as literal text.
    parametro(db, "stampa", "formato_etichetta_predefinito", QStringLiteral("A4_4"));
    parametro(db, "stampa", "formato_manifest_predefinito", QStringLiteral("per_spedizione"));
    parametro(db, "stampa", "path_manifest_predefinito", QStringLiteral("[documenti]\\Corvane\\manifest"));
    parametro(db, "stampa", "path_ldv_predefinito", QStringLiteral("[documenti]\\Corvane\\ldv"));
    parametro(db, "tracking", "url_tracking_sda",
              QStringLiteral("https://www.sda.it/wps/portal/Servizi_online/dettaglio-spedizione?locale=it&tracing.letteraVettura=[ldv]"));
    parametro(db, "ritiro", "url_ritiro_sda", QStringLiteral("https://www.sda.it/wps/portal/Servizi_online/ritiro"));
    parametro(db, "servizi_supplementi", "consegna_programmata_default", QStringLiteral("11111"));
    parametro(db, "ordini", "url_guida_importazione",
              QStringLiteral("https://www.corvane.example/guida/caricamento-spedizioni-da-file"));

    // The senders are also kept as Indirizzo because ordine copies the sender fields of each order
    // from one.
    const Indirizzo mittOrvalis = {"Orvalis Abbigliamento S.r.l.", "Via Alessandro Volta 18", "20121", "Milano",
                                   "MI", "Laura Fontana", "0287654321"};
    const Indirizzo mittVistaro = {"Vistaro Casa e Giardino S.n.c.", "Via Emilia Ponente 240", "40133", "Bologna",
                                   "BO", "Marco Neri", "0516543210"};
    // The ids of these sender records become the customers' mittente_default parameters below; the
    // outlet sender is only an extra choice.
    const int mOrvalis = mittente(db, kIdOrvalis, mittOrvalis.nome, mittOrvalis.indirizzo, mittOrvalis.cap,
                                  mittOrvalis.citta, mittOrvalis.provincia, mittOrvalis.persona,
                                  "spedizioni@orvalis.example", mittOrvalis.telefono);
    mittente(db, kIdOrvalis, "Orvalis Outlet", "Viale Europa 5", "24047", "Treviglio", "BG", "Sergio Galli",
             "outlet@orvalis.example", "0363123456");
    const int mVistaro = mittente(db, kIdVistaro, mittVistaro.nome, mittVistaro.indirizzo, mittVistaro.cap,
                                  mittVistaro.citta, mittVistaro.provincia, mittVistaro.persona,
                                  "magazzino@vistaro.example", mittVistaro.telefono);
    mittente(db, kIdAltroCliente, "Altro Cliente S.p.A.", "Via Nazionale 1", "00184", "Roma", "RM", "Ufficio",
             "info@altro.example", "0612345678");
    // Recipient entries 0 to 7, 4 to 11 and 9 to 10 of kDestinatari, so the customers' address
    // books overlap.
    destinatari(db, kIdOrvalis, 8, 0);
    destinatari(db, kIdVistaro, 8, 4);
    destinatari(db, kIdAltroCliente, 2, 9);

    // The first customer uses the 10×10 label format, with its own scheduled-delivery pattern
    // overriding the global "11111".
    parametroCliente(db, kIdOrvalis, "etichetta", "formato_sda_zpl_10x10", QStringLiteral("S"));
    parametroCliente(db, kIdOrvalis, "anagrafica", "mittente_default", QString::number(mOrvalis));
    parametroCliente(db, kIdOrvalis, "servizi_supplementi", "consegna_programmata", QStringLiteral("12121"));
    // The warehouse that sends the orders of the customer's FTP drop.
    for (const auto& [nome, valore] : {std::pair{"indirizzo", mittOrvalis.indirizzo}, {"cap", mittOrvalis.cap},
                                      {"citta", mittOrvalis.citta}, {"provincia", mittOrvalis.provincia},
                                      {"email", "spedizioni@orvalis.example"}, {"telefono", mittOrvalis.telefono}})
        parametroCliente(db, kIdOrvalis, "mittente_ftp", nome, QString::fromUtf8(valore));
    // The second customer does not use that label format, and imports orders by its own column
    // layout.
    parametroCliente(db, kIdVistaro, "etichetta", "formato_sda_zpl_10x10", QStringLiteral("N"));
    parametroCliente(db, kIdVistaro, "anagrafica", "mittente_default", QString::number(mVistaro));
    parametroCliente(db, kIdVistaro, "ordini", "tracciato_personalizzato", QStringLiteral("S"));
    // Semicolon-separated column names of the custom import layout, in file order.
    parametroCliente(db, kIdVistaro, "ordini", "tracciato_personalizzato_colonne",
                     QStringLiteral("rif_ordine_cliente;dest_nome;dest_indirizzo1;dest_cap;dest_citta;dest_provincia;"
                                    "dest_telefono;n_colli;peso"));

    // One counter across all customers keeps waybills and parcel tracking numbers unique in the
    // whole database.
    int ldv = 0;
    ordiniDelCliente(db, kIdOrvalis, 1, mittOrvalis, ldv);
    ordiniDelCliente(db, kIdVistaro, 2, mittVistaro, ldv);
    const Indirizzo mittAltro = {"Altro Cliente S.p.A.", "Via Nazionale 1", "00184", "Roma", "RM", "Ufficio", "0612345678"};
    // n 300 and 301 give the third customer one new order and one delivered order with parcels and
    // events.
    ordine(db, kIdAltroCliente, 1, 300, TSpedizioneStato::Nuovo, 0, mittAltro, ldv);
    ordine(db, kIdAltroCliente, 1, 301, TSpedizioneStato::Completato, 4, mittAltro, ldv);
    // The number of waybills issued is stored in the counter row named ldv.
    auto up = db.prepare("UPDATE contatore SET valore = ? WHERE nome = 'ldv'");
    up.bindInt(1, ldv);
    up.step();
    // Nothing is visible to other connections until this commit; everything seeded above goes in
    // together.
    tx.commit();
    return true;
}

} // namespace DemoData

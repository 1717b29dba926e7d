/*
 * Declares the version numbers, executable and file names, and enumerations that both programs
 * share. One X-macro list generates both the supplementary-service enum and the name lookup in
 * cvlcostanti.cpp. The file-name constants keep the "[documenti]" placeholder, which
 * CvlPath::EsplicitaPathCartelleSpeciali can resolve when a path is used.
 */
#pragma once

#include <QString>
#include <cstdint>

// Enumerations shared with the server and between the two programs. Their
// numeric values travel on the wire or on the command line: never renumber.
namespace CvlCostanti {

// GetVersioneClient joins these as major.minor, so 1 and 32 give "1.32".
inline constexpr int VersioneMajor = 1;
inline constexpr int VersioneMinor = 32;
QString GetVersioneClient();

inline constexpr const char* NomeEseguibileClient = "CorvaneClient";
inline constexpr const char* NomeEseguibileUpdater = "CorvaneVersionUpdater";
inline constexpr const char* NomeInstaller = "installer.exe";
inline constexpr const char* NomeBackupClient = "tmp";
// Backslashes are acceptable here because EsplicitaPathCartelleSpeciali turns them into '/' before
// it replaces the placeholder.
inline constexpr const char* FileIni = "[documenti]\\Corvane\\config\\corvane.ini";
inline constexpr const char* FileLogClient = "[documenti]\\Corvane\\logs\\cv_client.log";
inline constexpr const char* FileLogUpdater = "[documenti]\\Corvane\\logs\\cv_version_updater.log";

} // namespace CvlCostanti

enum class TCodifica : int32_t { Sconosciuta = 0, JSON = 1, JSON_Zlib_Base64 = 2, Binary_Zlib_Base64 = 3 };

enum class TSpedizioneStato : int32_t { Nuovo = 1, DaStampare = 2, DaInviare = 3, Completato = 4, Annullato = 5 };

// The values are not contiguous: 2 is not an enumerator.
enum class TIdTrackingStatoSpedizione : int32_t { TuttiGliStati = 0, InseritaASistema = 1, InTransito = 3, Consegnata = 4 };

enum class TFormatoStampaEtichetta : int32_t { A4_4 = 1, A4_1x3 = 2, ZPL_10x15 = 3, ZPL_10x10 = 4 };

enum class TFormatoStampaManifest : int32_t { PerSpedizione = 1, PerCollo = 2 };

enum class TClientParams : int32_t {
    AggiornamentoCompletato = 1,
    AggiornamentoFallito = 2,
    ModalitaAggiornamentoDocumenti = 3,
    AggiornamentoDocumentiCompletato = 4,
    AggiornamentoDocumentiFallito = 5,
};

enum class TClientModes : int32_t { Normal = 1, Administrator = 2 };

// The values jump from 3 to 10, so the ids of connector kinds are not contiguous.
enum class TIdConnettore : int32_t { Manuale = 1, File_Manuale = 2, File_FTP = 3, PrestaShop = 10, Magento = 11, Amazon = 12 };

// Travels as a single byte.
enum class TTracciatoOrdini : uint8_t { Standard = 1, Personalizzato = 2 };

enum class TTipoFile : int32_t { SpedizioniCliente = 1 };

enum class TTipoContrassegno : int32_t { LIBERO = 0, ABM = 1, ABC = 2, ACM = 3, ACC = 4, CON = 5, Tutti = 6 };

enum class TLivelloAccesso : int32_t { SuperAdmin = 1, Admin = 2, Commerciale = 3, Ecommerce = 4 };

// Named after the operator's two courier accounts; only the values matter.
enum class TAccountCorriere : int32_t { SDA_Standard = 1, SDA_Extra = 2 };

// Each X(name, value) entry becomes an enumerator of TIdServizioSupplemento and a switch case in
// NomeServizioSupplemento. Adding a service therefore takes one entry here, and
// NumeroServiziSupplemento must be kept equal to the new count.
#define CV_SERVIZI_SUPPLEMENTO(X)                                                                          \
    X(PRTEL, 1) X(RVUOTO, 2) X(SPIDR, 3) X(GDO, 4) X(RAC, 5) X(RAC1, 6) X(ADR, 7) X(CONSURG, 8)              \
    X(AREAREM, 9) X(ASS, 10) X(DIGIPOD, 11) X(POD, 12) X(CONSPIA, 13) X(CONS9, 14) X(CONS10, 15)            \
    X(CONS12, 16) X(APPUNT, 17) X(CONSSAB, 18) X(CONSSERA, 19) X(GIACENZA, 20) X(RIENTRO, 21)              \
    X(RICONS, 22) X(FUORIDIM, 23) X(SMS, 24) X(DOSSGIAC, 25) X(SUPCARB, 26) X(RESID, 27) X(CORRIND, 28)    \
    X(ASSSDA, 29) X(AREAPER, 30) X(CONSPROG, 31) X(GIORNSTAB, 32) X(CONS8, 33) X(CASELLAPO, 34)           \
    X(POSTELOCK, 35) X(FERMOPOST, 36) X(NONSOVR, 37) X(TRIANGO, 38) X(ANDRIT, 39) X(SUPARR, 40)

// Every enumerator takes the value written beside it in the list, so the wire values never depend
// on the order of the entries.
enum class TIdServizioSupplemento : int32_t {
#define CV_ENUM_MEMBER(name, value) name = value,
    CV_SERVIZI_SUPPLEMENTO(CV_ENUM_MEMBER)
#undef CV_ENUM_MEMBER
};

namespace CvlCostanti {
// "PRTEL" for 1 … "SUPARR" for 40; empty outside the catalogue.
QString NomeServizioSupplemento(int id);
// Equals both the number of entries and the highest id, because the ids run from 1 to 40 without
// gaps.
inline constexpr int NumeroServiziSupplemento = 40;
} // namespace CvlCostanti

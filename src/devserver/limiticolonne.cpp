#include "devserver/limiticolonne.h"

#include <array>
#include <utility>

namespace limiticolonne {

namespace {

struct Limite {
    std::string_view tabella; // empty: any table
    std::string_view colonna;
    int lunghezza;
};

// The order's columns as the client cuts them before it sends an order; the
// address books share the order's sender and recipient sizes; the rest are
// codes, names and settings. A column not listed holds kPredefinita.
constexpr int kPredefinita = 255;
constexpr std::array kLimiti{
    Limite{"spedizione", "rif_azienda", 11},
    Limite{"spedizione", "mitt_cap", 16},
    Limite{"spedizione", "mitt_provincia", 2},
    Limite{"spedizione", "mitt_nazione", 2},
    Limite{"spedizione", "dest_cap", 16},
    Limite{"spedizione", "dest_provincia", 2},
    Limite{"spedizione", "dest_nazione", 2},
    Limite{"spedizione", "dest_note", 300},
    Limite{"spedizione", "flag_sync", 1},
    Limite{"anagrafica_mittente", "cap", 16},
    Limite{"anagrafica_mittente", "provincia", 2},
    Limite{"anagrafica_mittente", "nazione", 2},
    Limite{"anagrafica_mittente", "note", 300},
    Limite{"anagrafica_destinatario", "cap", 16},
    Limite{"anagrafica_destinatario", "provincia", 2},
    Limite{"anagrafica_destinatario", "nazione", 2},
    Limite{"anagrafica_destinatario", "note", 300},
    Limite{"localita", "cap", 16},
    Limite{"localita", "provincia", 2},
    Limite{"localita", "nazione", 2},
    Limite{"provincia", "sigla", 2},
    Limite{"nazione", "sigla", 2},
    // Settings hold addresses and folder paths with placeholders.
    Limite{"parametro", "valore", 2000},
    Limite{"parametro_cliente", "valore", 2000},
    Limite{"cliente_connettore", "base_url", 2000},
    Limite{"ftp_list", "path", 1000},
    Limite{"", "ucre", 32},
    Limite{"", "umod", 32},
};

} // namespace

int lunghezzaMassima(std::string_view tabella, std::string_view colonna)
{
    for (const Limite& l : kLimiti)
        if (l.colonna == colonna && (l.tabella.empty() || l.tabella == tabella))
            return l.lunghezza;
    return kPredefinita;
}

void controlla(std::string_view tabella, std::string_view colonna, const QString& testo)
{
    // Most texts are short: the table is read only for those that might not fit.
    if (testo.size() <= 1)
        return;
    const int massimo = lunghezzaMassima(tabella, colonna);
    if (testo.size() > massimo)
        throw TTestoTroppoLungo(QStringLiteral("Testo troppo lungo in %1: %2 caratteri (massimo %3)")
                                    .arg(QLatin1String(colonna.data(), qsizetype(colonna.size())))
                                    .arg(testo.size())
                                    .arg(massimo));
}

} // namespace limiticolonne

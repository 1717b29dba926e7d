/*
 * Checks whether a label's 2D code fits its space. latoMinimo and latoMinimoUtf8 ask zint for the
 * smallest square Data Matrix that holds the text, while latoRiservato and latoZpl read the
 * reserved side from a symbol size or from a ZPL ^BX command. verifica compares the two. When the
 * data does not fit, verifica returns a message naming the parcel, the shipment and each field
 * over its limit; an empty result means the label may be printed.
 */
#include "documents/codice2d.h"

#include <QRegularExpression>

#include <zint.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace Codice2d {
namespace {

// latoRiservato reads this table by position, starting from 1; position 0 and any size past the
// end give 0.
constexpr int kLatiQuadrati[] = {0,  10, 12, 14, 16, 18, 20, 22, 24,  26,  32,  36,  40,
                                 44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144};

struct ZintDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

// The courier's sizes of the fields the code carries, as the SDA order form
// keeps them.
struct Limite {
    const char* nome;
    QString TCvDbBeanspedizione::*campo;
    int massimo;
};
// Lengths are counted in QString characters, not in UTF-8 bytes.
const Limite kLimiti[] = {
    {"nome destinatario", &TCvDbBeanspedizione::cvDbdest_nome, 40},
    {"indirizzo destinatario", &TCvDbBeanspedizione::cvDbdest_indirizzo1, 50},
    {"città destinatario", &TCvDbBeanspedizione::cvDbdest_citta, 32},
    {"telefono destinatario", &TCvDbBeanspedizione::cvDbdest_telefono, 20},
    {"nome mittente", &TCvDbBeanspedizione::cvDbmitt_nome, 40},
    {"indirizzo mittente", &TCvDbBeanspedizione::cvDbmitt_indirizzo1, 50},
    {"città mittente", &TCvDbBeanspedizione::cvDbmitt_citta, 32},
};

} // namespace

int latoMinimo(const QString& testo)
{
    const QByteArray utf8 = testo.toUtf8();
    // The default ECI is tried first, and ECI 26 only when that encoding fails. A symbol forced
    // square has as many rows as modules per side, so rows is the side.
    for (const int eci : {0, 26}) {
        std::unique_ptr<zint_symbol, ZintDeleter> sym(ZBarcode_Create());
        if (!sym)
            return 0;
        sym->symbology = BARCODE_DATAMATRIX;
        sym->input_mode = UNICODE_MODE;
        sym->eci = eci;
        sym->option_3 = DM_SQUARE;
        if (ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(utf8.constData()),
                            static_cast<int>(utf8.size()))
            < ZINT_ERROR)
            return sym->rows;
    }
    // A result of 0 means neither setting encoded the text.
    return 0;
}

int latoMinimoUtf8(const QString& testo)
{
    const QByteArray utf8 = testo.toUtf8();
    std::unique_ptr<zint_symbol, ZintDeleter> sym(ZBarcode_Create());
    if (!sym)
        return 0;
    sym->symbology = BARCODE_DATAMATRIX;
    // DATA_MODE encodes the UTF-8 bytes as they are, with no ECI conversion.
    sym->input_mode = DATA_MODE;
    sym->option_3 = DM_SQUARE;
    if (ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), static_cast<int>(utf8.size()))
        >= ZINT_ERROR)
        return 0;
    return sym->rows;
}

int latoRiservato(int symbolSize)
{
    return symbolSize >= 1 && symbolSize < int(std::size(kLatiQuadrati)) ? kLatiQuadrati[symbolSize] : 0;
}

int latoZpl(QStringView riga)
{
    static const QRegularExpression bx(QStringLiteral(R"(\^BX[NRIB]?,\d*,\d*,(\d+),(\d+))"));
    const auto m = bx.match(riga.toString());
    if (!m.hasMatch())
        return 0;
    // The smaller of the two captured numbers is taken, so "^BXN,10,200,22,24" gives 22.
    return std::min(m.capturedView(1).toInt(), m.capturedView(2).toInt());
}

QString verifica(const QString& testo, int lato, const TBeanSpedizione& order, const TCvDbBeancollo& collo,
                 bool utf8)
{
    // With no reserved side or no text there is nothing to check.
    if (lato <= 0 || testo.isEmpty())
        return {};
    const int serve = utf8 ? latoMinimoUtf8(testo) : latoMinimo(testo);
    // A needed side of 0, meaning the encoding failed, never counts as fitting, so it also
    // produces the message.
    if (serve > 0 && serve <= lato)
        return {};
    const auto& s = order.cvDbBeanSpedizione;
    QStringList lunghi;
    for (const Limite& l : kLimiti) {
        const qsizetype n = (s.*l.campo).size();
        // Every field over its limit is listed, not just the first.
        if (n > l.massimo)
            lunghi << QStringLiteral("%1 di %2 caratteri (massimo %3)").arg(QString::fromUtf8(l.nome)).arg(n).arg(l.massimo);
    }
    QString messaggio = QStringLiteral("etichetta del collo %1 della spedizione %2 non stampata: i dati del codice 2D "
                                       "non entrano nel suo riquadro di %3x%3 moduli")
                            .arg(collo.cvDbtracking_number.trimmed())
                            .arg(s.cvDbid_spedizione)
                            .arg(lato);
    if (!lunghi.isEmpty())
        messaggio += QStringLiteral(" (") + lunghi.join(QStringLiteral(", ")) + QLatin1Char(')');
    return messaggio + QStringLiteral(". Accorciare i dati ai limiti del corriere e ristampare.");
}

} // namespace Codice2d

/*
 * Turns a PDF label template into the slots of a sheet, and counts the slots an earlier print
 * used. Impaginazione replays the template's body placement one body at a time. postiDelModello
 * runs it over the first page to collect the slots, and disposizione loads the A4 template of a
 * format to fill a Disposizione. verificaOccupati and prossimoLibero work on the slot count that
 * results.
 */
#include "documents/slotfoglio.h"

#include "documents/mxmanagerpdf.h"
#include "documents/mxpdf.h"

#include <QDir>

#include <algorithm>
#include <stdexcept>

namespace SlotFoglio {

namespace {

// A template whose body has no height would give endless slots on one page.
constexpr int kMassimoPosti = 64;

} // namespace

// The first row of bodies starts right under the page header.
Impaginazione::Impaginazione(const TMxModelloPdf& modello)
    : m_m(modello), m_y(modello.headerPagina->y + modello.headerPagina->dy)
{}

std::pair<int, QRectF> Impaginazione::prossimo()
{
    const TMxModelloBloccoPdf& b = *m_m.body;
    // A new page starts when this body's bottom edge would fall below the footer's top. The check
    // runs before every body, but m_y only moves at the end of a row.
    if (m_m.footerPagina->y < m_y + b.y + b.dy) {
        ++m_pagina;
        m_y = m_m.headerPagina->y + m_m.headerPagina->dy;
    }
    const std::pair<int, QRectF> slot{m_pagina, QRectF(b.x + m_x, b.y + m_y, b.dx, b.dy)};
    // After the last column the next row is b.y + b.dy lower; otherwise the next column is b.x +
    // b.dx to the right. Example: b.x 10, b.dx 130 and ncol 2 give slots at x 10 and 150, then
    // back to 10. An ncol below 1 counts as 1.
    if (m_colonna >= std::max(1, b.ncol)) {
        m_colonna = 1;
        m_y += b.y + b.dy;
        m_x = 0;
    } else {
        ++m_colonna;
        m_x += b.x + b.dx;
    }
    return slot;
}

bool haPosti(TFormatoStampaEtichetta formato)
{
    return formato == TFormatoStampaEtichetta::A4_4 || formato == TFormatoStampaEtichetta::A4_1x3;
}

QList<QRectF> postiDelModello(const TMxModelloPdf& modello)
{
    Impaginazione impaginazione(modello);
    QList<QRectF> posti;
    auto [pagina, area] = impaginazione.prossimo();
    const int prima = pagina;
    // Only the first page's slots count: the first slot on another page ends the loop.
    while (pagina == prima && posti.size() < kMassimoPosti) {
        posti << area;
        std::tie(pagina, area) = impaginazione.prossimo();
    }
    // Reaching kMassimoPosti counts as no layout at all, so disposizione then throws.
    if (posti.size() >= kMassimoPosti)
        posti.clear();
    return posti;
}

Disposizione disposizione(TFormatoStampaEtichetta formato, const QString& cartellaTemplate)
{
    if (!haPosti(formato))
        throw std::runtime_error("Il formato delle etichette non ha fogli A4");
    const bool treVolte = formato == TFormatoStampaEtichetta::A4_1x3;
    std::unique_ptr<TMxPdf> pdf = TMxPdf::CreateAndLoadDLL();
    TMxManagerPdf manager(pdf.get(), 0, 0, 0, 0);
    // The service template of A4_4 lays its bodies out as the plain one.
    manager.setModello(QDir(cartellaTemplate)
                           .filePath(treVolte ? QStringLiteral("A4_1x3/TemplatePdf_LabelSda_A4_1x3.txt")
                                              : QStringLiteral("A4_4/TemplatePdf_LabelSda.txt")));
    Disposizione d;
    d.foglio = treVolte ? QSizeF(210, 297) : QSizeF(297, 210);
    d.copie = treVolte ? 3 : 1;
    d.posti = postiDelModello(*manager.ModelloPDF());
    if (d.posti.isEmpty())
        throw std::runtime_error("Il modello delle etichette non dispone le etichette sul foglio");
    return d;
}

QString verificaOccupati(int occupati, int posti)
{
    // The valid range is 0 to posti - 1. With 4 slots, 0 to 3 can be skipped, while 4 would skip
    // the whole sheet and is refused. With 0 slots no value is valid.
    if (occupati >= 0 && occupati < posti)
        return {};
    return QStringLiteral("Posti già usati non validi: %1. Il foglio ha %2 posti: se ne possono saltare da 0 a %3.")
        .arg(occupati)
        .arg(posti)
        .arg(posti - 1);
}

int prossimoLibero(int occupati, int usati, int posti)
{
    // Example: 1 slot skipped and 6 printed on sheets of 4 gives (1 + 6) % 4 = 3. A sheet of no
    // slots gives 0.
    return posti > 0 ? (occupati + usati) % posti : 0;
}

} // namespace SlotFoglio

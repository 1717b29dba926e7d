/*
 * Works out what the label check should find on each parcel's label. For the A4 sheet it loads the
 * same PDF template the generator picks, resolves every Code 128 and DataMatrix instruction with
 * the parcel's values, and places the result in the next free slot of the sheet. A parcel whose
 * DataMatrix does not fit its square is skipped and takes no slot. For ZPL it lists the barcode
 * values as the printer receives them, with no position. Slots are handed out in drawing order by
 * one shared pagination object, so labels must be built in the same order the sheet draws them.
 */
#include "documents/etichetteattese.h"

#include "documents/codice2d.h"
#include "documents/mxmanagerpdf.h"
#include "documents/mxpdf.h"
#include "documents/sdautil.h"
#include "documents/slotfoglio.h"
#include "documents/stampalabelclient.h"

#include <stdexcept>

namespace VerificaEtichette {

namespace {

// The same choice of template as the sheet's generator.
QString modelloA4(const std::vector<TBeanSpedizione*>& orders, bool treVolte)
{
    // A4_1x3 always uses its single template, whatever services the orders carry.
    if (treVolte)
        return QStringLiteral("..\\documents\\templates\\A4_1x3\\TemplatePdf_LabelSda_A4_1x3.txt");
    // One template serves the whole sheet: a single order with either supplement switches every
    // label to the service template.
    for (const auto& o : orders) {
        if (o->hasServizioSupplemento(int(TIdServizioSupplemento::CONSPROG))
            || o->hasServizioSupplemento(int(TIdServizioSupplemento::GIORNSTAB)))
            return QStringLiteral("..\\documents\\templates\\A4_4\\TemplatePdf_LabelSda_servizio.txt");
    }
    return QStringLiteral("..\\documents\\templates\\A4_4\\TemplatePdf_LabelSda.txt");
}

// An empty value adds no symbol, so a label whose field resolves to nothing expects no barcode in
// that place.
void aggiungi(EtichettaAttesa& e, Simbolo tipo, const QString& valore, const QRectF& zona)
{
    if (!valore.isEmpty())
        e.simboli.push_back({tipo, valore, zona});
}

} // namespace

// A reference made only of blanks counts as missing and falls back to the numeric id.
QString nomeSpedizione(const TBeanSpedizione& order)
{
    const QString rif = order.cvDbBeanSpedizione.cvDbrif_cliente.trimmed();
    return rif.isEmpty() ? QString::number(order.cvDbBeanSpedizione.cvDbid_spedizione) : rif;
}

std::vector<EtichettaAttesa> etichetteA4(const std::vector<TBeanSpedizione*>& orders, TFormatoStampaEtichetta format,
                                         int slotOccupati)
{
    const bool treVolte = format == TFormatoStampaEtichetta::A4_1x3;
    std::unique_ptr<TMxPdf> pdf = TMxPdf::CreateAndLoadDLL();
    // The manager gets the raw pointer, so pdf is declared first and is destroyed after it.
    TMxManagerPdf manager(pdf.get(), 0, 0, 0, 0);
    manager.setModello(modelloA4(orders, treVolte));
    const TMxModelloPdf& modello = *manager.ModelloPDF();
    SlotFoglio::Impaginazione slot(modello);
    // Each prossimo() uses up one slot. With slotOccupati = 2 the first label goes into the third
    // slot of the first sheet.
    for (int posto = 0; posto < slotOccupati; ++posto)
        slot.prossimo();
    std::vector<EtichettaAttesa> etichette;
    for (const auto& order : orders) {
        const auto& s = order->cvDbBeanSpedizione;
        // Parcels are numbered from 1 within their order, the same number the template shows as
        // "n/total".
        int numero = 0;
        for (const auto& collo : s.listcollo) {
            ++numero;
            const QStringList valori = treVolte ? valorizzaTemplateA4_1x3(*order, *collo, numero)
                                                : valorizzaTemplateA4_4(*order, *collo, numero);
            EtichettaAttesa base;
            base.spedizione = nomeSpedizione(*order);
            base.collo = numero;
            // The total is the order's declared parcel count, not the size of listcollo.
            base.totale = s.cvDbn_colli;
            bool lasciata = false;
            for (const auto& istruzione : modello.body->listaIstruzioni) {
                if (auto* bc = dynamic_cast<TMxModelloIstruzioneBarcode128Pdf*>(istruzione.get())) {
                    // risolviValore writes into the template's own instruction, so valore is read
                    // right away, before the next parcel overwrites it.
                    bc->risolviValore(valori, 1, 1);
                    aggiungi(base, Simbolo::Code128, bc->valore, QRectF(bc->x, bc->y, bc->dx, bc->dy));
                } else if (auto* dm = dynamic_cast<TMxModelloIstruzioneDataMatrixPdf*>(istruzione.get())) {
                    dm->risolviValore(valori, 1, 1);
                    // A symbol size that is not a square code gives 0. verifica then passes, and
                    // the expected zone has no size.
                    const int lato = Codice2d::latoRiservato(dm->symbolSize);
                    // The generator leaves out a label whose code does not fit.
                    lasciata = lasciata || !Codice2d::verifica(dm->valore, lato, *order, *collo).isEmpty();
                    // Side in modules times module size gives the square's side. For example, 24
                    // modules at 0.5 gives 12.
                    const double d = lato * dm->dimensionePixel;
                    aggiungi(base, Simbolo::DataMatrix, dm->valore, QRectF(dm->x, dm->y, d, d));
                }
            }
            // A skipped parcel takes no slot, so the labels after it move up, as on the generated
            // sheet.
            if (lasciata)
                continue;
            // A4_1x3 draws each parcel three times, each copy in its own slot, possibly across a
            // page break.
            for (int volta = 0; volta < (treVolte ? 3 : 1); ++volta) {
                EtichettaAttesa e = base;
                const auto [pagina, area] = slot.prossimo();
                e.pagina = pagina;
                e.area = area;
                for (SimboloAtteso& simbolo : e.simboli)
                    simbolo.zona.translate(area.topLeft());
                etichette.push_back(std::move(e));
            }
        }
    }
    return etichette;
}

EtichettaAttesa etichettaZpl(const TBeanSpedizione& order, const TCvDbBeancollo& collo, int numeroCollo)
{
    EtichettaAttesa e;
    e.spedizione = nomeSpedizione(order);
    e.collo = numeroCollo;
    e.totale = order.cvDbBeanSpedizione.cvDbn_colli;
    // A ZPL field cannot carry "^" or "~": the label prints them as blanks.
    auto comeStampato = [](QString v) {
        v = testoSuUnaRiga(v);
        v.replace(QLatin1Char('^'), QLatin1Char(' '));
        v.replace(QLatin1Char('~'), QLatin1Char(' '));
        return v;
    };
    aggiungi(e, Simbolo::Code128, comeStampato(collo.cvDbtracking_number.trimmed()), {});
    aggiungi(e, Simbolo::Code128, comeStampato(barcodeServizioConsegnaGiornoDefinito(order)), {});
    aggiungi(e, Simbolo::DataMatrix, comeStampato(barcode2dbig(order, collo)), {});
    return e;
}

} // namespace VerificaEtichette

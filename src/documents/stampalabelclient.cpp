/*
 * Builds SDA labels for a batch of orders, one label per parcel. generaEtichetteSpedizioni picks
 * the path from the format: ZPL goes to generaEtichetteZpl, while A4 gets a timestamped PDF name
 * in the labels folder and goes through generaEtichetteA4. That method loads the template and
 * skips the slots an earlier print used. For each parcel it builds "name=value" lines with
 * valorizza, checks that the two-dimensional codes fit, and writes the body once or three times.
 * It then saves the file with salvaEtichetta, and errors are gathered into the returned TMxEsito
 * rather than thrown out.
 */
#include "documents/stampalabelclient.h"

#include "documents/adattatestopdf.h"
#include "documents/codice2d.h"
#include "documents/etichettezpl.h"
#include "documents/mxmanagerpdf.h"
#include "documents/mxpdf.h"
#include "documents/slotfoglio.h"
#include "foundation/cvllogger.h"
#include "foundation/cvlpath.h"
#include "foundation/formato.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <stdexcept>

namespace {

// Every field of a label is one line: a break typed in the data becomes a blank.
QString riga(const char* nome, const QString& valore)
{
    // Example: riga("SenderCap", "20100") gives "SenderCap=20100"; the name is read as Latin-1.
    return QLatin1String(nome) + QLatin1Char('=') + testoSuUnaRiga(valore);
}

QString traParentesi(const QString& provincia)
{
    // A missing province gives no parentheses, so the label shows nothing rather than "()".
    return provincia.isEmpty() ? QString() : QLatin1Char('(') + provincia + QLatin1Char(')');
}

// The width limits that tell the two A4 layouts apart.
struct LimitiA4 {
    // True for the four-per-sheet landscape layout, whose phone fields are built differently in
    // valorizza.
    bool a4_4;
    double testo;      // names, addresses, phone
    // The width left for the customer reference, in the units larghezzaTesto measures.
    double rifCliente;
};

QStringList valorizza(const TBeanSpedizione& order, const TCvDbBeancollo& collo, int numeroCollo, const LimitiA4& l)
{
    const auto& s = order.cvDbBeanSpedizione;
    // City fields leave room beside the city for a postcode and a bracketed province, measured on
    // a sample of that form.
    const double larghezzaCitta = l.testo - larghezzaTesto(QStringLiteral("00000 (XY)"));
    // The recipient note gets two lines. The first loses the width of the "Note: " caption and the
    // second has the full width; both widths are scaled by 8/7 before the split.
    const CvNoteDestinatario note = dividiNoteDestinatario(
        s.cvDbdest_note, (l.testo - larghezzaTesto(QStringLiteral("Note: "))) * 8 / 7, l.testo * 8 / 7);
    const TNoteEtichetta noteEtichetta = valorizzaNoteEtichetta(order);
    const QString telefono = s.cvDbdest_telefono.trimmed();
    // Stays empty when the phone is blank after trimming. In A4_4 the "Tel: " caption goes in
    // front of the fitted number; in A4_1x3 the fitted number stands alone.
    QString telServizio;
    if (!telefono.isEmpty())
        telServizio = l.a4_4 ? QStringLiteral("Tel: ") + adattaTestoALarghezza(telefono, l.testo)
                             : adattaTestoALarghezza(telefono, l.testo);
    const QString peso = CvlFormato::peso(collo.cvDbpeso);
    // Computed once and passed to barcode2dbig. The label field gets it trimmed, so a code of
    // three blanks shows as empty.
    const QString codiceServizio = TrascodificaServiziSdaIS(order);
    // Weight and Weigth carry the same value, so a template using either name finds it.
    // InvConsigneeAddr1 joins both recipient address lines and InvConsigneeAddr2 stays empty.
    // NumTaxableUnit reads 2/3 for the second of three parcels. SenderTel is fitted only in
    // A4_1x3, and dest_contatto is never fitted.
    return {
        riga("IdSpedizione", QString::number(s.cvDbid_spedizione)),
        riga("RifCliente", adattaTestoALarghezza(s.cvDbrif_cliente, l.rifCliente)),
        riga("DepDate", CvlFormato::data(s.cvDbdata_ordine)),
        riga("servizio", getServizio(order)),
        riga("SenderCmpy", adattaTestoALarghezza(s.cvDbmitt_nome, l.testo)),
        riga("SenderAddr", adattaTestoALarghezza(s.cvDbmitt_indirizzo1, l.testo)),
        riga("SenderCap", s.cvDbmitt_cap),
        riga("SenderCity", adattaTestoALarghezza(s.cvDbmitt_citta, larghezzaCitta)),
        riga("SenderProvince", traParentesi(s.cvDbmitt_provincia)),
        riga("SenderTel", l.a4_4 ? s.cvDbmitt_telefono : adattaTestoALarghezza(s.cvDbmitt_telefono, l.testo)),
        riga("InvConsigneeCmpy", adattaTestoALarghezza(s.cvDbdest_nome, l.testo)),
        riga("InvConsigneeAddr1",
             adattaTestoALarghezza(s.cvDbdest_indirizzo1 + QLatin1Char(' ') + s.cvDbdest_indirizzo2, l.testo)),
        riga("InvConsigneeAddr2", QString()),
        riga("InvConsigneeCity", adattaTestoALarghezza(s.cvDbdest_citta, larghezzaCitta)),
        riga("InvConsigneeProvince", traParentesi(s.cvDbdest_provincia)),
        riga("InvConsigneeNation", s.cvDbdest_nazione),
        riga("InvConsigneeCap", s.cvDbdest_cap),
        riga("dest_contatto", s.cvDbdest_telefono),
        riga("codice_collo_mittente", QString::number(collo.cvDbid_collo)),
        riga("codice_collo_corrispondente", collo.cvDbtracking_number.trimmed()),
        riga("InvConsigneeNote1", note.riga1),
        riga("InvConsigneeNote2", note.riga2),
        riga("note_linea_1", noteEtichetta.linea1),
        riga("note_linea_2", noteEtichetta.linea2),
        riga("note_linea_3", noteEtichetta.linea3),
        riga("note_linea_4", noteEtichetta.linea4),
        riga("note_linea_5", noteEtichetta.linea5),
        riga("TelServizio", telServizio),
        riga("CodiceServizio", codiceServizio.trimmed()),
        riga("NumTaxableUnit", QString::number(numeroCollo) + QLatin1Char('/') + QString::number(s.cvDbn_colli)),
        riga("Weight", peso),
        riga("Weigth", peso),
        riga("barcode2dbig", barcode2dbig(order, collo, codiceServizio)),
        riga("BarcodeServizioConsegnaGiornoDefinito", barcodeServizioConsegnaGiornoDefinito(order)),
        riga("ServizioConsegna", titoloServizioConsegna(order)),
    };
}

// Empty when every two-dimensional code of the body fits its square with
// these values; otherwise why the parcel's label is left out.
QString verificaCodici2d(const TMxManagerPdf& manager, const QStringList& valori, const TBeanSpedizione& order,
                         const TCvDbBeancollo& collo)
{
    // Only the body's DataMatrix instructions are checked, and the first one that fails supplies
    // the message.
    for (const auto& istruzione : manager.ModelloPDF()->body->listaIstruzioni) {
        auto* dm = dynamic_cast<TMxModelloIstruzioneDataMatrixPdf*>(istruzione.get());
        if (!dm)
            continue;
        // The value is resolved as writeBody will see it, page number and page count included. Its
        // size is then checked against the square its symbolSize reserves.
        dm->risolviValore(valori, manager.ModelloPDF()->nPaginaCorrente, manager.QP()->PageCount());
        const QString errore = Codice2d::verifica(dm->valore, Codice2d::latoRiservato(dm->symbolSize), order, collo);
        if (!errore.isEmpty())
            return errore;
    }
    return {};
}

bool usaTemplateServizio(const std::vector<TBeanSpedizione*>& orders)
{
    // One order with a scheduled or fixed-day delivery switches the whole batch to the service
    // template, since the PDF is built on a single template.
    for (const auto& o : orders)
        if (o->hasServizioSupplemento(int(TIdServizioSupplemento::CONSPROG))
            || o->hasServizioSupplemento(int(TIdServizioSupplemento::GIORNSTAB)))
            return true;
    return false;
}

} // namespace

QStringList valorizzaTemplateA4_4(const TBeanSpedizione& order, const TCvDbBeancollo& collo, int numeroCollo)
{
    Log(QStringLiteral("valorizzaTemplateA4_4 - begin"));
    // A4_4 limits: 330 for names, addresses and phone, 130 for the customer reference.
    const QStringList valori = valorizza(order, collo, numeroCollo, {true, 330, 130});
    Log(QStringLiteral("valorizzaTemplateA4 - end"));
    return valori;
}

QStringList valorizzaTemplateA4_1x3(const TBeanSpedizione& order, const TCvDbBeancollo& collo, int numeroCollo)
{
    Log(QStringLiteral("valorizzaTemplateA4_1x3 - begin"));
    // The reference shares its line with "RIF:<id> - ", so it gets what is left of 280 once that
    // prefix is measured, scaled by 8/7. Example: a prefix measuring 70 leaves (280 - 70) * 8 / 7
    // = 240.
    const double rif = (280 - larghezzaTesto(QStringLiteral("RIF:") + QString::number(order.cvDbBeanSpedizione.cvDbid_spedizione)
                                             + QStringLiteral(" - ")))
        * 8 / 7;
    const QStringList valori = valorizza(order, collo, numeroCollo, {false, 280, rif});
    Log(QStringLiteral("valorizzaTemplateA4_1x3 - end"));
    return valori;
}

TMxEsito TStampaLabelClient::generaEtichetteSpedizioni(const std::vector<TBeanSpedizione*>& orders,
                                                       const ImpostazioniDocumenti& impostazioni, bool print)
{
    Log(QStringLiteral("TStampaLabelClient.generaEtichetteSpedizioni - begin"));
    TMxEsito esito;
    const TFormatoStampaEtichetta format = impostazioni.formato;
    switch (format) {
    case TFormatoStampaEtichetta::A4_4:
    case TFormatoStampaEtichetta::A4_1x3: {
        // The file name carries the first order's courier reference; an empty list gives an empty
        // reference.
        const QString riferimento = orders.empty() ? QString() : orders.front()->cvDbBeanSpedizione.cvDbrif_corriere;
        const QString cartella = CvlPath::EsplicitaPathCartelleSpeciali(impostazioni.cartellaEtichette);
        // With no folder configured, the error is returned and nothing is written to disk.
        if (cartella.isEmpty()) {
            esito.ResError = QStringLiteral("Errore: Parametro di archiviazione etichette non configurato");
            break;
        }
        CvlPath::CreaCartellaSeNonEsiste(cartella);
        // A courier reference is server data: keep it to a plain file name.
        const QString sicuro = CvlPath::NomeFileSicuro(riferimento);
        // The name is stamped to the second. Two prints of the same reference within one second
        // share a name, and the later file replaces the earlier.
        const QString nome = QDir(cartella).filePath(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))
                                                     + QStringLiteral("_ldv_") + sicuro + QStringLiteral(".pdf"));
        esito = format == TFormatoStampaEtichetta::A4_4
            ? generaEtichetteA4_4(orders, nome, impostazioni.cartellaTemplate, impostazioni.slotOccupati)
            : generaEtichetteA4_1x3(orders, nome, impostazioni.cartellaTemplate, impostazioni.slotOccupati);
        break;
    }
    case TFormatoStampaEtichetta::ZPL_10x15:
    // The ZPL path reads its own settings from impostazioni and is the only one that uses print.
    case TFormatoStampaEtichetta::ZPL_10x10: esito = generaEtichetteZpl(orders, impostazioni, print); break;
    default:
        esito.ResError = QStringLiteral("Formato etichetta sconosciuto");
        break;
    }
    Log(QStringLiteral("TStampaLabelClient.generaEtichetteSpedizioni - end"));
    return esito;
}

TMxEsito TStampaLabelClient::generaEtichetteA4_4(const std::vector<TBeanSpedizione*>& orders, const QString& fileName,
                                                 const QString& cartellaTemplate, int slotOccupati)
{
    Log(QStringLiteral("generaEtichetteA4_4 - begin"));
    TMxEsito esito = generaEtichetteA4(orders, fileName, false, cartellaTemplate, slotOccupati);
    Log(QStringLiteral("generaEtichetteA4_4 - end"));
    return esito;
}

TMxEsito TStampaLabelClient::generaEtichetteA4_1x3(const std::vector<TBeanSpedizione*>& orders, const QString& fileName,
                                                   const QString& cartellaTemplate, int slotOccupati)
{
    Log(QStringLiteral("generaEtichetteA4_1x3 - begin"));
    TMxEsito esito = generaEtichetteA4(orders, fileName, true, cartellaTemplate, slotOccupati);
    Log(QStringLiteral("generaEtichetteA4_1x3 - end"));
    return esito;
}

TMxEsito TStampaLabelClient::generaEtichetteA4(const std::vector<TBeanSpedizione*>& orders, const QString& fileName,
                                               bool treVolte, const QString& cartellaTemplate, int slotOccupati)
{
    TMxEsito esito;
    // Starts as success. Each failed parcel or failed save turns it off, and one parcel's failure
    // does not stop the others.
    esito.isOk = true;
    try {
        // Without a library instance the manager raises "Libreria PDF non disponibile".
        std::unique_ptr<TMxPdf> pdf = TMxPdf::CreateAndLoadDLL();
        TMxManagerPdf manager(pdf.get(), 0, 0, 0, 0);
        QString modello;
        // A4_1x3 always uses its own template; A4_4 uses the service template when
        // usaTemplateServizio finds an order that needs it.
        if (treVolte)
            modello = QStringLiteral("A4_1x3/TemplatePdf_LabelSda_A4_1x3.txt");
        else if (usaTemplateServizio(orders))
            modello = QStringLiteral("A4_4/TemplatePdf_LabelSda_servizio.txt");
        else
            modello = QStringLiteral("A4_4/TemplatePdf_LabelSda.txt");
        manager.setModello(QDir(cartellaTemplate).filePath(modello));
        // Portrait for A4_1x3 and landscape for A4_4, matching the sheet sizes in
        // SlotFoglio::disposizione.
        pdf->SetPageSize(treVolte ? QStringLiteral("A4 Portrait") : QStringLiteral("A4 Landscape"));
        // The slot count comes from the template just loaded. A skip count outside 0 to slots - 1
        // returns before any page is written, so no file is saved.
        if (const QString errore = SlotFoglio::verificaOccupati(
                slotOccupati, int(SlotFoglio::postiDelModello(*manager.ModelloPDF()).size()));
            !errore.isEmpty()) {
            esito.isOk = false;
            esito.ResError = errore;
            return esito;
        }
        // The first page is opened before the skipped slots, so saltaBody steps over empty bodies
        // on it. Skipping 2 of 4 puts the first label in the third slot.
        manager.writeHeaderPagina({});
        for (int posto = 0; posto < slotOccupati; ++posto)
            manager.saltaBody();
        // ResInteger counts parcels whose label was written, not copies.
        esito.ResInteger = 0;
        for (const auto& order : orders) {
            int numero = 0;
            for (const auto& collo : order->cvDbBeanSpedizione.listcollo) {
                // Parcels are numbered from 1 within each order, for the NumTaxableUnit field.
                ++numero;
                try {
                    const QStringList valori = treVolte ? valorizzaTemplateA4_1x3(*order, *collo, numero)
                                                        : valorizzaTemplateA4_4(*order, *collo, numero);
                    // No label without its two-dimensional code: the parcel
                    // is left out, the print fails and says why.
                    if (const QString errore = verificaCodici2d(manager, valori, *order, *collo); !errore.isEmpty())
                        throw std::runtime_error(errore.toStdString());
                    // A4_1x3 writes the same values three times, filling three consecutive slots
                    // in print order.
                    for (int volta = 0; volta < (treVolte ? 3 : 1); ++volta)
                        manager.writeBody(valori);
                    ++esito.ResInteger;
                } catch (const std::exception& e) {
                    // Only the last failure's message stays in ResError; earlier ones are
                    // overwritten.
                    esito.isOk = false;
                    esito.ResError = QStringLiteral("Errore nella generazione dell'etichetta: ") + QString::fromUtf8(e.what());
                }
            }
        }
        // The file is saved even when some parcels failed, so the written labels still reach disk.
        // In that case ResInfo names the file while isOk is false.
        const TMxEsito salvato = salvaEtichetta(manager, fileName);
        esito.ResInfo = salvato.ResInfo;
        if (!salvato.isOk) {
            esito.isOk = false;
            esito.ResError = salvato.ResError;
        }
    } catch (const std::exception& e) {
        // A template, library or page error outside a parcel ends the whole print, and no file is
        // saved.
        esito.isOk = false;
        esito.ResError = QStringLiteral("Errore: ") + QString::fromUtf8(e.what());
    }
    return esito;
}

TMxEsito TStampaLabelClient::salvaEtichetta(TMxManagerPdf& manager, const QString& fileName)
{
    Log(QStringLiteral("salvaEtichetta - begin"));
    TMxEsito esito;
    // The new file replaces an older one of the same name only once it is
    // complete: a failed save keeps the older file and leaves no cut one.
    if (manager.QP()->SaveToFile(fileName) == 1) {
        esito.isOk = true;
        esito.ResInfo = fileName;
    } else {
        // On failure, the PDF library's last error becomes the message.
        esito.ResError = manager.QP()->UltimoErrore();
    }
    Log(QStringLiteral("salvaEtichetta - end"));
    return esito;
}

/*
 * Prints shipment labels. It gets parcel codes from the server, makes the labels (a PDF sheet for
 * the A4 formats, one ZPL file per parcel otherwise), optionally reads every barcode back, and
 * streams ZPL to the printer with progress and cancel. When the thermal printer fails, it can
 * print an A4 sheet instead. stampaLotto prints one batch and reports which orders reached paper;
 * stampaConRiserva adds the A4 fallback and the message; stampaOrdini supplies the session
 * settings. The public entry points then open the PDF and, for a first print, move every fully
 * printed order to its printed state on the server.
 */
#include "ordini/stampaetichette.h"

#include "documents/etichetteattese.h"
#include "documents/etichettezpl.h"
#include "documents/stampalabelclient.h"
#include "documents/verificaetichette.h"
#include "foundation/comando.h"
#include "foundation/cvllogger.h"
#include "foundation/cvlpath.h"
#include "model/statiordine.h"
#include "platform/stampante.h"
#include "protocol/actionclients.h"
#include "session/sessionlib.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <stdexcept>

namespace {

// Only these two formats are ZPL; every other format is treated as an A4 sheet.
bool formatoZpl(TFormatoStampaEtichetta formato)
{
    return formato == TFormatoStampaEtichetta::ZPL_10x15 || formato == TFormatoStampaEtichetta::ZPL_10x10;
}

// The file name is built from the shipment id and the parcel's tracking number, in the label
// folder with its special folders expanded.
QString fileZpl(const ImpostazioniDocumenti& impostazioni, const TBeanSpedizione& order, const TCvDbBeancollo& collo)
{
    const QString cartella = CvlPath::EsplicitaPathCartelleSpeciali(impostazioni.cartellaEtichette);
    return QDir(cartella).filePath(nomeFileZpl(order.cvDbBeanSpedizione.cvDbid_spedizione, collo.cvDbtracking_number));
}

// The ZPL labels just written, in batch order, read once for the check and
// for the printer; false with `errore` when one cannot be read.
bool leggiEtichetteZpl(const std::vector<TBeanSpedizione*>& orders, const ImpostazioniDocumenti& impostazioni,
                       std::vector<QByteArray>& etichette, QString& errore)
{
    // Orders, then their parcels, in list order: difettiEtichette indexes zpl in this same order.
    // The loop stops at the first unreadable file, leaving earlier labels in etichette.
    for (const auto* order : orders) {
        for (const auto& collo : order->cvDbBeanSpedizione.listcollo) {
            QFile file(fileZpl(impostazioni, *order, *collo));
            if (!file.open(QIODevice::ReadOnly)) {
                errore = QStringLiteral("Impossibile leggere l'etichetta ") + file.fileName() + QStringLiteral(": ")
                    + file.errorString();
                return false;
            }
            etichette.push_back(file.readAll());
        }
    }
    return true;
}

// Every barcode of the labels just made, read back (the sheet `pdf`, or the
// ZPL labels `zpl` in batch order): the faults, one a line, each logged;
// empty when every label is sound.
QString difettiEtichette(const std::vector<TBeanSpedizione*>& orders, const ImpostazioniDocumenti& impostazioni,
                         const QString& pdf, const std::vector<QByteArray>& zpl)
{
    const TFormatoStampaEtichetta formato = impostazioni.formato;
    using namespace VerificaEtichette;
    std::vector<Difetto> difetti;
    // PDF labels are checked against the expected labels shifted by slotOccupati. For ZPL, indice
    // walks zpl in reading order while numero counts each order's parcels from 1.
    try {
        if (!formatoZpl(formato)) {
            difetti = verificaFilePdf(pdf, etichetteA4(orders, formato, impostazioni.slotOccupati));
        } else {
            size_t indice = 0;
            for (const auto* order : orders) {
                int numero = 0;
                for (const auto& collo : order->cvDbBeanSpedizione.listcollo)
                    for (Difetto& d : verificaZpl(zpl[indice++], etichettaZpl(*order, *collo, ++numero)))
                        difetti.push_back(std::move(d));
            }
        }
    } catch (const std::exception& e) {
        const QString errore = QStringLiteral("Verifica delle etichette non riuscita: ") + QString::fromUtf8(e.what());
        Log(errore);
        return errore;
    }
    for (const Difetto& d : difetti)
        Log(d.messaggio());
    return testo(difetti);
}

// Makes the labels and, unless the setting turns the check off, reads every
// barcode back before the sheet is opened or the labels reach the printer:
// a fault stops the print there, before the orders' state changes. ZPL
// labels are only written here and handed back in `zpl`; the caller sends them.
TMxEsito generaEVerifica(const std::vector<TBeanSpedizione*>& orders, const ImpostazioniDocumenti& impostazioni,
                         std::vector<QByteArray>& zpl)
{
    // On success, ResInfo is passed to the check as the sheet's path.
    TStampaLabelClient labels;
    TMxEsito generato = labels.generaEtichetteSpedizioni(orders, impostazioni, false);
    if (!generato.isOk)
        return generato;
    // A read failure's message goes straight into generato.ResError.
    if (formatoZpl(impostazioni.formato) && !leggiEtichetteZpl(orders, impostazioni, zpl, generato.ResError)) {
        generato.isOk = false;
        return generato;
    }
    if (!impostazioni.verificaEtichette)
        return generato;
    if (const QString difetti = difettiEtichette(orders, impostazioni, generato.ResInfo, zpl); !difetti.isEmpty()) {
        generato.isOk = false;
        generato.ResError = difetti;
    }
    return generato;
}

// Who answers when no operator is there: no question is taken up.
class OperatoreSenzaDomande final : public Operatore {
public:
    // Declines every confirmation, so under RiservaA4::Chiedi no A4 fallback is printed.
    bool chiediConferma(const QString&) override { return false; }
};

// Gives e.g. "Spedizione X, collo 2/3 (TRACK)". The total comes from the order's n_colli field,
// not from the length of its parcel list.
QString descrizioneCollo(const TBeanSpedizione& order, const TCvDbBeancollo& collo, int numero)
{
    return QStringLiteral("Spedizione %1, collo %2/%3 (%4)")
        .arg(VerificaEtichette::nomeSpedizione(order))
        .arg(numero)
        .arg(order.cvDbBeanSpedizione.cvDbn_colli)
        .arg(collo.cvDbtracking_number.trimmed());
}

// The batch, and when its printer failed the A4 sheet of the orders it did
// not print: which orders reached paper, the PDF to open, and what to say
// when not all of them did.
struct Stampa {
    // One flag per order, parallel to the orders passed in.
    std::vector<bool> stampato;
    QString pdf;
    // True only when every order reached paper.
    bool tutto = false;
    QString messaggio;
    int etichette = 0; // the labels of the sheet printed as asked (not of an A4 fallback)
};

// On full success, the PDF is kept only when ResInfo ends in ".pdf" in any case, so a ZPL batch
// opens nothing and messaggio stays empty. Otherwise, after a printer failure, the unprinted
// orders may go onto an A4 sheet of formatoA4, as opzioni.riserva decides. Every other outcome
// builds a multi-line message.
Stampa stampaConRiserva(const std::vector<TBeanSpedizione*>& orders, const ImpostazioniDocumenti& impostazioni,
                        TFormatoStampaEtichetta formatoA4, Operatore& operatore, const OpzioniStampa& opzioni)
{
    Stampa r;
    StampaLotto lotto = stampaLotto(orders, impostazioni, operatore);
    r.stampato = lotto.ordineStampato;
    if (lotto.esito.isOk && !lotto.annullata) {
        r.tutto = true;
        r.etichette = lotto.esito.ResInteger;
        r.pdf = lotto.esito.ResInfo.toLower().endsWith(QLatin1String(".pdf")) ? lotto.esito.ResInfo : QString();
        return r;
    }
    QStringList righe;
    if (lotto.stampanteGuasta) {
        // Kept in order, so the merge below can walk the sheet's flags with k in step with the
        // unprinted orders.
        std::vector<TBeanSpedizione*> rimasti;
        for (size_t i = 0; i < orders.size(); ++i)
            if (!r.stampato[i])
                rimasti.push_back(orders[i]);
        const QString formato =
            formatoA4 == TFormatoStampaEtichetta::A4_1x3 ? QStringLiteral("A4_1x3") : QStringLiteral("A4_4");
        const bool riserva = opzioni.riserva == RiservaA4::Sempre
            || (opzioni.riserva == RiservaA4::Chiedi
                && operatore.chiediConferma(lotto.esito.ResError + QStringLiteral("\n\nStampare adesso su foglio A4 (")
                                            + formato + QStringLiteral(") le etichette dei colli non stampati?")));
        if (riserva) {
            Log(QStringLiteral("Stampa su A4 (") + formato + QStringLiteral(") dopo l'errore della stampante: ")
                + lotto.esito.ResError);
            ImpostazioniDocumenti a4 = impostazioni;
            a4.formato = formatoA4;
            a4.slotOccupati = 0; // a fresh sheet
            const StampaLotto foglio = stampaLotto(rimasti, a4, operatore);
            if (foglio.esito.isOk && !foglio.annullata) {
                for (size_t i = 0, k = 0; i < orders.size(); ++i)
                    if (!r.stampato[i])
                        r.stampato[i] = foglio.ordineStampato[k++];
                r.pdf = foglio.esito.ResInfo;
                r.tutto = std::all_of(r.stampato.begin(), r.stampato.end(), [](bool b) { return b; });
                return r;
            }
            righe << lotto.esito.ResError;
            // A sheet stopped is neither opened nor counted.
            righe << (foglio.esito.isOk ? QStringLiteral("Stampa su foglio A4 annullata.")
                                        : QStringLiteral("Il foglio A4 non è stato fatto: ") + foglio.esito.ResError);
        }
    }
    // The first line is the reason: a cancel that hit no error, or the batch's error.
    if (righe.isEmpty()) {
        if (lotto.annullata && lotto.esito.isOk)
            righe << QStringLiteral("Stampa annullata.");
        else
            righe << lotto.esito.ResError;
    }
    // The summary counts only the first batch's parcels, e.g. "Colli stampati (3 di 5):" followed
    // by one line per parcel.
    if (lotto.colliStampati.isEmpty()) {
        if (lotto.annullata || lotto.stampanteGuasta)
            righe << QStringLiteral("Nessun collo è stato stampato.");
    } else {
        righe << QStringLiteral("Colli stampati (%1 di %2):").arg(lotto.colliStampati.size()).arg(lotto.colli);
        righe << lotto.colliStampati;
        QStringList rimaste;
        for (size_t i = 0; i < orders.size(); ++i)
            if (!r.stampato[i])
                rimaste << VerificaEtichette::nomeSpedizione(*orders[i]);
        if (!rimaste.isEmpty())
            righe << QStringLiteral("Restano da stampare, perché non tutti i loro colli sono stati stampati: ")
                    + rimaste.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    if (lotto.stampanteGuasta && !opzioni.suggerimentoRiserva.isEmpty())
        righe << opzioni.suggerimentoRiserva;
    r.messaggio = righe.join(QLatin1Char('\n'));
    return r;
}

// The orders' labels with the session's settings, and the A4 sheet of its
// fallback format when the thermal printer fails.
Stampa stampaOrdini(const std::vector<TBeanSpedizione*>& orders, Operatore& operatore, const OpzioniStampa& opzioni)
{
    // Without a session, the default settings and A4_4 as the fallback format are used.
    const TSessionLib* session = SessionLib();
    ImpostazioniDocumenti impostazioni = impostazioniDocumenti(session);
    impostazioni.slotOccupati = opzioni.slotOccupati;
    return stampaConRiserva(orders, impostazioni,
                            session ? session->getFormatoA4Riserva() : TFormatoStampaEtichetta::A4_4, operatore,
                            opzioni);
}

} // namespace

// Worked example: orders with 2, 0 and 3 parcels give fine {2, 2, 5} and colli 5. With stampati 3,
// order 0 is printed, order 2 is not (5 > 3), and order 1 is printed only if the batch ended
// without error or cancel.
StampaLotto stampaLotto(const std::vector<TBeanSpedizione*>& orders, const ImpostazioniDocumenti& impostazioni,
                        Operatore& operatore)
{
    StampaLotto r;
    r.ordineStampato.assign(orders.size(), false);
    // Where each order's parcels end in the batch.
    std::vector<int> fine;
    for (const auto* order : orders) {
        r.colli += int(order->cvDbBeanSpedizione.listcollo.size());
        fine.push_back(r.colli);
    }
    const bool zpl = formatoZpl(impostazioni.formato);
    int stampati = 0;
    // Everything runs inside the operator's job; r and stampati are captured by reference and read
    // after it returns.
    operatore.lavoroInPassi(QStringLiteral("Stampa etichette"), [&](AvanzamentoLavoro& avanzamento) {
        avanzamento.avanza(0, r.colli);
        std::vector<QByteArray> etichette;
        // A generation or check failure returns with stampati 0, so no order is marked printed.
        r.esito = generaEVerifica(orders, impostazioni, etichette);
        if (!r.esito.isOk)
            return;
        // The A4 sheet counts as printed in one step: a cancel before it leaves stampati 0.
        if (!zpl) {
            // The sheet is one step: stopped now, it is neither opened nor
            // counted as printed.
            if (avanzamento.annullato()) {
                r.annullata = true;
                return;
            }
            stampati = r.colli;
            avanzamento.avanza(stampati, r.colli);
            return;
        }
        // The callback reports progress after each label and returns false to stop once the
        // operator cancels.
        const InvioEtichette invio = inviaEtichetteZpl(etichette, impostazioni.stampanteZpl, [&](int inviate) {
            avanzamento.avanza(inviate, r.colli);
            return !avanzamento.annullato();
        });
        stampati = invio.inviate;
        r.annullata = invio.fermato;
        // Only a send error sets stampanteGuasta, which is what lets stampaConRiserva offer the A4
        // sheet.
        if (!invio.errore.isEmpty()) {
            r.esito.isOk = false;
            r.esito.ResError = invio.errore;
            r.stampanteGuasta = true;
        }
    });
    int indice = 0;
    for (size_t i = 0; i < orders.size(); ++i) {
        int numero = 0;
        for (const auto& collo : orders[i]->cvDbBeanSpedizione.listcollo) {
            ++numero;
            if (indice++ < stampati)
                r.colliStampati << descrizioneCollo(*orders[i], *collo, numero);
        }
        // An order without parcels goes with the batch.
        r.ordineStampato[i] =
            fine[i] <= stampati && (!orders[i]->cvDbBeanSpedizione.listcollo.empty() || (r.esito.isOk && !r.annullata));
    }
    if (r.annullata)
        Log(QStringLiteral("Stampa etichette annullata dopo %1 colli di %2").arg(stampati).arg(r.colli));
    return r;
}

// The code assignment's response supplies the orders to print, and stampa.stampato follows their
// positions. If no order printed, the print fails with the batch message. Otherwise the PDF is
// opened first, then only the printed orders are moved to the state after MossaOrdine::Stampa.
TMxEsito stampaEtichette(std::vector<int32_t> listIdSpedizione, Operatore& operatore, const OpzioniStampa& opzioni)
{
    Log(QStringLiteral("Stampa etichette"));
    TActionAssegnaCodiciColloResponse assegnati;
    TMxEsito esito = esitoChiamata(TActionAssegnaCodiciColloClient().eseguiChiamata(listIdSpedizione, assegnati),
                                   assegnati.beanMeta);
    if (!esito.isOk)
        return esito;

    CvBeanList<TBeanSpedizione>& ordini = *assegnati.listBeanSpedizione;
    const Stampa stampa = stampaOrdini(puntatoriOrdini(ordini), operatore, opzioni);
    // Only the orders whose every parcel reached paper move on.
    CvBeanList<TBeanSpedizione> stampati;
    for (size_t i = 0; i < ordini.size(); ++i)
        if (stampa.stampato[i])
            stampati.push_back(std::move(ordini[i]));
    if (stampati.empty()) {
        esito.isOk = false;
        esito.ResError = stampa.messaggio;
        return esito;
    }
    if (!stampa.pdf.isEmpty())
        platform::apriFile(stampa.pdf);

    for (auto& o : stampati)
        o->cvDbBeanSpedizione.setCvDbid_spedizione_stato(int(statoDopoMossa(MossaOrdine::Stampa)));
    TActionUpdateSpedizioniResponse aggiornati;
    esito = TActionUpdateSpedizioniClient().eseguiChiamata(stampati, aggiornati);
    if (!esito.isOk)
        return esito;
    const TBeanMeta& meta = aggiornati.beanMeta;
    // The PrestaShop error code gets its own message; any other code shows the server's
    // description and details.
    if (meta.codErrore == int(TCodiciErrore::ERRORE_PRESTASHOP)) {
        esito.isOk = false;
        esito.ResError = messaggioErrorePrestaShop();
    } else if (meta.codErrore != 0) {
        esito.isOk = false;
        esito.ResError = QStringLiteral("Errore: ") + meta.descErrore + QStringLiteral(". ") + meta.infoErrore;
    } else {
        // With a partial print, the printed orders are already updated, yet isOk is false and
        // ResError carries the message about the rest.
        esito.isOk = stampa.tutto;
        esito.ResInfo = stampa.pdf;
        esito.ResError = stampa.messaggio;
        esito.ResInteger = stampa.etichette;
    }
    return esito;
}

TMxEsito stampaEtichetta(int32_t idSpedizione, Operatore& operatore, const OpzioniStampa& opzioni)
{
    Log(QStringLiteral("Stampa etichetta"));
    return stampaEtichette({idSpedizione}, operatore, opzioni);
}

// A reprint sends no codes request and no state update; it only prints and opens the PDF.
TMxEsito ristampaEtichette(const std::vector<TBeanSpedizione*>& orders, Operatore& operatore,
                           const OpzioniStampa& opzioni)
{
    Log(QStringLiteral("Ristampa etichette"));
    const Stampa stampa = stampaOrdini(orders, operatore, opzioni);
    TMxEsito esito;
    esito.isOk = stampa.tutto;
    esito.ResInfo = stampa.pdf;
    esito.ResError = stampa.messaggio;
    esito.ResInteger = stampa.etichette;
    if (!stampa.pdf.isEmpty())
        platform::apriFile(stampa.pdf);
    return esito;
}

// With no operator, slotOccupati comes from the caller, and under RiservaA4::Chiedi no fallback
// sheet is printed.
TMxEsito ristampaEtichette(const std::vector<TBeanSpedizione*>& orders, int slotOccupati)
{
    OperatoreSenzaDomande operatore;
    OpzioniStampa opzioni;
    opzioni.slotOccupati = slotOccupati;
    return ristampaEtichette(orders, operatore, opzioni);
}

// A null session gives default-constructed settings.
ImpostazioniDocumenti impostazioniDocumenti(const TSessionLib* session)
{
    ImpostazioniDocumenti impostazioni;
    if (session) {
        impostazioni.formato = session->getFormatoStampaEtichetta();
        impostazioni.cartellaEtichette = session->pathLdv;
        impostazioni.stampanteZpl = session->urlStampanteZpl;
        impostazioni.verificaEtichette = session->verificaEtichette;
    }
    return impostazioni;
}

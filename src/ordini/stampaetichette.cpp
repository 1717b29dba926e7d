#include "ordini/stampaetichette.h"

#include "documents/etichetteattese.h"
#include "documents/etichettezpl.h"
#include "documents/stampalabelclient.h"
#include "documents/verificaetichette.h"
#include "foundation/cvllogger.h"
#include "foundation/cvlpath.h"
#include "model/statiordine.h"
#include "platform/stampante.h"
#include "protocol/actionclients.h"
#include "session/sessionlib.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <stdexcept>

namespace {

void apriSePdf(const TMxEsito& esito)
{
    if (esito.ResInfo.toLower().endsWith(QLatin1String(".pdf")))
        platform::apriFile(esito.ResInfo);
}

bool formatoZpl(TFormatoStampaEtichetta formato)
{
    return formato == TFormatoStampaEtichetta::ZPL_10x15 || formato == TFormatoStampaEtichetta::ZPL_10x10;
}

QString fileZpl(const ImpostazioniDocumenti& impostazioni, const TBeanSpedizione& order, const TCvDbBeancollo& collo)
{
    const QString cartella = CvlPath::EsplicitaPathCartelleSpeciali(impostazioni.cartellaEtichette);
    return QDir(cartella).filePath(nomeFileZpl(order.cvDbBeanSpedizione.cvDbid_spedizione, collo.cvDbtracking_number));
}

// Every barcode of the labels just made, read back: the faults, one a line,
// each logged; empty when every label is sound.
QString difettiEtichette(const std::vector<TBeanSpedizione*>& orders, const ImpostazioniDocumenti& impostazioni,
                         const QString& pdf)
{
    const TFormatoStampaEtichetta formato = impostazioni.formato;
    using namespace VerificaEtichette;
    std::vector<Difetto> difetti;
    try {
        if (!formatoZpl(formato)) {
            difetti = verificaFilePdf(pdf, etichetteA4(orders, formato, impostazioni.slotOccupati));
        } else {
            for (const auto* order : orders) {
                int numero = 0;
                for (const auto& collo : order->cvDbBeanSpedizione.listcollo) {
                    QFile file(fileZpl(impostazioni, *order, *collo));
                    const QByteArray zpl = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                    for (Difetto& d : verificaZpl(zpl, etichettaZpl(*order, *collo, ++numero)))
                        difetti.push_back(std::move(d));
                }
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

// The ZPL labels of the orders, read back sound, to the printer as one job.
TMxEsito stampaZpl(const std::vector<TBeanSpedizione*>& orders, const ImpostazioniDocumenti& impostazioni)
{
    QByteArray lotto;
    for (const auto* order : orders) {
        for (const auto& collo : order->cvDbBeanSpedizione.listcollo) {
            QFile file(fileZpl(impostazioni, *order, *collo));
            if (file.open(QIODevice::ReadOnly))
                lotto += file.readAll();
        }
    }
    TMxEsito esito;
    esito.isOk = true;
    if (lotto.isEmpty())
        return esito;
    QTemporaryFile lavoro(QDir(QDir::tempPath()).filePath(QStringLiteral("corvane-stampa-XXXXXX.zpl")));
    if (!lavoro.open() || lavoro.write(lotto) != lotto.size() || !lavoro.flush()) {
        esito.isOk = false;
        esito.ResError = QStringLiteral("Errore di stampa dell'etichetta: ") + lavoro.errorString();
        return esito;
    }
    lavoro.close();
    return stampaFileZpl(lavoro.fileName(), impostazioni.stampanteZpl);
}

// Makes the labels and, unless the setting turns the check off, reads every
// barcode back before the sheet is opened or the labels reach the printer:
// a fault stops the print there, before the orders' state changes.
TMxEsito generaEVerifica(const std::vector<TBeanSpedizione*>& orders, const ImpostazioniDocumenti& impostazioni)
{
    const TFormatoStampaEtichetta formato = impostazioni.formato;
    const bool verifica = impostazioni.verificaEtichette;
    TStampaLabelClient labels;
    TMxEsito generato = labels.generaEtichetteSpedizioni(orders, impostazioni, !(verifica && formatoZpl(formato)));
    if (!generato.isOk || !verifica)
        return generato;
    if (const QString difetti = difettiEtichette(orders, impostazioni, generato.ResInfo); !difetti.isEmpty()) {
        generato.isOk = false;
        generato.ResError = difetti;
        return generato;
    }
    if (formatoZpl(formato)) {
        if (const TMxEsito stampato = stampaZpl(orders, impostazioni); !stampato.isOk)
            return stampato;
    }
    return generato;
}

} // namespace

TMxEsito stampaEtichette(std::vector<int32_t> listIdSpedizione, int slotOccupati)
{
    Log(QStringLiteral("Stampa etichette"));
    TActionAssegnaCodiciColloResponse assegnati;
    TMxEsito esito = esitoChiamata(TActionAssegnaCodiciColloClient().eseguiChiamata(listIdSpedizione, assegnati),
                                   assegnati.beanMeta);
    if (!esito.isOk)
        return esito;

    CvBeanList<TBeanSpedizione>& ordini = *assegnati.listBeanSpedizione;
    ImpostazioniDocumenti impostazioni = impostazioniDocumenti(SessionLib());
    impostazioni.slotOccupati = slotOccupati;
    const TMxEsito generato = generaEVerifica(puntatoriOrdini(ordini), impostazioni);
    if (!generato.isOk)
        return generato;
    apriSePdf(generato);

    for (auto& o : ordini)
        o->cvDbBeanSpedizione.setCvDbid_spedizione_stato(int(statoDopoMossa(MossaOrdine::Stampa)));
    TActionUpdateSpedizioniResponse aggiornati;
    esito = TActionUpdateSpedizioniClient().eseguiChiamata(ordini, aggiornati);
    if (!esito.isOk)
        return esito;
    const TBeanMeta& meta = aggiornati.beanMeta;
    if (meta.codErrore == int(TCodiciErrore::ERRORE_PRESTASHOP)) {
        esito.isOk = false;
        esito.ResError = messaggioErrorePrestaShop();
    } else if (meta.codErrore != 0) {
        esito.isOk = false;
        esito.ResError = QStringLiteral("Errore: ") + meta.descErrore + QStringLiteral(". ") + meta.infoErrore;
    } else {
        esito.isOk = true;
        esito.ResInfo = generato.ResInfo;
        esito.ResInteger = generato.ResInteger;
    }
    return esito;
}

TMxEsito stampaEtichetta(int32_t idSpedizione)
{
    Log(QStringLiteral("Stampa etichetta"));
    return stampaEtichette({idSpedizione});
}

TMxEsito ristampaEtichette(const std::vector<TBeanSpedizione*>& orders, int slotOccupati)
{
    Log(QStringLiteral("Ristampa etichette"));
    ImpostazioniDocumenti impostazioni = impostazioniDocumenti(SessionLib());
    impostazioni.slotOccupati = slotOccupati;
    const TMxEsito esito = generaEVerifica(orders, impostazioni);
    if (esito.isOk)
        apriSePdf(esito);
    return esito;
}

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

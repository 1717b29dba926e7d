#include "cli/ordercommands.h"

#include "cli/clisession.h"
#include "documents/etichettezpl.h"
#include "documents/stampaetichette.h"
#include "foundation/cvlpath.h"
#include "platform/stampante.h"
#include "session/manager.h"
#include "session/sessionlib.h"
#include "ordini/comandiordini.h"

#include <QDir>

#include <map>

namespace {

constexpr const char* kUso =
    "Uso: corvane orders confirm|delete|send ID... [--yes]\n"
    "     corvane labels print ID... [--format A4_4|A4_1x3|ZPL_10x15|ZPL_10x10] [--printer PERCORSO] [--yes]\n"
    "     corvane labels reprint ID... [--format ...] [--printer PERCORSO]\n"
    "     corvane manifest ID... [--per-collo]\n"
    "     (--open apre i PDF con il visualizzatore predefinito)\n";

QString valoreOpzione(QStringList& rest, const QString& nome)
{
    const qsizetype at = rest.indexOf(nome);
    if (at < 0)
        return {};
    const QString valore = rest.value(at + 1);
    rest.remove(at, std::min<qsizetype>(2, rest.size() - at));
    return valore;
}

bool flag(QStringList& rest, const QString& nome)
{
    return rest.removeAll(nome) > 0;
}

// The orders with the given ids among those of the allowed states, in the
// order of the ids.
bool trovaOrdini(const QStringList& ids, const std::vector<TSpedizioneStato>& stati,
                 std::vector<TBeanSpedizione*>& ordini, QString& errore)
{
    TManager& manager = *Manager();
    std::map<int, TBeanSpedizione*> perId;
    auto indicizza = [&](const CvBeanList<TBeanSpedizione>& lista) {
        for (const auto& o : lista)
            perId[o->cvDbBeanSpedizione.cvDbid_spedizione] = o.get();
    };
    manager.LoadTuttiGliOrdiniTranneAnnullatiECompletati();
    indicizza(manager.listaTuttiGliOrdiniTranneAnnullatiECompletati);
    if (std::find(stati.begin(), stati.end(), TSpedizioneStato::Completato) != stati.end()) {
        manager.LoadSoloOrdiniCompletatiSenzaDatiTracking();
        indicizza(manager.listaOrdiniCompletati);
    }
    for (const QString& testo : ids) {
        bool ok = false;
        const int id = testo.toInt(&ok);
        if (!ok) {
            errore = QStringLiteral("Errore: identificativo di ordine non valido: ") + testo;
            return false;
        }
        const auto it = perId.find(id);
        if (it == perId.end()) {
            errore = QStringLiteral("Errore: ordine %1 non trovato tra gli ordini del cliente").arg(id);
            return false;
        }
        const int stato = it->second->cvDbBeanSpedizione.cvDbid_spedizione_stato;
        if (std::none_of(stati.begin(), stati.end(), [&](TSpedizioneStato s) { return int(s) == stato; })) {
            errore = QStringLiteral("Errore: l'ordine %1 è nello stato %2, non adatto a questo comando").arg(id).arg(stato);
            return false;
        }
        ordini.push_back(it->second);
    }
    if (ordini.empty()) {
        errore = QStringLiteral("Errore: indicare almeno un ordine");
        return false;
    }
    return true;
}

bool impostaFormato(const QString& formato, TSessionLib& session, QString& errore)
{
    if (formato.isEmpty())
        return true;
    static const QStringList nomi = {QStringLiteral("A4_4"), QStringLiteral("A4_1x3"), QStringLiteral("ZPL_10x15"),
                                     QStringLiteral("ZPL_10x10")};
    const qsizetype i = nomi.indexOf(formato);
    if (i < 0) {
        errore = QStringLiteral("Errore: formato etichetta non valido: ") + formato + QStringLiteral(" (") + nomi.join(QStringLiteral(", ")) + QLatin1Char(')');
        return false;
    }
    session.formatoStampaEtichetta = formato;
    // The 10x10 format is the customer's to have: the session falls back to
    // A4 without it, which the operator must hear about instead of an A4 PDF.
    if (formato == QLatin1String("ZPL_10x10") && session.getFormatoStampaEtichetta() != TFormatoStampaEtichetta::ZPL_10x10) {
        errore = QStringLiteral("Errore: il formato ZPL_10x10 non è abilitato per il cliente %1 (parametro del cliente "
                                "etichetta/formato_sda_zpl_10x10 diverso da \"S\"); usare ZPL_10x15 o un formato A4")
                     .arg(session.getCodiceCliente());
        return false;
    }
    return true;
}

// The ZPL files of the orders as the label folder now holds them.
QStringList fileZpl(const std::vector<int32_t>& ids, const QString& cartella)
{
    TManager& manager = *Manager();
    manager.LoadTuttiGliOrdiniTranneAnnullatiECompletati();
    manager.LoadSoloOrdiniCompletatiSenzaDatiTracking();
    QStringList files;
    for (int32_t id : ids)
        for (const auto* lista : {&manager.listaTuttiGliOrdiniTranneAnnullatiECompletati, &manager.listaOrdiniCompletati})
            for (const auto& o : *lista)
                if (o->cvDbBeanSpedizione.cvDbid_spedizione == id)
                    for (const auto& c : o->cvDbBeanSpedizione.listcollo)
                        files << QDir(cartella).filePath(nomeFileZpl(id, c->cvDbtracking_number));
    return files;
}

// The states a verb accepts: those its move starts from; a reprint leaves the
// state as it is, for orders whose label exists.
std::vector<TSpedizioneStato> statiDelVerbo(const QString& verbo)
{
    if (verbo == QLatin1String("confirm"))
        return statiDiPartenza(MossaOrdine::Conferma);
    if (verbo == QLatin1String("delete"))
        return statiDiPartenza(MossaOrdine::Elimina);
    if (verbo == QLatin1String("send"))
        return statiDiPartenza(MossaOrdine::Invia);
    if (verbo == QLatin1String("print"))
        return statiDiPartenza(MossaOrdine::Stampa);
    return {TSpedizioneStato::DaInviare, TSpedizioneStato::Completato};
}

void stampaFile(FILE* out, const QStringList& files)
{
    for (const QString& f : files)
        printText(out, f + QLatin1Char('\n'));
}

// "labels print|reprint": the files written, ZPL files as the label folder now holds them.
int stampaEtichetteCli(const std::vector<TBeanSpedizione*>& ordini, bool ristampa, const TSessionLib& session,
                       const CvChiediConferma& chiedi, FILE* out, FILE* err)
{
    const QString cartellaEtichette = CvlPath::EsplicitaPathCartelleSpeciali(session.pathLdv);
    const bool zpl = session.getFormatoStampaEtichetta() == TFormatoStampaEtichetta::ZPL_10x15
        || session.getFormatoStampaEtichetta() == TFormatoStampaEtichetta::ZPL_10x10;
    std::vector<int32_t> ids;
    for (const TBeanSpedizione* o : ordini)
        ids.push_back(o->cvDbBeanSpedizione.cvDbid_spedizione);
    const TMxEsito e = ristampa ? ristampaEtichette(ordini) : stampaOrdini(ordini, session, chiedi);
    if (!e.isOk)
        return e.ResError.isEmpty() ? 1 : printFailure(err, e.ResError);
    stampaFile(out, zpl ? fileZpl(ids, cartellaEtichette) : QStringList{e.ResInfo});
    return 0;
}

// "manifest": the PDF written, also opened when --open asks for it.
int manifestCli(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib& session, FILE* out, FILE* err)
{
    const TMxEsito e = generaManifest(ordini, session);
    if (!e.isOk)
        return printFailure(err, e.ResError);
    if (e.ResInfo.isEmpty())
        return 0;
    platform::apriFile(e.ResInfo);
    stampaFile(out, {e.ResInfo});
    return 0;
}

} // namespace

int runOrderWorkflowCommand(const QString& command, const QStringList& args, FILE* out, FILE* err)
{
    CliOptions options;
    QString errore;
    if (!parseCliOptions(args, options, errore)) {
        printText(err, errore + QLatin1Char('\n') + QString::fromLatin1(kUso));
        return 2;
    }
    QStringList rest = options.rest;
    QString verbo = command == QLatin1String("manifest") ? QStringLiteral("manifest") : rest.value(0);
    if (command != QLatin1String("manifest") && !rest.isEmpty())
        rest.removeFirst();
    const QString formato = valoreOpzione(rest, QStringLiteral("--format"));
    const QString stampante = valoreOpzione(rest, QStringLiteral("--printer"));
    const bool perCollo = flag(rest, QStringLiteral("--per-collo"));
    const bool si = flag(rest, QStringLiteral("--yes"));
    platform::setApriFileAbilitato(flag(rest, QStringLiteral("--open")));
    const QStringList verbiOrdini = {QStringLiteral("confirm"), QStringLiteral("delete"), QStringLiteral("send")};
    const QStringList verbiEtichette = {QStringLiteral("print"), QStringLiteral("reprint")};
    if ((command == QLatin1String("orders") && !verbiOrdini.contains(verbo))
        || (command == QLatin1String("labels") && !verbiEtichette.contains(verbo))) {
        printText(err, QString::fromLatin1(kUso));
        return 2;
    }

    CollectingNotifier notifier;
    const TMxEsito aperta = apriSessioneCli(options, notifier);
    if (!aperta.isOk)
        return printFailure(err, aperta.ResError);
    TSessionLib& session = *SessionLib();
    if (!impostaFormato(formato, session, errore))
        return printFailure(err, errore);
    if (!stampante.isEmpty())
        session.urlStampanteZpl = stampante;
    if (perCollo)
        session.formatoStampaManifest = QStringLiteral("per_collo");

    std::vector<TBeanSpedizione*> ordini;
    if (!trovaOrdini(rest, statiDelVerbo(verbo), ordini, errore))
        return printFailure(err, errore);
    if (!notifier.messages.isEmpty())
        return printFailure(err, notifier.messages.join(QLatin1Char('\n')));

    auto chiedi = [&](const QString& domanda) {
        printText(err, domanda + (si ? QStringLiteral(" Sì (--yes)\n") : QStringLiteral(" No (usare --yes per continuare)\n")));
        return si;
    };
    auto esitoAggiornamento = [&](const EsitoAggiornamento& e, const QString& fatto) {
        if (!e.riuscito())
            return printFailure(err, e.messaggio);
        printText(out, fatto.arg(ordini.size()) + QLatin1Char('\n'));
        return 0;
    };

    if (verbo == QLatin1String("confirm"))
        return esitoAggiornamento(applicaMossa(ordini, MossaOrdine::Conferma), QStringLiteral("%1 ordini confermati"));
    if (verbo == QLatin1String("delete")) {
        if (!chiedi(QStringLiteral("Eliminare gli ordini selezionati?")))
            return 1;
        return esitoAggiornamento(applicaMossa(ordini, MossaOrdine::Elimina), QStringLiteral("%1 ordini eliminati"));
    }
    if (verbo == QLatin1String("send"))
        return esitoAggiornamento(inviaSpedizioni(ordini), QStringLiteral("%1 spedizioni affidate al corriere"));

    if (verbo == QLatin1String("print") || verbo == QLatin1String("reprint"))
        return stampaEtichetteCli(ordini, verbo == QLatin1String("reprint"), session, chiedi, out, err);
    return manifestCli(ordini, session, out, err);
}

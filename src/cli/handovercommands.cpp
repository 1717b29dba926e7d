/*
 * Runs the courier handover check from the command line. It parses the options and opens a
 * session, then trovaSpedizioni picks the requested shipments out of the customer's loaded orders.
 * Each line of standard input is fed to a consegna::ConsegnaCorriere built from those shipments
 * and from all loaded ones. The handover is then closed, its summary printed and its PDF note
 * written. The exit code is 0 for a complete handover, kConsegnaIncompleta for an incomplete one,
 * and the printFailure or usage result on errors.
 */
#include "cli/handovercommands.h"

#include "cli/clisession.h"
#include "ordini/consegnacorriere.h"
#include "platform/stampante.h"
#include "session/manager.h"
#include "session/sessionlib.h"

#include <map>

namespace {

// Exit code for a handover that was checked and noted but is incomplete, kept apart from the codes
// of usage and session errors.
constexpr int kConsegnaIncompleta = 3;

// The shipments of the ids, printed and not yet sent (the "Invia" tab), in
// the order of the ids; all the customer's loaded shipments in `tutti`.
bool trovaSpedizioni(const QStringList& ids, std::vector<TBeanSpedizione*>& ordini,
                     std::vector<TBeanSpedizione*>& tutti, QString& errore)
{
    TManager& manager = *Manager();
    // Both the map and `tutti` hold raw pointers whose objects are owned by the manager's list.
    manager.LoadTuttiGliOrdiniTranneAnnullatiECompletati();
    std::map<int, TBeanSpedizione*> perId;
    for (const auto& o : manager.listaTuttiGliOrdiniTranneAnnullatiECompletati) {
        perId[o->cvDbBeanSpedizione.cvDbid_spedizione] = o.get();
        tutti.push_back(o.get());
    }
    // Each id must parse as an integer, be among the loaded shipments and be in state DaInviare,
    // and the first id that fails stops with its message. A repeated id is kept once, so "12 12"
    // yields one shipment.
    for (const QString& testo : ids) {
        bool ok = false;
        const int id = testo.toInt(&ok);
        if (!ok) {
            errore = QStringLiteral("Errore: identificativo di spedizione non valido: ") + testo;
            return false;
        }
        const auto it = perId.find(id);
        if (it == perId.end()) {
            errore = QStringLiteral("Errore: spedizione %1 non trovata tra quelle da inviare del cliente").arg(id);
            return false;
        }
        const int stato = it->second->cvDbBeanSpedizione.cvDbid_spedizione_stato;
        if (stato != int(TSpedizioneStato::DaInviare)) {
            errore = QStringLiteral("Errore: la spedizione %1 non ha l'etichetta stampata (stato %2): si consegnano al "
                                    "corriere le spedizioni da inviare")
                         .arg(id)
                         .arg(stato);
            return false;
        }
        if (std::find(ordini.begin(), ordini.end(), it->second) == ordini.end())
            ordini.push_back(it->second);
    }
    // Reached only with no ids at all, since every id either fails above or is added.
    if (ordini.empty()) {
        errore = QStringLiteral("Errore: indicare almeno una spedizione");
        return false;
    }
    return true;
}

// The lines of `in` up to its end, as UTF-8.
QStringList righeDa(FILE* in)
{
    // fgets reads at most 4095 bytes at a time, so a longer line arrives in pieces that are joined
    // in `riga` until its newline. The lines keep their trailing newline, and a last line without
    // one is still returned.
    QStringList righe;
    QByteArray riga;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, in)) {
        riga += buffer;
        if (riga.endsWith('\n')) {
            righe << QString::fromUtf8(riga);
            riga.clear();
        }
    }
    if (!riga.isEmpty())
        righe << QString::fromUtf8(riga);
    return righe;
}

} // namespace

int runHandoverCommand(const QString&, const QStringList& args, FILE* out, FILE* err)
{
    CommandLine riga = rigaVerbo(
        QStringLiteral("handover"), QStringLiteral("ID..."),
        QStringLiteral("Controlla i colli consegnati al corriere: legge dallo standard input i codici letti dal\n"
                       "lettore di codici a barre, uno per riga (le righe vuote non contano), e li confronta con i\n"
                       "colli delle spedizioni indicate (da inviare). Stampa il conteggio e i codici mancanti, letti\n"
                       "due volte, di altre spedizioni e non riconosciuti; scrive la nota di consegna (PDF) nella\n"
                       "cartella dei manifest e ne stampa il percorso. Esce con 0 solo se ogni collo è stato letto\n"
                       "una volta e nessun collo di altre spedizioni; con 3 se la consegna non è completa.\n"
                       "Con --password-stdin la prima riga è la password e i codici seguono."));
    aggiungiOpzioniServer(riga);
    riga.addFlag({QStringLiteral("open")},
                 QStringLiteral("apre la nota di consegna con il visualizzatore predefinito"));
    CliOptions options;
    if (const auto fine = leggiOpzioni(riga, args, options, out, err))
        return *fine;
    if (options.rest.isEmpty())
        return erroreUso(riga, err, QStringLiteral("Errore: indicare almeno una spedizione"));
    // The --open choice is recorded before any work, so the platform::apriFile call at the end can
    // act on it.
    platform::setApriFileAbilitato(riga.isSet(QStringLiteral("open")));

    CollectingNotifier notifier;
    // The session is opened before standard input is read, so with --password-stdin the password
    // line comes ahead of the codes read by righeDa.
    if (const auto fine = apriSessioneOErrore(options, notifier, err))
        return *fine;
    std::vector<TBeanSpedizione*> ordini;
    std::vector<TBeanSpedizione*> tutti;
    QString errore;
    if (!trovaSpedizioni(options.rest, ordini, tutti, errore))
        return printFailure(err, errore);
    // Messages the notifier gathered count as a failure even when every shipment was found.
    if (!notifier.messages.isEmpty())
        return printFailure(err, notifier.messages.join(QLatin1Char('\n')));

    consegna::ConsegnaCorriere consegna(ordini, tutti);
    for (const QString& codice : righeDa(stdin))
        consegna.leggi(codice);
    consegna.registraChiusura();
    printText(out, QStringLiteral("Consegna al corriere: ") + consegna.riepilogo());

    // The note is written whether or not the handover is complete, and its path comes back in
    // ResInfo.
    const TMxEsito nota = consegna::scriviNotaConsegna(consegna, *SessionLib());
    if (!nota.isOk)
        return printFailure(err, nota.ResError);
    platform::apriFile(nota.ResInfo);
    printText(out, QStringLiteral("Nota di consegna: ") + nota.ResInfo + QLatin1Char('\n'));

    if (consegna.completa())
        return 0;
    // Each non-empty list becomes one reason, e.g. missing A1 and A2 give "mancanti A1, A2". The
    // reasons are then joined with "; ".
    QStringList motivi;
    const std::pair<const char*, QStringList> elenchi[] = {
        {"mancanti", consegna.mancanti()},
        {"letti due volte", consegna.doppi()},
        {"di altre spedizioni", consegna.estranei()},
    };
    for (const auto& [titolo, codici] : elenchi)
        if (!codici.isEmpty())
            motivi << QLatin1String(titolo) + QLatin1Char(' ') + codici.join(QStringLiteral(", "));
    printText(err,
              QStringLiteral("Errore: consegna incompleta (%1): %2\n")
                  .arg(consegna.conteggio(), motivi.join(QStringLiteral("; "))));
    return kConsegnaIncompleta;
}

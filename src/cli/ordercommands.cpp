/*
 * Runs the order workflow verbs from the command line: confirm, delete and send on orders, print
 * and reprint of labels, and the pickup manifest. runOrderWorkflowCommand picks the command from
 * the verb, parses the options and opens a session. It then applies any label format and printer
 * override to that session and resolves the given ids to loaded orders whose state the verb
 * accepts. Only after every id passes does it call the shared comandi operations or
 * generaManifest. Output is the paths of the files written or a count of the orders changed; every
 * failure goes to err with a nonzero exit code.
 */
#include "cli/ordercommands.h"

#include "cli/clisession.h"
#include "documents/etichettezpl.h"
#include "foundation/cvlpath.h"
#include "platform/stampante.h"
#include "session/manager.h"
#include "session/sessionlib.h"
#include "ordini/comandiordini.h"

#include <QDir>

#include <map>
#include <optional>

namespace {

// The orders with the given ids among those of the allowed states, in the
// order of the ids.
bool trovaOrdini(const QStringList& ids, const std::vector<TSpedizioneStato>& stati,
                 std::vector<TBeanSpedizione*>& ordini, QString& errore)
{
    // Indexes every loaded order by id, so each requested id is a single map lookup.
    TManager& manager = *Manager();
    std::map<int, TBeanSpedizione*> perId;
    auto indicizza = [&](const CvBeanList<TBeanSpedizione>& lista) {
        for (const auto& o : lista)
            perId[o->cvDbBeanSpedizione.cvDbid_spedizione] = o.get();
    };
    // The list is reloaded on every call, so the index reflects the orders as loaded at this
    // moment rather than an earlier load.
    manager.LoadTuttiGliOrdiniTranneAnnullatiECompletati();
    indicizza(manager.listaTuttiGliOrdiniTranneAnnullatiECompletati);
    // Completed orders are loaded only when the accepted states include Completato, since
    // otherwise none of them could pass the state check; an id present in both lists ends up
    // pointing at the completed entry.
    if (std::find(stati.begin(), stati.end(), TSpedizioneStato::Completato) != stati.end()) {
        manager.LoadSoloOrdiniCompletatiSenzaDatiTracking();
        indicizza(manager.listaOrdiniCompletati);
    }
    for (const QString& testo : ids) {
        bool ok = false;
        // toInt rejects text such as "12a"; the first bad id ends the lookup with an error, so no
        // operation runs on any order when one id is wrong.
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
        // The stored state is compared as an int with the enum values, and the error message shows
        // that number, not a name.
        const int stato = it->second->cvDbBeanSpedizione.cvDbid_spedizione_stato;
        if (std::none_of(stati.begin(), stati.end(), [&](TSpedizioneStato s) { return int(s) == stato; })) {
            errore = QStringLiteral("Errore: l'ordine %1 è nello stato %2, non adatto a questo comando").arg(id).arg(stato);
            return false;
        }
        // A repeated id is pushed again, so the operation receives the same order twice.
        ordini.push_back(it->second);
    }
    // Checked after the loop, so a command line with no ids fails with this message rather than
    // doing nothing.
    if (ordini.empty()) {
        errore = QStringLiteral("Errore: indicare almeno un ordine");
        return false;
    }
    return true;
}

bool impostaFormato(const QString& formato, TSessionLib& session, QString& errore)
{
    // An empty value keeps the format already in the session's settings.
    if (formato.isEmpty())
        return true;
    static const QStringList nomi = {QStringLiteral("A4_4"), QStringLiteral("A4_1x3"), QStringLiteral("ZPL_10x15"),
                                     QStringLiteral("ZPL_10x10")};
    // The match is exact and case-sensitive: "zpl_10x15" is rejected with the list of valid names.
    const qsizetype i = nomi.indexOf(formato);
    if (i < 0) {
        errore = QStringLiteral("Errore: formato etichetta non valido: ") + formato + QStringLiteral(" (") + nomi.join(QStringLiteral(", ")) + QLatin1Char(')');
        return false;
    }
    // The name is stored before the 10x10 check because the session getter resolves the effective
    // format from it; when that getter reports something other than ZPL_10x10, the command stops
    // with the error below.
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
    // Both lists are reloaded after the print so that an order is found whichever list now holds
    // it. Each parcel's file name is built from the order id and that parcel's tracking number
    // inside the label folder.
    TManager& manager = *Manager();
    manager.LoadTuttiGliOrdiniTranneAnnullatiECompletati();
    manager.LoadSoloOrdiniCompletatiSenzaDatiTracking();
    QStringList files;
    // Files follow the order of the ids, and within an order the order of its parcels; an id
    // present in both lists has its files listed twice.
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
    // Both "reprint" and "manifest" reach this fallback, so both accept orders to be sent and
    // completed orders.
    return {TSpedizioneStato::DaInviare, TSpedizioneStato::Completato};
}

// --skip-slots: a whole number, for an A4 format (the range is the sheet's, checked when printing).
std::optional<int> slotOccupatiCli(const QString& valore, const TSessionLib& session, QString& errore)
{
    bool ok = false;
    // The text is trimmed, so " 2" is accepted; a negative number passes here, since only the
    // print checks the range against the sheet.
    const int slot = valore.trimmed().toInt(&ok);
    if (!ok) {
        errore = QStringLiteral("Errore: numero di posti già usati non valido: ") + valore;
        return std::nullopt;
    }
    // The check uses the effective format after --format was applied, so "--format A4_4
    // --skip-slots 2" passes while a ZPL format fails here.
    const TFormatoStampaEtichetta formato = session.getFormatoStampaEtichetta();
    if (formato != TFormatoStampaEtichetta::A4_4 && formato != TFormatoStampaEtichetta::A4_1x3) {
        errore = QStringLiteral("Errore: --skip-slots vale solo per i fogli A4 (A4_4, A4_1x3)");
        return std::nullopt;
    }
    return slot;
}

void stampaFile(FILE* out, const QStringList& files)
{
    for (const QString& f : files)
        printText(out, f + QLatin1Char('\n'));
}

// "labels print|reprint": the files written, ZPL files as the label folder now holds them.
// With `riservaA4` a failing thermal printer gives an A4 sheet of the same
// parcels, whose path is printed.
int stampaEtichetteCli(const std::vector<TBeanSpedizione*>& ordini, bool ristampa, bool riservaA4,
                       const TSessionLib& session, Operatore& operatore, FILE* out, FILE* err)
{
    // The label folder comes from the session's path setting with its special folders expanded,
    // the same folder fileZpl searches.
    const QString cartellaEtichette = CvlPath::EsplicitaPathCartelleSpeciali(session.pathLdv);
    const bool zpl = session.getFormatoStampaEtichetta() == TFormatoStampaEtichetta::ZPL_10x15
        || session.getFormatoStampaEtichetta() == TFormatoStampaEtichetta::ZPL_10x10;
    // The ids are copied before printing because the listing afterwards goes through fileZpl,
    // which reloads the manager's lists instead of reading the order pointers.
    std::vector<int32_t> ids;
    for (const TBeanSpedizione* o : ordini)
        ids.push_back(o->cvDbBeanSpedizione.cvDbid_spedizione);
    OpzioniStampa opzioni;
    // The flag chooses between always and never falling back to A4; suggerimentoRiserva carries a
    // hint that names the --fallback-a4 flag.
    opzioni.riserva = riservaA4 ? RiservaA4::Sempre : RiservaA4::Mai;
    opzioni.suggerimentoRiserva = QStringLiteral(
        "Con --fallback-a4 gli stessi colli si stampano su un foglio A4 quando la stampante non risponde.");
    const EsitoComando e = ristampa ? comandi::ristampa(ordini, session, operatore, opzioni)
                                    : comandi::stampa(ordini, session, operatore, opzioni);
    if (!e.riuscito) {
        // Even on failure, a document path set in the result is printed to out before the error,
        // so a sheet that was written is still reported.
        if (!e.documento.isEmpty())
            stampaFile(out, {e.documento});
        return esitoFallito(err, e);
    }
    // A ZPL print with no single document lists every parcel's file (orders with 2 and 1 parcels
    // give three lines); in any other case the one document path of the result is printed.
    stampaFile(out, zpl && e.documento.isEmpty() ? fileZpl(ids, cartellaEtichette) : QStringList{e.documento});
    return 0;
}

// "manifest": the PDF written, also opened when --open asks for it.
int manifestCli(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib& session, FILE* out, FILE* err)
{
    const TMxEsito e = generaManifest(ordini, session);
    if (!e.isOk)
        return printFailure(err, e.ResError);
    // An empty ResInfo means there is no file to report: exit 0 with nothing printed.
    if (e.ResInfo.isEmpty())
        return 0;
    platform::apriFile(e.ResInfo);
    stampaFile(out, {e.ResInfo});
    return 0;
}

// The command line of a workflow verb: the ids, the server options and the verb's own.
CommandLine rigaWorkflow(const QString& comando, const QString& verbo)
{
    const struct {
        const char* comando;
        const char* verbo;
        const char* descrizione;
    } testi[] = {
        {"orders", "confirm", "Conferma ordini nuovi: passano da stampare."},
        {"orders", "delete", "Elimina ordini nuovi o da stampare: passano fra gli annullati."},
        {"orders", "send", "Affida al corriere ordini con l'etichetta stampata (inviaspedizioni)."},
        {"labels", "print", "Stampa le etichette di ordini da stampare nel formato delle impostazioni\n"
                            "e li porta fra quelli da inviare; stampa i file scritti."},
        {"labels", "reprint", "Ristampa le etichette di ordini da inviare o completati; lo stato non cambia."},
        {"manifest", "", "Genera il manifest di ritiro degli ordini indicati; stampa il PDF scritto."},
    };
    // The description is found by the command and verb pair; a pair that has no row leaves it
    // empty.
    QString descrizione;
    for (const auto& t : testi)
        if (comando == QLatin1String(t.comando) && verbo == QLatin1String(t.verbo))
            descrizione = QString::fromUtf8(t.descrizione);
    CommandLine riga = rigaVerbo(verbo.isEmpty() ? comando : comando + QLatin1Char(' ') + verbo, QStringLiteral("ID..."),
                                 descrizione);
    aggiungiOpzioniServer(riga);
    // The format, printer, fallback and slot options exist only for the labels commands, and
    // --per-collo only for the manifest.
    const bool etichette = comando == QLatin1String("labels");
    if (etichette) {
        riga.addValue({QStringLiteral("format")}, QStringLiteral("FORMATO"),
                      QStringLiteral("A4_4, A4_1x3, ZPL_10x15 o ZPL_10x10 (predefinito: quello delle impostazioni)"));
        riga.addValue({QStringLiteral("printer")}, QStringLiteral("PERCORSO"),
                      QStringLiteral("la stampante termica per lo ZPL: un dispositivo, un file o cups:CODA"));
        riga.addFlag({QStringLiteral("fallback-a4")},
                     QStringLiteral("se la stampante termica non stampa, gli stessi colli su un foglio A4 "
                                    "(formato_a4_riserva delle impostazioni); stampa il PDF scritto"));
        riga.addValue({QStringLiteral("skip-slots")}, QStringLiteral("N"),
                      QStringLiteral("fogli A4: i primi N posti del foglio sono già usati, la prima etichetta va\n"
                                     "nel posto N+1 (predefinito: 0)"));
    }
    if (comando == QLatin1String("manifest"))
        riga.addFlag({QStringLiteral("per-collo")}, QStringLiteral("una riga per collo invece che per spedizione"));
    // --yes is offered only for delete and print, the verbs whose checks ask questions.
    if (verbo == QLatin1String("delete") || verbo == QLatin1String("print"))
        riga.addFlag({QStringLiteral("yes")}, QStringLiteral("risponde Sì alle domande dei controlli (altrimenti No)"));
    if (etichette || comando == QLatin1String("manifest"))
        riga.addFlag({QStringLiteral("open")}, QStringLiteral("apre i PDF scritti con il visualizzatore predefinito"));
    return riga;
}

} // namespace

int runOrderWorkflowCommand(const QString& verb, const QStringList& args, FILE* out, FILE* err)
{
    // The command is derived from the verb: empty gives manifest, print and reprint give labels,
    // any other verb gives orders.
    const QString command = verb.isEmpty() ? QStringLiteral("manifest")
        : verb == QLatin1String("print") || verb == QLatin1String("reprint") ? QStringLiteral("labels")
                                                                              : QStringLiteral("orders");
    CommandLine riga = rigaWorkflow(command, verb);
    CliOptions options;
    // A value here ends the run with that exit code, after help or bad options, before any session
    // is opened.
    if (const auto fine = leggiOpzioni(riga, args, options, out, err))
        return *fine;
    // For manifest the verb word becomes "manifest", so statiDelVerbo and the dispatch below see a
    // non-empty word.
    const QString verbo = command == QLatin1String("manifest") ? command : verb;
    const QString formato = riga.value(QStringLiteral("format"));
    const QString stampante = riga.value(QStringLiteral("printer"));
    const bool si = riga.isSet(QStringLiteral("yes"));
    // Opening is enabled or disabled before any file is produced, so every PDF written during this
    // run follows --open.
    platform::setApriFileAbilitato(riga.isSet(QStringLiteral("open")));
    QString errore;

    CollectingNotifier notifier;
    if (const auto fine = apriSessioneOErrore(options, notifier, err))
        return *fine;
    TSessionLib& session = *SessionLib();
    // The format is applied before the orders are looked up and before --skip-slots is parsed,
    // which depends on the effective format.
    if (!impostaFormato(formato, session, errore))
        return printFailure(err, errore);
    if (!stampante.isEmpty())
        session.urlStampanteZpl = stampante;
    if (riga.isSet(QStringLiteral("per-collo")))
        session.formatoStampaManifest = QStringLiteral("per_collo");

    std::vector<TBeanSpedizione*> ordini;
    if (!trovaOrdini(options.rest, statiDelVerbo(verbo), ordini, errore))
        return printFailure(err, errore);
    // Messages collected by the notifier while the session was opened and the orders loaded turn
    // the run into a failure even when every id was found.
    if (!notifier.messages.isEmpty())
        return printFailure(err, notifier.messages.join(QLatin1Char('\n')));

    // The operator answers the checks' questions with Yes only when --yes is set.
    OperatoreCli operatore(err, si);
    if (riga.isSet(QStringLiteral("skip-slots"))) {
        const std::optional<int> slot = slotOccupatiCli(riga.value(QStringLiteral("skip-slots")), session, errore);
        if (!slot)
            return printFailure(err, errore);
        operatore.setSlotOccupati(*slot);
    }
    // Prints the count of orders passed to the operation, for example "3 ordini confermati"; a
    // failed result goes to err instead.
    auto esitoAggiornamento = [&](const EsitoComando& e, const QString& fatto) {
        if (!e.riuscito)
            return esitoFallito(err, e);
        printText(out, fatto.arg(ordini.size()) + QLatin1Char('\n'));
        return 0;
    };

    if (verbo == QLatin1String("confirm"))
        return esitoAggiornamento(comandi::conferma(ordini, session, operatore),
                                  QStringLiteral("%1 ordini confermati"));
    if (verbo == QLatin1String("delete"))
        return esitoAggiornamento(comandi::elimina(ordini, session, operatore), QStringLiteral("%1 ordini eliminati"));
    if (verbo == QLatin1String("send"))
        return esitoAggiornamento(comandi::invia(ordini, session, operatore),
                                  QStringLiteral("%1 spedizioni affidate al corriere"));

    if (verbo == QLatin1String("print") || verbo == QLatin1String("reprint"))
        return stampaEtichetteCli(ordini, verbo == QLatin1String("reprint"), riga.isSet(QStringLiteral("fallback-a4")),
                                  session, operatore, out, err);
    // The manifest is the only case left once every other verb has returned.
    return manifestCli(ordini, session, out, err);
}

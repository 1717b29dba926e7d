/*
 * Runs the tracking `list`, `export` and `event` commands against the completed orders.
 * runTrackingCommand builds the verb's command line with rigaTracking and checks every argument
 * before logging in: the ID and --stato for event, the filter through leggiFiltro for list and
 * export, and exactly one output file for export. caricaCompletati then logs in and loads the
 * completed orders with their tracking data. Event goes to registraEvento. List and export place
 * the orders returned by completati() into a TrackingGridModel with the filter, and elenca or
 * esporta read the model's visible rows, so both print the same set.
 */
#include "cli/trackingcommands.h"

#include "cli/clisession.h"
#include "session/manager.h"
#include "session/sessionlib.h"
#include "tracking/esportazionetracking.h"
#include "tracking/eventitracking.h"
#include "tracking/trackinggridmodel.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

// Tries the ISO form first, then the day-first form. The first format giving a valid date wins,
// and text matching neither gives an invalid QDate.
QDate leggiData(const QString& testo)
{
    for (const char* formato : {"yyyy-MM-dd", "dd/MM/yyyy"}) {
        const QDate d = QDate::fromString(testo, QLatin1String(formato));
        if (d.isValid())
            return d;
    }
    return {};
}

// The filter of the list and export commands; an error text when an option is wrong.
bool leggiFiltro(const CommandLine& riga, FiltroTracking& filtro, QString& errore)
{
    // Starts from the default filter for today, so --from and --to override only the bounds
    // actually given.
    filtro = FiltroTracking::predefinito(QDate::currentDate());
    const QString stato = riga.value(QStringLiteral("state"));
    const QString da = riga.value(QStringLiteral("from"));
    const QString a = riga.value(QStringLiteral("to"));
    // Entry 0 is the empty string, so a missing --state maps to index 0. The comparison is on the
    // lowercased text, so "Transito" is accepted as well.
    const QStringList stati = {QString(), QStringLiteral("inserite"), QStringLiteral("transito"),
                               QStringLiteral("consegnate")};
    const qsizetype voce = stati.indexOf(stato.toLower());
    if (voce < 0) {
        errore = QStringLiteral("Errore: stato non valido (inserite, transito, consegnate): ") + stato;
        return false;
    }
    // The list position, 0 to 3, is what getFiltroIdTrackingStatoSpedizione turns into the state
    // id of the filter.
    filtro.idTrackingStatoSpedizione = getFiltroIdTrackingStatoSpedizione(int(voce));
    // The parsed date is assigned inside the condition, so a valid --from is already stored in the
    // filter when the check passes.
    if (!da.isEmpty() && !(filtro.da = leggiData(da)).isValid()) {
        errore = QStringLiteral("Errore: data non valida: ") + da;
        return false;
    }
    if (!a.isEmpty() && !(filtro.a = leggiData(a)).isValid()) {
        errore = QStringLiteral("Errore: data non valida: ") + a;
        return false;
    }
    return true;
}

// Logs in and loads the completed orders with their tracking data.
bool caricaCompletati(const CliOptions& options, FILE* err, int& code)
{
    CollectingNotifier notifier;
    const TMxEsito esito = apriSessioneCli(options, notifier);
    if (!esito.isOk) {
        code = printFailure(err, esito.ResError);
        return false;
    }
    // Messages collected by the notifier during the load are the only failure signal of this call.
    Manager()->LoadSoloOrdiniCompletatiConDatiTracking();
    if (!notifier.messages.isEmpty()) {
        code = printFailure(err, notifier.messages.join(QLatin1Char('\n')));
        return false;
    }
    return true;
}

// Keeps only the orders whose state is Completato. The raw pointers point into the Manager's list
// and stay valid only while that list is not reloaded.
std::vector<TBeanSpedizione*> completati()
{
    std::vector<TBeanSpedizione*> ordini;
    for (const auto& o : Manager()->listaOrdiniCompletati)
        if (o->cvDbBeanSpedizione.cvDbid_spedizione_stato == int32_t(TSpedizioneStato::Completato))
            ordini.push_back(o.get());
    return ordini;
}

int elenca(const CliOptions& options, const TrackingGridModel& modello, FILE* out)
{
    // The model's visible rows are the orders that passed the filter set in runTrackingCommand.
    const auto& righe = modello.listBeanSpedizioneVisualizzati();
    if (options.json) {
        QJsonArray lista;
        for (const TBeanSpedizione* o : righe) {
            // The row is built the same way as the export row, so the JSON and the CSV or xlsx
            // files carry the same values.
            const RigaEsportazioneTracking r = RigaEsportazioneTracking::da(*o);
            QJsonArray colli;
            for (const auto& c : o->cvDbBeanSpedizione.listcollo) {
                // A parcel with no courier state gives an empty "stato" string instead of a null.
                const auto& stato = c->tabtracking_stato_corriere;
                colli.append(QJsonObject{{QStringLiteral("id_collo"), c->cvDbid_collo},
                                         {QStringLiteral("tracking_number"), c->cvDbtracking_number},
                                         {QStringLiteral("stato"), stato ? stato->cvDbdesc_stato_corriere : QString()},
                                         {QStringLiteral("eventi"), int(c->listtracking_avanzamento.size())}});
            }
            lista.append(QJsonObject{{QStringLiteral("id_spedizione"), r.id},
                                     {QStringLiteral("data_ordine"), r.dataOrdine},
                                     {QStringLiteral("rif_ordine_cliente"), r.rifOrdine},
                                     {QStringLiteral("rif_cliente"), r.rifSpedizione},
                                     {QStringLiteral("rif_corriere"), r.trackingNumber},
                                     {QStringLiteral("dest_nome"), r.destinatario},
                                     {QStringLiteral("n_colli"), r.colli},
                                     {QStringLiteral("data_ora_ultimo_evento"), r.dataEvento},
                                     {QStringLiteral("id_tracking_stato_spedizione"),
                                      o->cvDbBeanSpedizione.cvDbid_tracking_stato_spedizione},
                                     {QStringLiteral("stato"), r.stato},
                                     {QStringLiteral("colli"), colli}});
        }
        const QByteArray bytes = QJsonDocument(lista).toJson(QJsonDocument::Indented);
        fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
        return 0;
    }
    QString testo = QStringLiteral("%1  %2  %3  %4  %5  %6  %7\n")
                        .arg(QStringLiteral("id"), 6)
                        .arg(QStringLiteral("data ordine"), -17)
                        .arg(QStringLiteral("rif. ordine"), -16)
                        .arg(QStringLiteral("lettera di vettura"), -18)
                        .arg(QStringLiteral("destinatario"), -30)
                        .arg(QStringLiteral("colli"), 5)
                        .arg(QStringLiteral("stato"));
    // The reference and the recipient are cut to their column widths; the waybill and the state
    // are printed whole.
    for (const TBeanSpedizione* o : righe) {
        const RigaEsportazioneTracking r = RigaEsportazioneTracking::da(*o);
        testo += QStringLiteral("%1  %2  %3  %4  %5  %6  %7\n")
                     .arg(r.id, 6)
                     .arg(r.dataOrdine, -17)
                     .arg(r.rifOrdine.left(16), -16)
                     .arg(r.trackingNumber, -18)
                     .arg(r.destinatario.left(30), -30)
                     .arg(r.colli, 5)
                     .arg(r.stato);
    }
    const FiltroTracking& f = modello.filtro();
    // Shows the customer code, or "tutti" when none is selected, and the filter's date range in
    // day/month/year form.
    printText(out, QStringLiteral("Cliente: %1, ordini dal %2 al %3\n")
                       .arg(SessionLib()->getCliente() ? SessionLib()->getCodiceCliente() : QStringLiteral("tutti"),
                            f.da.toString(QStringLiteral("dd/MM/yyyy")), f.a.toString(QStringLiteral("dd/MM/yyyy"))));
    printText(out, testo + QStringLiteral("%1 spedizioni\n").arg(righe.size()));
    return 0;
}

int esporta(const CommandLine& riga, const TrackingGridModel& modello, FILE* out, FILE* err)
{
    const QString csv = riga.value(QStringLiteral("csv"));
    const QString xlsx = riga.value(QStringLiteral("xlsx"));
    // CSV is chosen when --csv is not empty, otherwise xlsx. runTrackingCommand has already made
    // sure exactly one of the two was given.
    const TMxEsito esito = csv.isEmpty() ? EsportaTrackingDataInExcel(modello.listBeanSpedizioneVisualizzati(), xlsx)
                                         : EsportaTrackingDataInCsv(modello.listBeanSpedizioneVisualizzati(), csv);
    if (!esito.isOk)
        return printFailure(err, esito.ResError);
    printText(out, QStringLiteral("%1 spedizioni esportate in %2\n").arg(modello.rowCount()).arg(esito.ResInfo));
    return 0;
}

// Records a manual event for every parcel of the given completed order, using the Italian state
// word already checked by runTrackingCommand.
int registraEvento(const CommandLine& riga, int id, FILE* out, FILE* err)
{
    const QString stato = riga.value(QStringLiteral("stato"));
    const QString hub = riga.value(QStringLiteral("hub"));
    const QString firma = riga.value(QStringLiteral("firma"));
    TBeanSpedizione* spedizione = nullptr;
    // Searches only the completed orders, so an id of an order in another state is reported as not
    // handed to the courier.
    for (TBeanSpedizione* o : completati())
        if (o->cvDbBeanSpedizione.cvDbid_spedizione == id)
            spedizione = o;
    if (!spedizione)
        return printFailure(err, QStringLiteral("Errore: la spedizione %1 non è fra quelle affidate al corriere").arg(id));
    // An order with no parcels is refused, since the event is registered for each parcel and there
    // would be nothing to register.
    if (spedizione->cvDbBeanSpedizione.listcollo.empty())
        return printFailure(err, QStringLiteral("Errore: la spedizione %1 non ha colli").arg(id));
    OperatoreCli operatore(err, false);
    // Passes a null QDateTime as the event time. Any state other than "consegnata", which after
    // validation can only be "transito", becomes InTransito.
    const EsitoComando esito = registraEventoTracking(
        *spedizione, QDateTime(),
        stato == QLatin1String("consegnata") ? StatoEventoTracking::Consegnata : StatoEventoTracking::InTransito, hub,
        firma, *SessionLib(), operatore);
    if (!esito.riuscito)
        return printFailure(err, esito.messaggio);
    // The count reported is the number of parcels, one event for each.
    printText(out,
              QStringLiteral("%1 eventi registrati per la spedizione %2\n")
                  .arg(spedizione->cvDbBeanSpedizione.listcollo.size())
                  .arg(id));
    return 0;
}

// The command line of a tracking verb.
CommandLine rigaTracking(const QString& verbo)
{
    // Only the event verb takes a positional argument, the order ID.
    const bool evento = verbo == QLatin1String("event");
    CommandLine riga = rigaVerbo(QStringLiteral("tracking ") + verbo, evento ? QStringLiteral("ID") : QString(),
                                 verbo == QLatin1String("list") ? QStringLiteral("Elenca le spedizioni affidate al corriere, con il filtro e le righe della finestra.")
                                 : evento ? QStringLiteral("Registra a mano un evento di tracking per ogni collo della spedizione ID.")
                                          : QStringLiteral("Esporta le spedizioni affidate al corriere in CSV o xlsx, come la finestra."));
    aggiungiOpzioniServer(riga);
    if (evento) {
        riga.addValue({QStringLiteral("stato")}, QStringLiteral("STATO"), QStringLiteral("transito o consegnata"));
        riga.addValue({QStringLiteral("hub")}, QStringLiteral("HUB"), QStringLiteral("la filiale dell'evento"));
        riga.addValue({QStringLiteral("firma")}, QStringLiteral("FIRMA"), QStringLiteral("chi ha firmato la consegna"));
        return riga;
    }
    // List and export share the state and date filter; only their output options differ.
    riga.addValue({QStringLiteral("state")}, QStringLiteral("STATO"), QStringLiteral("inserite, transito o consegnate"));
    riga.addValue({QStringLiteral("from")}, QStringLiteral("DATA"), QStringLiteral("dalla data dell'ordine (aaaa-mm-gg o gg/mm/aaaa)"));
    riga.addValue({QStringLiteral("to")}, QStringLiteral("DATA"), QStringLiteral("alla data dell'ordine; senza date: gli ultimi 90 giorni"));
    if (verbo == QLatin1String("list")) {
        riga.addFlag({QStringLiteral("json")}, QStringLiteral("stampa le spedizioni in JSON"));
    } else {
        riga.addValue({QStringLiteral("csv")}, QStringLiteral("FILE"), QStringLiteral("esporta in CSV"));
        riga.addValue({QStringLiteral("xlsx")}, QStringLiteral("FILE"), QStringLiteral("esporta in xlsx"));
    }
    return riga;
}

} // namespace

int runTrackingCommand(const QString& verbo, const QStringList& args, FILE* out, FILE* err)
{
    // Dates and numbers as the window shows them.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    CommandLine riga = rigaTracking(verbo);
    CliOptions options;
    if (const auto fine = leggiOpzioni(riga, args, options, out, err))
        return *fine;
    const bool evento = verbo == QLatin1String("event");
    FiltroTracking filtro;
    QString errore;
    bool ok = false;
    // With no positional argument, value(0) is empty, so `ok` stays false and the event verb is
    // refused.
    const int id = options.rest.value(0).toInt(&ok);
    if (evento && (!ok || options.rest.size() != 1))
        return erroreUso(riga, err, QStringLiteral("Errore: indicare l'id della spedizione"));
    // The comparison is exact, so "Transito" is refused here even though the list filter accepts
    // any case.
    if (evento && riga.value(QStringLiteral("stato")) != QLatin1String("transito")
        && riga.value(QStringLiteral("stato")) != QLatin1String("consegnata"))
        return erroreUso(riga, err, QStringLiteral("Errore: --stato deve essere transito o consegnata"));
    if (!evento && !options.rest.isEmpty())
        return erroreUso(riga, err, QStringLiteral("Errore: argomento inatteso ") + options.rest.first());
    if (!evento && !leggiFiltro(riga, filtro, errore))
        return erroreUso(riga, err, errore);
    // Both empty or both set compare equal, so export fails unless exactly one of --csv and --xlsx
    // is given.
    if (verbo == QLatin1String("export") && riga.value(QStringLiteral("csv")).isEmpty() == riga.value(QStringLiteral("xlsx")).isEmpty())
        return erroreUso(riga, err, QStringLiteral("Errore: indicare uno fra --csv FILE e --xlsx FILE"));
    int code = 0;
    // The login and the load happen only after every argument has passed the checks above.
    if (!caricaCompletati(options, err, code))
        return code;
    if (evento)
        return registraEvento(riga, id, out, err);
    TrackingGridModel modello;
    modello.setFiltro(filtro);
    modello.SetOrdini(completati());
    return verbo == QLatin1String("list") ? elenca(options, modello, out) : esporta(riga, modello, out, err);
}

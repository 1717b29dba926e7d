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

constexpr const char* kUsoTracking =
    "Uso: corvane tracking list [--state inserite|transito|consegnate] [--from DATA --to DATA] [--json]\n"
    "     corvane tracking export --csv FILE | --xlsx FILE [--state ...] [--from DATA --to DATA]\n"
    "     corvane tracking event ID --stato transito|consegnata [--hub HUB] [--firma FIRMA]\n"
    "Le date sono aaaa-mm-gg o gg/mm/aaaa; senza date: gli ultimi 90 giorni.\n"
    "Opzioni: --server URL --customer CODICE --user NOME --password PW (o CORVANE_PASSWORD) --ca-file PEM --log FILE\n";

int uso(FILE* err, const QString& errore = {})
{
    printText(err, (errore.isEmpty() ? QString() : errore + QLatin1Char('\n')) + QString::fromLatin1(kUsoTracking));
    return 2;
}

// The value after `option` in `rest`; false when the option is there without one.
bool valoreOpzione(const QStringList& rest, const QString& option, QString& value)
{
    const qsizetype at = rest.indexOf(option);
    if (at < 0)
        return true;
    if (at + 1 >= rest.size() || rest[at + 1].startsWith(QLatin1String("--")))
        return false;
    value = rest[at + 1];
    return true;
}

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
bool leggiFiltro(const QStringList& rest, FiltroTracking& filtro, QString& errore)
{
    filtro = FiltroTracking::predefinito(QDate::currentDate());
    QString stato;
    QString da;
    QString a;
    if (!valoreOpzione(rest, QStringLiteral("--state"), stato) || !valoreOpzione(rest, QStringLiteral("--from"), da)
        || !valoreOpzione(rest, QStringLiteral("--to"), a)) {
        errore = QStringLiteral("Errore: manca il valore di un'opzione");
        return false;
    }
    const QStringList stati = {QString(), QStringLiteral("inserite"), QStringLiteral("transito"),
                               QStringLiteral("consegnate")};
    const qsizetype voce = stati.indexOf(stato.toLower());
    if (voce < 0) {
        errore = QStringLiteral("Errore: stato non valido (inserite, transito, consegnate): ") + stato;
        return false;
    }
    filtro.idTrackingStatoSpedizione = getFiltroIdTrackingStatoSpedizione(int(voce));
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
bool caricaCompletati(const QStringList& args, CliOptions& options, FILE* err, int& code)
{
    CollectingNotifier notifier;
    const TMxEsito esito = apriSessioneCli(options, notifier);
    if (!esito.isOk) {
        code = printFailure(err, esito.ResError);
        return false;
    }
    Manager()->LoadSoloOrdiniCompletatiConDatiTracking();
    if (!notifier.messages.isEmpty()) {
        code = printFailure(err, notifier.messages.join(QLatin1Char('\n')));
        return false;
    }
    return true;
}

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
    const auto& righe = modello.listBeanSpedizioneVisualizzati();
    if (options.json) {
        QJsonArray lista;
        for (const TBeanSpedizione* o : righe) {
            const RigaEsportazioneTracking r = RigaEsportazioneTracking::da(*o);
            QJsonArray colli;
            for (const auto& c : o->cvDbBeanSpedizione.listcollo) {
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
    printText(out, QStringLiteral("Cliente: %1, ordini dal %2 al %3\n")
                       .arg(SessionLib()->getCliente() ? SessionLib()->getCodiceCliente() : QStringLiteral("tutti"),
                            f.da.toString(QStringLiteral("dd/MM/yyyy")), f.a.toString(QStringLiteral("dd/MM/yyyy"))));
    printText(out, testo + QStringLiteral("%1 spedizioni\n").arg(righe.size()));
    return 0;
}

int esporta(const CliOptions& options, const TrackingGridModel& modello, FILE* out, FILE* err)
{
    QString csv;
    QString xlsx;
    if (!valoreOpzione(options.rest, QStringLiteral("--csv"), csv) || !valoreOpzione(options.rest, QStringLiteral("--xlsx"), xlsx)
        || csv.isEmpty() == xlsx.isEmpty())
        return uso(err, QStringLiteral("Errore: indicare uno fra --csv FILE e --xlsx FILE"));
    const TMxEsito esito = csv.isEmpty() ? EsportaTrackingDataInExcel(modello.listBeanSpedizioneVisualizzati(), xlsx)
                                         : EsportaTrackingDataInCsv(modello.listBeanSpedizioneVisualizzati(), csv);
    if (!esito.isOk)
        return printFailure(err, esito.ResError);
    printText(out, QStringLiteral("%1 spedizioni esportate in %2\n").arg(modello.rowCount()).arg(esito.ResInfo));
    return 0;
}

int registraEvento(const CliOptions& options, FILE* out, FILE* err)
{
    bool ok = false;
    const int id = options.rest.value(1).toInt(&ok);
    QString stato;
    QString hub;
    QString firma;
    if (!ok || !valoreOpzione(options.rest, QStringLiteral("--stato"), stato)
        || !valoreOpzione(options.rest, QStringLiteral("--hub"), hub)
        || !valoreOpzione(options.rest, QStringLiteral("--firma"), firma))
        return uso(err, QStringLiteral("Errore: indicare l'id della spedizione e i valori delle opzioni"));
    if (stato != QLatin1String("transito") && stato != QLatin1String("consegnata"))
        return uso(err, QStringLiteral("Errore: --stato deve essere transito o consegnata"));
    TBeanSpedizione* spedizione = nullptr;
    for (TBeanSpedizione* o : completati())
        if (o->cvDbBeanSpedizione.cvDbid_spedizione == id)
            spedizione = o;
    if (!spedizione)
        return printFailure(err, QStringLiteral("Errore: la spedizione %1 non è fra quelle affidate al corriere").arg(id));
    if (spedizione->cvDbBeanSpedizione.listcollo.empty())
        return printFailure(err, QStringLiteral("Errore: la spedizione %1 non ha colli").arg(id));
    const QDateTime adesso = QDateTime::currentDateTime();
    CvBeanList<TCvDbBeantracking_avanzamento> eventi =
        creaEventiTracking(*spedizione, adesso,
                           stato == QLatin1String("consegnata") ? StatoEventoTracking::Consegnata
                                                                 : StatoEventoTracking::InTransito,
                           hub, firma, SessionLib()->BeanAutenticazione.username, adesso);
    const TMxEsito esito = SalvaEventiTracking(eventi);
    if (!esito.isOk)
        return printFailure(err, esito.ResError);
    printText(out, QStringLiteral("%1 eventi registrati per la spedizione %2\n").arg(eventi.size()).arg(id));
    return 0;
}

} // namespace

int runTrackingCommand(const QStringList& args, FILE* out, FILE* err)
{
    // Dates and numbers as the window shows them.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    if (args.contains(QStringLiteral("--help"))) {
        printText(out, QString::fromLatin1(kUsoTracking));
        return 0;
    }
    CliOptions options;
    QString errore;
    if (!parseCliOptions(args, options, errore))
        return uso(err, errore);
    const QString sotto = options.rest.value(0);
    if (sotto != QLatin1String("list") && sotto != QLatin1String("export") && sotto != QLatin1String("event"))
        return uso(err);
    FiltroTracking filtro;
    if (sotto != QLatin1String("event") && !leggiFiltro(options.rest, filtro, errore))
        return uso(err, errore);
    int code = 0;
    if (!caricaCompletati(args, options, err, code))
        return code;
    if (sotto == QLatin1String("event"))
        return registraEvento(options, out, err);
    TrackingGridModel modello;
    modello.setFiltro(filtro);
    modello.SetOrdini(completati());
    return sotto == QLatin1String("list") ? elenca(options, modello, out) : esporta(options, modello, out, err);
}

/*
 * Implements the `login`, `orders list` and `params` commands. Each command builds its command
 * line with rigaVerbo and the server options, then parses it with leggiOpzioni. It rejects any
 * leftover argument and opens the session through apriSessioneOErrore with a CollectingNotifier.
 * After that it reads the SessionLib, Manager or ManagerParametri singletons and prints either
 * indented JSON or text. Only login writes anything, namely the settings file. The anonymous
 * helpers share the JSON shape of a customer and the "code - description" text of the current
 * customer.
 */
#include "cli/sessioncommands.h"

#include "cli/clisession.h"
#include "foundation/cvlpath.h"
#include "session/manager.h"
#include "session/managerparametri.h"
#include "session/sessionlib.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// An array value is written as a JSON array and any other value goes through toObject, so a
// non-object such as a string or null prints as an empty object. The bytes go to `out` unchanged,
// with no conversion.
void printJson(FILE* out, const QJsonValue& value)
{
    const QByteArray bytes = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented)
                                             : QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented);
    fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
}

// The login JSON uses this shape both for each enabled customer and for the current one, so the
// two always have the same keys.
QJsonObject clienteJson(const TCvDbBeancliente& c)
{
    return {{QStringLiteral("id_cliente"), c.cvDbid_cliente},
            {QStringLiteral("cod_cliente"), c.cvDbcod_cliente},
            {QStringLiteral("desc_cliente"), c.cvDbdesc_cliente}};
}

// Falls back to "nessuno" when no customer is selected, so the text commands can print the line
// even before a customer has been chosen.
QString clienteCorrenteTesto(const TSessionLib& s)
{
    return s.getCliente() ? s.getCodiceCliente() + QStringLiteral(" - ") + s.getDescrizioneCliente()
                          : QStringLiteral("nessuno");
}

} // namespace

// Flow: parse the options, log in, write the settings file, then report the user and the customers
// the server returned for it.
int runLoginCommand(const QString&, const QStringList& args, FILE* out, FILE* err)
{
    CommandLine riga = rigaVerbo(QStringLiteral("login"), QString(),
                                 QStringLiteral("Accede al server e salva nelle impostazioni il server, l'utente e la password\n"
                                                "(in forma cifrata), come la finestra di accesso."));
    aggiungiOpzioniServer(riga);
    riga.addFlag({QStringLiteral("json")}, QStringLiteral("stampa l'utente e i suoi clienti in JSON"));
    CliOptions options;
    // A set result means parsing has already decided the exit code, for example after printing
    // help or a parse error, and the command ends with it.
    if (const auto fine = leggiOpzioni(riga, args, options, out, err))
        return *fine;
    if (!options.rest.isEmpty())
        return erroreUso(riga, err, QStringLiteral("Errore: argomento inatteso ") + options.rest.first());
    CollectingNotifier notifier;
    // Returns here on a failed login; nothing has been written to the settings file yet.
    if (const auto fine = apriSessioneOErrore(options, notifier, err))
        return *fine;
    TSessionLib& s = *SessionLib();
    TManagerParametri& parametri = *ManagerParametri();
    // The login remembers the account in the settings file, as the client does;
    // the command line may be the first to write it.
    CvlPath::CreaCartellaSeNonEsiste(QFileInfo(TManagerParametri::percorsoIniFile()).absolutePath());
    // Writes the parameters, then the server URL, and the second write runs only if the first
    // succeeded. The URL is stored only when --server was given, so a default server never
    // overwrites the saved one. The first failure wins.
    TMxEsito salvato = parametri.UpdateParametriSuIniFile();
    if (salvato.isOk && !options.server.isEmpty())
        salvato = parametri.SetIniFileParametro(QStringLiteral("Url"), QStringLiteral("server"), s.CvUrl);
    if (!salvato.isOk)
        return printFailure(err, salvato.ResError);

    if (options.json) {
        QJsonArray clienti;
        for (const auto& c : s.beanUtente->listClienti)
            clienti.append(clienteJson(*c));
        QJsonObject o{{QStringLiteral("username"), s.BeanAutenticazione.username},
                      {QStringLiteral("id_livello_accesso"), s.beanUtente->cvDbBeanutente.cvDbid_livello_accesso},
                      {QStringLiteral("clienti"), clienti},
                      {QStringLiteral("cliente_corrente"), s.getCliente() ? QJsonValue(clienteJson(*s.getCliente()))
                                                                          : QJsonValue()},
                      {QStringLiteral("ini"), TManagerParametri::percorsoIniFile()}};
        printJson(out, o);
        return 0;
    }
    printText(out, QStringLiteral("Accesso eseguito come ") + s.BeanAutenticazione.username + QLatin1Char('\n'));
    printText(out, QStringLiteral("Cliente corrente: ") + clienteCorrenteTesto(s) + QLatin1Char('\n'));
    printText(out, QStringLiteral("Clienti abilitati:\n"));
    for (const auto& c : s.beanUtente->listClienti)
        printText(out, QStringLiteral("  ") + c->cvDbcod_cliente + QStringLiteral(" - ") + c->cvDbdesc_cliente + QLatin1Char('\n'));
    printText(out, QStringLiteral("Impostazioni salvate in ") + TManagerParametri::percorsoIniFile() + QLatin1Char('\n'));
    return 0;
}

// Lists orders of the session's customer. The --state value is checked before logging in, so a bad
// value costs no server call.
int runOrdersCommand(const QString&, const QStringList& args, FILE* out, FILE* err)
{
    CommandLine riga = rigaVerbo(QStringLiteral("orders list"), QString(),
                                 QStringLiteral("Elenca gli ordini del cliente: senza --state quelli nuovi, da stampare e da inviare."));
    aggiungiOpzioniServer(riga);
    riga.addValue({QStringLiteral("state")}, QStringLiteral("N"),
                  QStringLiteral("solo lo stato N: 1 nuovi, 2 da stampare, 3 da inviare, 4 completati, 5 annullati"));
    riga.addFlag({QStringLiteral("json")}, QStringLiteral("stampa gli ordini in JSON"));
    CliOptions options;
    if (const auto fine = leggiOpzioni(riga, args, options, out, err))
        return *fine;
    if (!options.rest.isEmpty())
        return erroreUso(riga, err, QStringLiteral("Errore: argomento inatteso ") + options.rest.first());
    // Zero means no state filter. A valid --state is always 1 to 5, so zero never collides with
    // it.
    int stato = 0;
    if (riga.isSet(QStringLiteral("state"))) {
        bool ok = false;
        stato = riga.value(QStringLiteral("state")).toInt(&ok);
        // Rejects text that is not a number, such as "x", as well as numbers outside 1..5, such as
        // 6.
        if (!ok || stato < 1 || stato > 5)
            return printFailure(err, QStringLiteral("Errore: stato non valido (1-5): ") + riga.value(QStringLiteral("state")));
    }
    CollectingNotifier notifier;
    if (const auto fine = apriSessioneOErrore(options, notifier, err))
        return *fine;
    TManager& manager = *Manager();
    // Completed (4) and annulled (5) orders live in their own lists, each loaded by a dedicated
    // call. Every other case, including no filter, uses the list that excludes both.
    const CvBeanList<TBeanSpedizione>* lista = &manager.listaTuttiGliOrdiniTranneAnnullatiECompletati;
    if (stato == 4) {
        manager.LoadSoloOrdiniCompletatiSenzaDatiTracking();
        lista = &manager.listaOrdiniCompletati;
    } else if (stato == 5) {
        manager.LoadSoloOrdiniAnnullati();
        lista = &manager.listaOrdiniAnnullati;
    } else {
        // States 1 to 3 are not loaded separately: `--state 2` loads the same list as no filter
        // and the loop below keeps only the rows in state 2.
        manager.LoadTuttiGliOrdiniTranneAnnullatiECompletati();
    }
    // Any message the load sent to the notifier counts as a failure, even though the load call
    // itself returns nothing.
    if (!notifier.messages.isEmpty())
        return printFailure(err, notifier.messages.join(QLatin1Char('\n')));

    QJsonArray righe;
    // In QString::arg a positive width right-aligns and a negative one left-aligns, so the id is
    // right-aligned in 6 columns and the reference is left-aligned in 16.
    QString testo = QStringLiteral("%1  %2  %3  %4  %5  %6\n")
                        .arg(QStringLiteral("id"), 6)
                        .arg(QStringLiteral("stato"), 5)
                        .arg(QStringLiteral("rif. ordine"), -16)
                        .arg(QStringLiteral("destinatario"), -30)
                        .arg(QStringLiteral("localita"), -24)
                        .arg(QStringLiteral("lettera di vettura"));
    int quanti = 0;
    for (const auto& ordine : *lista) {
        const TCvDbBeanspedizione& sp = ordine->cvDbBeanSpedizione;
        // Skips nothing when stato is 0. For 4 and 5 it still compares each row with the state of
        // the list just loaded.
        if (stato != 0 && sp.cvDbid_spedizione_stato != stato)
            continue;
        // Counts only the rows that pass the filter, for the closing "N ordini" line.
        ++quanti;
        // For example, city "Roma" with province "RM" gives "Roma (RM)"; an empty province leaves
        // only the city.
        const QString localita = sp.cvDbdest_citta
            + (sp.cvDbdest_provincia.isEmpty() ? QString() : QStringLiteral(" (") + sp.cvDbdest_provincia + QLatin1Char(')'));
        // The JSON row is built even in text mode. Only one of `righe` and `testo` is printed at
        // the end.
        righe.append(QJsonObject{{QStringLiteral("id_spedizione"), sp.cvDbid_spedizione},
                                 {QStringLiteral("id_spedizione_stato"), sp.cvDbid_spedizione_stato},
                                 {QStringLiteral("id_cliente"), sp.cvDbid_cliente},
                                 {QStringLiteral("rif_ordine_cliente"), sp.cvDbrif_ordine_cliente},
                                 {QStringLiteral("dest_nome"), sp.cvDbdest_nome},
                                 {QStringLiteral("dest_citta"), sp.cvDbdest_citta},
                                 {QStringLiteral("dest_provincia"), sp.cvDbdest_provincia},
                                 {QStringLiteral("n_colli"), sp.cvDbn_colli},
                                 {QStringLiteral("peso"), sp.cvDbpeso},
                                 {QStringLiteral("rif_corriere"), sp.cvDbrif_corriere},
                                 {QStringLiteral("id_connettore"), sp.cvDbid_connettore}});
        // The name and the locality are cut to their column widths, while the order reference and
        // the waybill are printed whole.
        testo += QStringLiteral("%1  %2  %3  %4  %5  %6\n")
                     .arg(sp.cvDbid_spedizione, 6)
                     .arg(sp.cvDbid_spedizione_stato, 5)
                     .arg(sp.cvDbrif_ordine_cliente, -16)
                     .arg(sp.cvDbdest_nome.left(30), -30)
                     .arg(localita.left(24), -24)
                     .arg(sp.cvDbrif_corriere);
    }
    if (options.json) {
        printJson(out, righe);
        return 0;
    }
    // The customer line is printed above the table only in text mode.
    printText(out, QStringLiteral("Cliente: ") + clienteCorrenteTesto(*SessionLib()) + QLatin1Char('\n'));
    printText(out, testo + QStringLiteral("%1 ordini\n").arg(quanti));
    return 0;
}

// Shows the server's global parameters, the parameters of the current customer and the print
// settings held by the session.
int runParamsCommand(const QString&, const QStringList& args, FILE* out, FILE* err)
{
    CommandLine riga = rigaVerbo(QStringLiteral("params"), QString(),
                                 QStringLiteral("Mostra i parametri del server, quelli del cliente e le impostazioni di stampa."));
    aggiungiOpzioniServer(riga);
    riga.addFlag({QStringLiteral("json")}, QStringLiteral("stampa i parametri in JSON"));
    CliOptions options;
    if (const auto fine = leggiOpzioni(riga, args, options, out, err))
        return *fine;
    if (!options.rest.isEmpty())
        return printFailure(err, QStringLiteral("Errore: argomento inatteso ") + options.rest.first());
    CollectingNotifier notifier;
    if (const auto fine = apriSessioneOErrore(options, notifier, err))
        return *fine;
    TSessionLib& s = *SessionLib();
    // The customer parameter list can hold rows of several customers, and only the rows matching
    // this id are shown.
    const int32_t idCliente = s.getIdCliente();
    // One table of print settings feeds both outputs, so the JSON keys and the text labels are
    // always the same.
    const struct {
        const char* chiave;
        QString valore;
    } stampa[] = {{"formato_etichetta", s.formatoStampaEtichetta}, {"formato_manifest", s.formatoStampaManifest},
                  {"path_ldv", s.pathLdv},
                  {"path_manifest", s.pathManifest},
                  {"url_stampante_zpl", s.urlStampanteZpl}};
    if (options.json) {
        QJsonArray globali, delCliente;
        for (const auto& p : s.listDbBeanParametro)
            globali.append(QJsonObject{{QStringLiteral("sezione"), p->cvDbsezione},
                                       {QStringLiteral("nome_parametro"), p->cvDbnome_parametro},
                                       {QStringLiteral("valore"), p->cvDbvalore}});
        for (const auto& p : s.listDbBeanParametroCliente) {
            if (p->cvDbid_cliente == idCliente)
                delCliente.append(QJsonObject{{QStringLiteral("sezione"), p->cvDbsezione},
                                              {QStringLiteral("nome_parametro"), p->cvDbnome_parametro},
                                              {QStringLiteral("valore"), p->cvDbvalore}});
        }
        // QJsonObject keeps its keys sorted, so the JSON lists these settings alphabetically
        // rather than in table order.
        QJsonObject impostazioni;
        for (const auto& v : stampa)
            impostazioni.insert(QString::fromLatin1(v.chiave), v.valore);
        printJson(out, QJsonObject{{QStringLiteral("parametri"), globali},
                                   {QStringLiteral("parametri_cliente"), delCliente},
                                   {QStringLiteral("stampa"), impostazioni}});
        return 0;
    }
    printText(out, QStringLiteral("Parametri del server:\n"));
    for (const auto& p : s.listDbBeanParametro)
        printText(out, QStringLiteral("  ") + p->cvDbsezione + QLatin1Char('/') + p->cvDbnome_parametro
                           + QStringLiteral(" = ") + p->cvDbvalore + QLatin1Char('\n'));
    printText(out, QStringLiteral("Parametri del cliente ") + clienteCorrenteTesto(s) + QStringLiteral(":\n"));
    for (const auto& p : s.listDbBeanParametroCliente) {
        if (p->cvDbid_cliente == idCliente)
            printText(out, QStringLiteral("  ") + p->cvDbsezione + QLatin1Char('/') + p->cvDbnome_parametro
                               + QStringLiteral(" = ") + p->cvDbvalore + QLatin1Char('\n'));
    }
    printText(out, QStringLiteral("Impostazioni di stampa:\n"));
    for (const auto& v : stampa)
        printText(out, QStringLiteral("  ") + QString::fromLatin1(v.chiave) + QStringLiteral(" = ") + v.valore + QLatin1Char('\n'));
    return 0;
}

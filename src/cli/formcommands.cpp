/*
 * Carries out the verbs "orders new", "orders show" and "addresses list/add/edit/delete". Each
 * verb builds its command line, checks the positional words and reads its JSON file before the
 * session is opened, so a usage or file error never logs in. It then calls the session's order or
 * address book functions and prints plain text or indented JSON on out, with errors on err.
 * ordineJson and testoOrdine are the two views of one order, both built from the pickup and
 * delivery sides given by latoDaOrdine.
 */
#include "cli/formcommands.h"

#include "cli/clisession.h"
#include "cli/letturajson.h"
#include "foundation/cvlcostanti.h"
#include "foundation/formato.h"
#include "session/manager.h"
#include "session/sessionlib.h"
#include "ordini/comandiordini.h"
#include "ordini/moduloordine.h"
#include "ordini/rubrica.h"
#include "ordini/verificaspedizione.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

void printJson(FILE* out, const QJsonDocument& doc)
{
    // Indented JSON, written as raw bytes with no further conversion.
    const QByteArray bytes = doc.toJson(QJsonDocument::Indented);
    fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
}

QJsonObject ordineJson(const TBeanSpedizione& ordine)
{
    const auto& s = ordine.cvDbBeanSpedizione;
    // The pickup side is written with the "mitt_" prefix and the delivery side with "dest_", so
    // their fields share one flat object without clashing; on a clash the delivery value would
    // win, since insert replaces.
    QJsonObject o = latoJson(latoDaOrdine(s, LatoOrdine::Ritiro), QStringLiteral("mitt_"));
    const QJsonObject dest = latoJson(latoDaOrdine(s, LatoOrdine::Consegna), QStringLiteral("dest_"));
    for (auto it = dest.begin(); it != dest.end(); ++it)
        o.insert(it.key(), it.value());
    o.insert(QStringLiteral("id_spedizione"), s.cvDbid_spedizione);
    o.insert(QStringLiteral("id_spedizione_stato"), s.cvDbid_spedizione_stato);
    o.insert(QStringLiteral("rif_corriere"), s.cvDbrif_corriere);
    // The stored day count is turned by daGiorni into a date written in ISO form (YYYY-MM-DD).
    o.insert(QStringLiteral("data_ordine"), CvlFormato::daGiorni(s.cvDbdata_ordine).date().toString(Qt::ISODate));
    o.insert(QStringLiteral("rif_ordine_cliente"), s.cvDbrif_ordine_cliente);
    o.insert(QStringLiteral("rif_cliente"), s.cvDbrif_cliente);
    o.insert(QStringLiteral("n_colli"), s.cvDbn_colli);
    o.insert(QStringLiteral("peso"), s.cvDbpeso);
    o.insert(QStringLiteral("volume"), s.cvDbvolume);
    o.insert(QStringLiteral("contrassegno"), s.cvDbcontrassegno);
    o.insert(QStringLiteral("importo_contrassegno"), s.cvDbimporto_contrassegno);
    o.insert(QStringLiteral("importo_assicurazione"), s.cvDbimporto_assicurazione);
    QJsonArray servizi;
    for (const auto& sv : ordine.listServiziSupplementi) {
        // Each service is written by its name; "parametro" is added only when it is not empty.
        QJsonObject j{{QStringLiteral("servizio"), CvlCostanti::NomeServizioSupplemento(sv->cvDbid_servizio_supplemento)}};
        if (!sv->cvDbparametro.isEmpty())
            j.insert(QStringLiteral("parametro"), sv->cvDbparametro);
        servizi.append(j);
    }
    o.insert(QStringLiteral("servizi"), servizi);
    // A zero requested delivery date means none, so the key is left out rather than written as a
    // day-zero date.
    if (s.cvDbdata_richiesta_consegna != 0)
        o.insert(QStringLiteral("data_richiesta_consegna"),
                 CvlFormato::daGiorni(s.cvDbdata_richiesta_consegna).date().toString(Qt::ISODate));
    return o;
}

QString testoOrdine(const TBeanSpedizione& ordine)
{
    const auto& s = ordine.cvDbBeanSpedizione;
    // Formats one side on indented lines: name, street, then postcode, city, province and country.
    auto indirizzo = [](const LatoIndirizzo& l) {
        QString t = l.nome + QLatin1Char('\n') + QStringLiteral("  ") + l.indirizzo1;
        if (!l.indirizzo2.isEmpty())
            t += QLatin1Char(' ') + l.indirizzo2;
        // The province appears in brackets only when present.
        t += QLatin1Char('\n') + QStringLiteral("  ") + l.cap + QLatin1Char(' ') + l.citta
            + (l.provincia.isEmpty() ? QString() : QStringLiteral(" (") + l.provincia + QLatin1Char(')')) + QLatin1Char(' ')
            + l.nazione + QLatin1Char('\n');
        if (!l.personaRiferimento.isEmpty() || !l.telefono.isEmpty() || !l.email.isEmpty())
            t += QStringLiteral("  ") + QStringList{l.personaRiferimento, l.telefono, l.email}.filter(QRegularExpression(QStringLiteral("."))).join(QStringLiteral(" - ")) + QLatin1Char('\n');
        if (!l.note.isEmpty())
            t += QStringLiteral("  Note: ") + l.note + QLatin1Char('\n');
        return t;
    };
    QString t = QStringLiteral("Spedizione N. %1 (stato %2)\n").arg(s.cvDbid_spedizione).arg(s.cvDbid_spedizione_stato);
    t += QStringLiteral("Riferimento ordine: ") + s.cvDbrif_ordine_cliente + QLatin1Char('\n');
    t += QStringLiteral("Riferimento spedizione: ") + s.cvDbrif_cliente + QLatin1Char('\n');
    if (!s.cvDbrif_corriere.isEmpty())
        t += QStringLiteral("Rif. corriere: ") + s.cvDbrif_corriere + QLatin1Char('\n');
    t += QStringLiteral("Ritiro: ") + indirizzo(latoDaOrdine(s, LatoOrdine::Ritiro));
    t += QStringLiteral("Consegna: ") + indirizzo(latoDaOrdine(s, LatoOrdine::Consegna));
    t += QStringLiteral("Colli: %1  Peso (kg): %2  Volume (mc): %3\n")
             .arg(s.cvDbn_colli)
             .arg(CvlFormato::numero(s.cvDbpeso), CvlFormato::numero(s.cvDbvolume));
    // Cash on delivery is shown, with its type and amount, only when its code is above zero.
    if (s.cvDbcontrassegno > 0)
        t += QStringLiteral("Contrassegno: ") + descrizioneTipoContrassegno(s.cvDbcontrassegno) + QStringLiteral("  ")
            + CvlFormato::valuta(s.cvDbimporto_contrassegno) + QLatin1Char('\n');
    if (s.cvDbimporto_assicurazione > 0)
        t += QStringLiteral("Assicurazione: ") + CvlFormato::valuta(s.cvDbimporto_assicurazione) + QLatin1Char('\n');
    QStringList servizi;
    for (const auto& sv : ordine.listServiziSupplementi)
        servizi << CvlCostanti::NomeServizioSupplemento(sv->cvDbid_servizio_supplemento)
                + (sv->cvDbparametro.isEmpty() ? QString() : QLatin1Char('(') + sv->cvDbparametro + QLatin1Char(')'));
    if (!servizi.isEmpty())
        t += QStringLiteral("Servizi: ") + servizi.join(QStringLiteral(", ")) + QLatin1Char('\n');
    return t;
}

} // namespace

int runOrderFormCommand(const QString& verbo, const QStringList& args, FILE* out, FILE* err)
{
    // Any verb other than "new" is handled as "show".
    const bool nuovo = verbo == QLatin1String("new");
    CommandLine riga = nuovo
        ? rigaVerbo(QStringLiteral("orders new"), QString(),
                    QStringLiteral("Crea un ordine nuovo dai campi di un file JSON (quello di orders show --json),\n"
                                   "con i controlli del modulo del nuovo ordine; stampa l'id del nuovo ordine."))
        : rigaVerbo(QStringLiteral("orders show"), QStringLiteral("ID"),
                    QStringLiteral("Mostra un ordine di qualsiasi stato."));
    aggiungiOpzioniServer(riga);
    // The same name --json is a FILE value for new and a flag for show.
    if (nuovo) {
        riga.addValue({QStringLiteral("json")}, QStringLiteral("FILE"), QStringLiteral("il file JSON dell'ordine"));
        riga.addFlag({QStringLiteral("yes")}, QStringLiteral("risponde Sì alle domande dei controlli (altrimenti No)"));
    } else {
        riga.addFlag({QStringLiteral("json")}, QStringLiteral("stampa l'ordine in JSON"));
    }
    CliOptions options;
    if (const auto fine = leggiOpzioni(riga, args, options, out, err))
        return *fine;
    const bool si = riga.isSet(QStringLiteral("yes"));
    const QString file = riga.value(QStringLiteral("json"));
    // new takes its order only from --json and no positional word; show needs exactly one id.
    if (nuovo && (file.isEmpty() || !options.rest.isEmpty()))
        return erroreUso(riga, err, QStringLiteral("Errore: indicare il file dell'ordine con --json FILE"));
    if (!nuovo && options.rest.size() != 1)
        return erroreUso(riga, err, QStringLiteral("Errore: indicare un solo ordine"));
    const QStringList rest = options.rest;
    QString errore;

    DatiModuloOrdine dati;
    // The file is read and checked before the session opens, so a bad file fails without a login.
    if (nuovo) {
        QJsonObject oggetto;
        if (!leggiJson(file, oggetto, errore) || !datiDaJson(oggetto, dati, errore))
            return printFailure(err, errore);
    }
    CollectingNotifier notifier;
    if (const auto fine = apriSessioneOErrore(options, notifier, err))
        return *fine;
    TSessionLib& session = *SessionLib();

    if (nuovo) {
        OperatoreCli operatore(err, si);
        // The operator answers the checks' questions from --yes: No without it.
        const EsitoComando creato = comandi::salvaNuovoOrdine(dati, false, session, operatore);
        // Invalid data with an empty message means a question was answered No: exit 1 with nothing
        // printed.
        if (creato.datiNonValidi)
            return creato.messaggio.isEmpty() ? 1 : printFailure(err, creato.messaggio.trimmed());
        if (!creato.riuscito)
            return printFailure(err, creato.messaggio);
        // The new order's id alone on out, so a script can read it.
        printText(out, QString::number(creato.idOrdine) + QLatin1Char('\n'));
        return 0;
    }

    bool ok = false;
    // The whole word must be a number: "12x" fails with exit 1.
    const int id = rest.value(0).toInt(&ok);
    if (!ok)
        return printFailure(err, QStringLiteral("Errore: identificativo di ordine non valido: ") + rest.value(0));
    TManager& manager = *Manager();
    const TBeanSpedizione* trovato = nullptr;
    // trovato points into the manager's list; each later load runs only while nothing was found,
    // so the list holding the match is not reloaded.
    auto cerca = [&](const CvBeanList<TBeanSpedizione>& lista) {
        for (const auto& o : lista)
            if (o->cvDbBeanSpedizione.cvDbid_spedizione == id)
                trovato = o.get();
    };
    // The lists are tried in order, open, then completed, then cancelled, loading the next only
    // when the order is not in the previous one.
    manager.LoadTuttiGliOrdiniTranneAnnullatiECompletati();
    cerca(manager.listaTuttiGliOrdiniTranneAnnullatiECompletati);
    if (!trovato) {
        manager.LoadSoloOrdiniCompletatiSenzaDatiTracking();
        cerca(manager.listaOrdiniCompletati);
    }
    if (!trovato) {
        manager.LoadSoloOrdiniAnnullati();
        cerca(manager.listaOrdiniAnnullati);
    }
    // Messages from the loads are checked before the search result, so a load error wins over "not
    // found".
    if (!notifier.messages.isEmpty())
        return printFailure(err, notifier.messages.join(QLatin1Char('\n')));
    if (!trovato)
        return printFailure(err, QStringLiteral("Errore: ordine %1 non trovato").arg(id));
    if (options.json)
        printJson(out, QJsonDocument(ordineJson(*trovato)));
    else
        printText(out, testoOrdine(*trovato));
    return 0;
}

int runAddressesCommand(const QString& verbo, const QStringList& args, FILE* out, FILE* err)
{
    const struct {
        const char* verbo;
        const char* argomenti;
        const char* descrizione;
    } testi[] = {
        {"list", "", "Elenca le voci di una rubrica, come la finestra delle rubriche."},
        {"add", "", "Aggiunge una voce da un file JSON con i campi nome, indirizzo1, indirizzo2, cap,\n"
                    "citta, provincia, nazione, persona_riferimento, email, telefono, note."},
        {"edit", "ID", "Modifica una voce come il pulsante \"Modifica\" della rubrica: i campi del file JSON\n"
                       "(gli stessi di add) sostituiscono quelli della voce; si inviano solo quelli cambiati."},
        {"delete", "ID...", "Elimina le voci indicate."},
    };
    // verbo must be one of the four verbs in testi: find_if's result is used without a check
    // against the end.
    const auto testo = std::find_if(std::begin(testi), std::end(testi),
                                    [&](const auto& t) { return verbo == QLatin1String(t.verbo); });
    CommandLine riga = rigaVerbo(QStringLiteral("addresses ") + verbo + QStringLiteral(" --senders|--recipients"),
                                 QLatin1String(testo->argomenti), QString::fromUtf8(testo->descrizione));
    aggiungiOpzioniServer(riga);
    riga.addFlag({QStringLiteral("senders")}, QStringLiteral("la rubrica dei mittenti"));
    riga.addFlag({QStringLiteral("recipients")}, QStringLiteral("la rubrica dei destinatari"));
    const bool modifica = verbo == QLatin1String("edit");
    // edit is handled as an add with an id: aggiungi covers both verbs and modifica marks edit
    // alone.
    const bool aggiungi = verbo == QLatin1String("add") || modifica;
    if (verbo == QLatin1String("list")) {
        riga.addValue({QStringLiteral("search")}, QStringLiteral("TESTO"), QStringLiteral("solo le voci il cui nome inizia così"));
        riga.addFlag({QStringLiteral("json")}, QStringLiteral("stampa le voci in JSON"));
    } else if (aggiungi) {
        riga.addValue({QStringLiteral("json")}, QStringLiteral("FILE"), QStringLiteral("il file JSON della voce"));
    } else {
        riga.addFlag({QStringLiteral("yes")}, QStringLiteral("conferma l'eliminazione (altrimenti No)"));
    }
    CliOptions options;
    if (const auto fine = leggiOpzioni(riga, args, options, out, err))
        return *fine;
    const QStringList& rest = options.rest;
    const bool mittenti = riga.isSet(QStringLiteral("senders"));
    const bool destinatari = riga.isSet(QStringLiteral("recipients"));
    const bool si = riga.isSet(QStringLiteral("yes"));
    const QString ricerca = riga.value(QStringLiteral("search"));
    // Exactly one book must be chosen; both flags or neither is a usage error.
    if (mittenti == destinatari)
        return erroreUso(riga, err, QStringLiteral("Errore: indicare una rubrica, --senders o --recipients"));
    // add takes no positional word and edit exactly one id; list takes none and delete at least
    // one; a mismatch prints only the usage.
    if ((aggiungi && (riga.value(QStringLiteral("json")).isEmpty() || rest.size() != (modifica ? 1 : 0)))
        || (verbo == QLatin1String("list") && !rest.isEmpty()) || (verbo == QLatin1String("delete") && rest.isEmpty()))
        return erroreUso(riga, err);
    QString errore;
    const TipoRubrica tipo = mittenti ? TipoRubrica::Mittenti : TipoRubrica::Destinatari;

    LatoIndirizzo campi;
    QJsonObject oggetto;
    std::vector<int32_t> ids;
    int32_t idVoce = 0;
    if (aggiungi) {
        // The fields are read with no prefix, so the file holds the plain names such as nome and
        // citta.
        if (!leggiJson(riga.value(QStringLiteral("json")), oggetto, errore) || !lato(oggetto, QString(), campi, errore))
            return printFailure(err, errore);
        // For edit only, a key that is neither "id" nor a known field is refused, so a misspelt
        // field does not leave the entry silently unchanged.
        for (auto it = oggetto.begin(); modifica && it != oggetto.end(); ++it)
            if (it.key() != QLatin1String("id") && std::none_of(std::begin(kCampi), std::end(kCampi),
                             [&](const Campo& c) { return it.key() == QLatin1String(c.nome); }))
                return printFailure(err, QStringLiteral("Errore: campo sconosciuto: ") + it.key());
        // ok starts true so add passes; edit needs a positive number, so "0" or "-3" fail.
        bool ok = true;
        if (modifica)
            idVoce = rest.front().toInt(&ok);
        if (!ok || (modifica && idVoce <= 0))
            return printFailure(err, QStringLiteral("Errore: identificativo non valido: ") + rest.front());
    } else if (verbo == QLatin1String("delete")) {
        // Every id is parsed before the session opens; the first word that is not a number stops
        // with exit 1.
        for (const QString& t : rest) {
            bool ok = false;
            ids.push_back(t.toInt(&ok));
            if (!ok)
                return printFailure(err, QStringLiteral("Errore: identificativo non valido: ") + t);
        }
    }

    CollectingNotifier notifier;
    if (const auto fine = apriSessioneOErrore(options, notifier, err))
        return *fine;
    const int32_t idCliente = SessionLib()->getIdCliente();
    // Every address book call needs the session's customer; zero or less means none is set.
    if (idCliente <= 0)
        return printFailure(err, QStringLiteral("Cliente non definito"));

    if (modifica) {
        // The entry as the book lists it; the file's fields replace its boxes,
        // and only what differs is sent, as from the address form.
        std::vector<VoceRubrica> voci;
        // The pattern "%" lists the whole book, the same call list makes with an empty --search,
        // and the entry is then found by its id.
        const TMxEsito letto = LoadAnagrafiche(tipo, QStringLiteral("%"), idCliente, voci);
        if (!letto.isOk)
            return printFailure(err, letto.ResError);
        const auto voce = std::find_if(voci.begin(), voci.end(), [&](const VoceRubrica& v) { return v.id == idVoce; });
        if (voce == voci.end())
            return printFailure(err, QStringLiteral("Voce di rubrica %1 non trovata").arg(idVoce));
        LatoIndirizzo caselle = voce->campi;
        // Only the keys present in the file replace a box; the others keep the entry's current
        // value, so a file with just "telefono" changes only the phone.
        for (const Campo& c : kCampi)
            if (oggetto.contains(QLatin1String(c.nome)))
                caselle.*c.membro = campi.*c.membro;
        VoceRubrica inviata;
        // true selects the edit path, with the listed entry as the one being changed.
        const TMxEsito e = SalvaAnagrafica(tipo, *voce, caselle, true, idCliente, inviata);
        if (!e.isOk)
            return printFailure(err, e.ResError);
        printText(out, QStringLiteral("Voce modificata: %1\n").arg(idVoce));
        return 0;
    }
    if (aggiungi) {
        VoceRubrica inviata;
        // A new entry starts from an empty VoceRubrica; the name printed is the one in inviata.
        const TMxEsito e = SalvaAnagrafica(tipo, VoceRubrica{}, campi, false, idCliente, inviata);
        if (!e.isOk)
            return printFailure(err, e.ResError);
        printText(out, QStringLiteral("Voce aggiunta: ") + inviata.campi.nome + QLatin1Char('\n'));
        return 0;
    }
    if (verbo == QLatin1String("delete")) {
        // A No answer, the default without --yes, ends with exit 1 and deletes nothing.
        if (!rispostaCli(err, QLatin1String(testiRubrica(tipo).domandaElimina), si))
            return 1;
        bool chiamata = false;
        const TMxEsito e = EliminaAnagrafiche(tipo, ids, chiamata);
        if (!e.isOk)
            return printFailure(err, e.ResError);
        // The count printed is the number of ids given on the command line.
        printText(out, QStringLiteral("%1 voci eliminate\n").arg(ids.size()));
        return 0;
    }

    std::vector<VoceRubrica> voci;
    // A prefix search: --search "Ros" gives the pattern "Ros%", and no --search gives "%", every
    // entry.
    const TMxEsito e = LoadAnagrafiche(tipo, ricerca + QLatin1Char('%'), idCliente, voci);
    if (!e.isOk)
        return printFailure(err, e.ResError);
    if (options.json) {
        QJsonArray righe;
        for (const VoceRubrica& v : voci) {
            QJsonObject o = latoJson(v.campi, QString());
            o.insert(QStringLiteral("id"), v.id);
            righe.append(o);
        }
        printJson(out, QJsonDocument(righe));
        return 0;
    }
    // A negative field width pads on the right, so the names and addresses are left aligned in 32
    // columns and the id right aligned in 6; longer texts are not cut.
    printText(out, QStringLiteral("%1  %2  %3  %4\n")
                       .arg(QStringLiteral("id"), 6)
                       .arg(QStringLiteral("ragione sociale"), -32)
                       .arg(QStringLiteral("indirizzo"), -32)
                       .arg(QStringLiteral("localita")));
    for (const VoceRubrica& v : voci)
        printText(out, QStringLiteral("%1  %2  %3  %4\n")
                           .arg(v.id, 6)
                           .arg(v.campi.nome, -32)
                           .arg(v.campi.indirizzo1, -32)
                           .arg(v.campi.cap + QLatin1Char(' ') + v.campi.citta
                                + (v.campi.provincia.isEmpty() ? QString() : QStringLiteral(" (") + v.campi.provincia + QLatin1Char(')'))));
    return 0;
}

#include "cli/formcommands.h"

#include "cli/clisession.h"
#include "foundation/cvlcostanti.h"
#include "foundation/formato.h"
#include "session/manager.h"
#include "session/sessionlib.h"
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
    const QByteArray bytes = doc.toJson(QJsonDocument::Indented);
    fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
}

bool leggiJson(const QString& file, QJsonObject& oggetto, QString& errore)
{
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        errore = QStringLiteral("Errore: file non leggibile: ") + file;
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.read(1 << 20), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        errore = QStringLiteral("Errore: il file non contiene un oggetto JSON valido: ") + pe.errorString();
        return false;
    }
    oggetto = doc.object();
    return true;
}

// The sides' fields by their column names, in column order.
struct Campo {
    const char* nome;
    QString LatoIndirizzo::*membro;
};
const Campo kCampi[] = {
    {"nome", &LatoIndirizzo::nome},
    {"indirizzo1", &LatoIndirizzo::indirizzo1},
    {"indirizzo2", &LatoIndirizzo::indirizzo2},
    {"cap", &LatoIndirizzo::cap},
    {"citta", &LatoIndirizzo::citta},
    {"provincia", &LatoIndirizzo::provincia},
    {"nazione", &LatoIndirizzo::nazione},
    {"persona_riferimento", &LatoIndirizzo::personaRiferimento},
    {"email", &LatoIndirizzo::email},
    {"telefono", &LatoIndirizzo::telefono},
    {"note", &LatoIndirizzo::note},
};

// The limits of the form's boxes (SDA sizes included).
int limiteCampo(const QString& nome)
{
    const LimitiLato l;
    const std::pair<const char*, int> limiti[] = {
        {"nome", l.nome},   {"indirizzo1", l.indirizzo1}, {"indirizzo2", l.indirizzo2}, {"note", l.note},
        {"telefono", l.telefono}, {"cap", l.cap},       {"citta", l.citta},
        {"persona_riferimento", l.personaRiferimento},  {"email", l.email},
    };
    for (const auto& [campo, limite] : limiti)
        if (nome == QLatin1String(campo))
            return limite;
    return kLunghezzaRiferimento;
}

QJsonObject latoJson(const LatoIndirizzo& l, const QString& prefisso)
{
    QJsonObject o;
    for (const Campo& c : kCampi)
        o.insert(prefisso + QLatin1String(c.nome), l.*c.membro);
    return o;
}

bool testo(const QJsonObject& o, const QString& chiave, QString& valore, int limite, QString& errore)
{
    const QJsonValue v = o.value(chiave);
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString()) {
        errore = QStringLiteral("Errore: ") + chiave + QStringLiteral(" deve essere un testo");
        return false;
    }
    valore = v.toString();
    if (limite > 0 && valore.size() > limite) {
        errore = QStringLiteral("Errore: ") + chiave + QStringLiteral(" supera %1 caratteri").arg(limite);
        return false;
    }
    return true;
}

// A decimal field: a JSON number, or a text read as the forms read their boxes
// ("2,5" and "2.5" alike); range and decimals as in the forms.
bool decimale(const QJsonObject& o, const QString& chiave, const CvlFormato::CampoDecimale& campo, double& valore,
              QString& errore)
{
    const QJsonValue v = o.value(chiave);
    if (v.isUndefined() || v.isNull())
        return true;
    double letto = 0;
    QString motivo;
    const bool ok = v.isString() ? CvlFormato::leggiDecimale(v.toString(), campo, letto, motivo)
        : v.isDouble()           ? CvlFormato::controllaDecimale(v.toDouble(), campo, motivo)
                                 : (motivo = campo.nome + QStringLiteral(": deve essere un numero"), false);
    if (!ok) {
        errore = QStringLiteral("Errore: ") + chiave + QStringLiteral(" (") + motivo + QLatin1Char(')');
        return false;
    }
    valore = v.isString() ? letto : v.toDouble();
    return true;
}

bool numero(const QJsonObject& o, const QString& chiave, double minimo, double massimo, double& valore, QString& errore)
{
    const QJsonValue v = o.value(chiave);
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isDouble() || !std::isfinite(v.toDouble()) || v.toDouble() < minimo || v.toDouble() > massimo) {
        errore = QStringLiteral("Errore: ") + chiave + QStringLiteral(" deve essere un numero tra %1 e %2")
                                                          .arg(CvlFormato::numero(minimo), CvlFormato::numero(massimo));
        return false;
    }
    valore = v.toDouble();
    return true;
}

bool lato(const QJsonObject& o, const QString& prefisso, LatoIndirizzo& l, QString& errore)
{
    for (const Campo& c : kCampi)
        if (!testo(o, prefisso + QLatin1String(c.nome), l.*c.membro, limiteCampo(QLatin1String(c.nome)), errore))
            return false;
    return true;
}

int idServizio(const QString& nome)
{
    for (int id = 1; id <= CvlCostanti::NumeroServiziSupplemento; ++id)
        if (CvlCostanti::NomeServizioSupplemento(id) == nome)
            return id;
    return 0;
}

// The JSON of an order as "orders new" reads it and "orders show" writes it.
bool datiDaJson(const QJsonObject& o, DatiModuloOrdine& d, QString& errore)
{
    using S = TIdServizioSupplemento;
    for (auto it = o.begin(); it != o.end(); ++it) {
        static const QStringList altre = {"rif_ordine_cliente", "rif_cliente", "n_colli", "peso", "volume",
                                          "contrassegno", "importo_contrassegno", "importo_assicurazione", "servizi",
                                          "data_richiesta_consegna", "id_spedizione", "id_spedizione_stato",
                                          "rif_corriere", "data_ordine"};
        const QString k = it.key();
        bool nota = altre.contains(k);
        for (const Campo& c : kCampi)
            nota = nota || k == QLatin1String("mitt_") + QLatin1String(c.nome)
                || k == QLatin1String("dest_") + QLatin1String(c.nome);
        if (!nota) {
            errore = QStringLiteral("Errore: campo sconosciuto: ") + k;
            return false;
        }
    }
    if (!lato(o, QStringLiteral("mitt_"), d.ritiro, errore) || !lato(o, QStringLiteral("dest_"), d.consegna, errore)
        || !testo(o, QStringLiteral("rif_ordine_cliente"), d.rifOrdine, 255, errore)
        || !testo(o, QStringLiteral("rif_cliente"), d.rifSpedizione, 255, errore))
        return false;
    const CampiDecimaliOrdine& campi = campiDecimaliOrdine();
    double colli = 1, peso = d.peso, volume = 0, contrassegno = 0, importo = 0, assicurazione = 0;
    if (!numero(o, QStringLiteral("n_colli"), 1, 1000, colli, errore)
        || !decimale(o, QStringLiteral("peso"), campi.peso, peso, errore)
        || !decimale(o, QStringLiteral("volume"), campi.volume, volume, errore)
        || !numero(o, QStringLiteral("contrassegno"), 0, 6, contrassegno, errore)
        || !decimale(o, QStringLiteral("importo_contrassegno"), campi.importoContrassegno, importo, errore)
        || !decimale(o, QStringLiteral("importo_assicurazione"), campi.importoAssicurazione, assicurazione, errore))
        return false;
    if (colli != std::floor(colli)) {
        errore = QStringLiteral("Errore: n_colli deve essere un numero intero");
        return false;
    }
    if (contrassegno != std::floor(contrassegno)) {
        errore = QStringLiteral("Errore: contrassegno deve essere un codice da 0 a 6");
        return false;
    }
    d.colli = int(colli);
    d.peso = peso;
    d.volume = volume;
    d.contrassegno = int(contrassegno);
    // No payment type, no amount: as the form's list resets it.
    d.importoContrassegno = d.contrassegno > 0 ? importo : 0.0;
    d.importoAssicurazione = assicurazione;

    std::vector<int> ids;
    QString parametroGiorno;
    for (const QJsonValue& v : o.value(QStringLiteral("servizi")).toArray()) {
        const QString nome = v.isObject() ? v.toObject().value(QStringLiteral("servizio")).toString() : v.toString();
        const int id = idServizio(nome);
        if (id == 0) {
            errore = QStringLiteral("Errore: servizio supplementare sconosciuto: ") + nome;
            return false;
        }
        if (id == int(S::GIORNSTAB))
            parametroGiorno = v.toObject().value(QStringLiteral("parametro")).toString();
        ids.push_back(id);
    }
    if (!serviziCompatibili(1, ids)) {
        errore = QStringLiteral("Errore: servizi supplementari non disponibili insieme per SDA");
        return false;
    }
    auto ha = [&](S s) { return std::find(ids.begin(), ids.end(), int(s)) != ids.end(); };
    const bool adr = ha(S::ADR);
    if (adr && !ha(S::RAC) && !ha(S::RAC1)) {
        errore = QStringLiteral("Errore: ADR solo con una raccomandata");
        return false;
    }
    for (int id : ids) {
        if (id == int(S::ADR))
            continue;
        int casella = indiceCasella(S(id));
        if (id == int(S::RAC) && adr)
            casella = 2;
        else if (id == int(S::RAC1) && adr)
            casella = 3;
        if (casella < 0) {
            errore = QStringLiteral("Errore: servizio supplementare non disponibile nel modulo: ")
                + CvlCostanti::NomeServizioSupplemento(id);
            return false;
        }
        d.servizi[size_t(casella)] = true;
    }
    if (ha(S::GIORNSTAB)) {
        const QDate data = QDate::fromString(o.value(QStringLiteral("data_richiesta_consegna")).toString(), Qt::ISODate);
        if (!data.isValid()) {
            errore = QStringLiteral("Errore: GIORNSTAB richiede data_richiesta_consegna (AAAA-MM-GG)");
            return false;
        }
        // The form's date rule: never before two days ahead, never on a weekend.
        d.giornoStabilito = regolaGiornoStabilito(data, QDate::currentDate());
        d.mattinaPomeriggio = parametroGiorno == QLatin1String("P") ? 1 : 0;
    }
    return true;
}

QJsonObject ordineJson(const TBeanSpedizione& ordine)
{
    const auto& s = ordine.cvDbBeanSpedizione;
    QJsonObject o = latoJson(latoDaOrdine(s, LatoOrdine::Ritiro), QStringLiteral("mitt_"));
    const QJsonObject dest = latoJson(latoDaOrdine(s, LatoOrdine::Consegna), QStringLiteral("dest_"));
    for (auto it = dest.begin(); it != dest.end(); ++it)
        o.insert(it.key(), it.value());
    o.insert(QStringLiteral("id_spedizione"), s.cvDbid_spedizione);
    o.insert(QStringLiteral("id_spedizione_stato"), s.cvDbid_spedizione_stato);
    o.insert(QStringLiteral("rif_corriere"), s.cvDbrif_corriere);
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
        QJsonObject j{{QStringLiteral("servizio"), CvlCostanti::NomeServizioSupplemento(sv->cvDbid_servizio_supplemento)}};
        if (!sv->cvDbparametro.isEmpty())
            j.insert(QStringLiteral("parametro"), sv->cvDbparametro);
        servizi.append(j);
    }
    o.insert(QStringLiteral("servizi"), servizi);
    if (s.cvDbdata_richiesta_consegna != 0)
        o.insert(QStringLiteral("data_richiesta_consegna"),
                 CvlFormato::daGiorni(s.cvDbdata_richiesta_consegna).date().toString(Qt::ISODate));
    return o;
}

QString testoOrdine(const TBeanSpedizione& ordine)
{
    const auto& s = ordine.cvDbBeanSpedizione;
    auto indirizzo = [](const LatoIndirizzo& l) {
        QString t = l.nome + QLatin1Char('\n') + QStringLiteral("  ") + l.indirizzo1;
        if (!l.indirizzo2.isEmpty())
            t += QLatin1Char(' ') + l.indirizzo2;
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
    const bool nuovo = verbo == QLatin1String("new");
    CommandLine riga = nuovo
        ? rigaVerbo(QStringLiteral("orders new"), QString(),
                    QStringLiteral("Crea un ordine nuovo dai campi di un file JSON (quello di orders show --json),\n"
                                   "con i controlli del modulo del nuovo ordine; stampa l'id del nuovo ordine."))
        : rigaVerbo(QStringLiteral("orders show"), QStringLiteral("ID"),
                    QStringLiteral("Mostra un ordine di qualsiasi stato."));
    aggiungiOpzioniServer(riga);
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
    if (nuovo && (file.isEmpty() || !options.rest.isEmpty()))
        return erroreUso(riga, err, QStringLiteral("Errore: indicare il file dell'ordine con --json FILE"));
    if (!nuovo && options.rest.size() != 1)
        return erroreUso(riga, err, QStringLiteral("Errore: indicare un solo ordine"));
    const QStringList rest = options.rest;
    QString errore;

    DatiModuloOrdine dati;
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
        const std::unique_ptr<TBeanSpedizione> ordine = ordineNuovoDaDati(dati, session, errore);
        if (!ordine)
            return printFailure(err, errore);
        const TMxEsito verifica = verificaDatiSpedizione(*ordine, false, false, session,
                                                         [&](const QString& domanda) { return rispostaCli(err, domanda, si); });
        if (!verifica.isOk)
            return verifica.ResError.isEmpty() ? 1 : printFailure(err, verifica.ResError.trimmed());
        const TMxEsito creato = CreaNuovoOrdine(*ordine);
        if (!creato.isOk)
            return printFailure(err, creato.ResError);
        printText(out, QString::number(creato.ResInteger) + QLatin1Char('\n'));
        return 0;
    }

    bool ok = false;
    const int id = rest.value(0).toInt(&ok);
    if (!ok)
        return printFailure(err, QStringLiteral("Errore: identificativo di ordine non valido: ") + rest.value(0));
    TManager& manager = *Manager();
    const TBeanSpedizione* trovato = nullptr;
    auto cerca = [&](const CvBeanList<TBeanSpedizione>& lista) {
        for (const auto& o : lista)
            if (o->cvDbBeanSpedizione.cvDbid_spedizione == id)
                trovato = o.get();
    };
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
    const auto testo = std::find_if(std::begin(testi), std::end(testi),
                                    [&](const auto& t) { return verbo == QLatin1String(t.verbo); });
    CommandLine riga = rigaVerbo(QStringLiteral("addresses ") + verbo + QStringLiteral(" --senders|--recipients"),
                                 QLatin1String(testo->argomenti), QString::fromUtf8(testo->descrizione));
    aggiungiOpzioniServer(riga);
    riga.addFlag({QStringLiteral("senders")}, QStringLiteral("la rubrica dei mittenti"));
    riga.addFlag({QStringLiteral("recipients")}, QStringLiteral("la rubrica dei destinatari"));
    const bool modifica = verbo == QLatin1String("edit");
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
    if (mittenti == destinatari)
        return erroreUso(riga, err, QStringLiteral("Errore: indicare una rubrica, --senders o --recipients"));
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
        if (!leggiJson(riga.value(QStringLiteral("json")), oggetto, errore) || !lato(oggetto, QString(), campi, errore))
            return printFailure(err, errore);
        for (auto it = oggetto.begin(); modifica && it != oggetto.end(); ++it)
            if (it.key() != QLatin1String("id") && std::none_of(std::begin(kCampi), std::end(kCampi),
                             [&](const Campo& c) { return it.key() == QLatin1String(c.nome); }))
                return printFailure(err, QStringLiteral("Errore: campo sconosciuto: ") + it.key());
        bool ok = true;
        if (modifica)
            idVoce = rest.front().toInt(&ok);
        if (!ok || (modifica && idVoce <= 0))
            return printFailure(err, QStringLiteral("Errore: identificativo non valido: ") + rest.front());
    } else if (verbo == QLatin1String("delete")) {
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
    if (idCliente <= 0)
        return printFailure(err, QStringLiteral("Cliente non definito"));

    if (modifica) {
        // The entry as the book lists it; the file's fields replace its boxes,
        // and only what differs is sent, as from the address form.
        std::vector<VoceRubrica> voci;
        const TMxEsito letto = LoadAnagrafiche(tipo, QStringLiteral("%"), idCliente, voci);
        if (!letto.isOk)
            return printFailure(err, letto.ResError);
        const auto voce = std::find_if(voci.begin(), voci.end(), [&](const VoceRubrica& v) { return v.id == idVoce; });
        if (voce == voci.end())
            return printFailure(err, QStringLiteral("Voce di rubrica %1 non trovata").arg(idVoce));
        LatoIndirizzo caselle = voce->campi;
        for (const Campo& c : kCampi)
            if (oggetto.contains(QLatin1String(c.nome)))
                caselle.*c.membro = campi.*c.membro;
        VoceRubrica inviata;
        const TMxEsito e = SalvaAnagrafica(tipo, *voce, caselle, true, idCliente, inviata);
        if (!e.isOk)
            return printFailure(err, e.ResError);
        printText(out, QStringLiteral("Voce modificata: %1\n").arg(idVoce));
        return 0;
    }
    if (aggiungi) {
        VoceRubrica inviata;
        const TMxEsito e = SalvaAnagrafica(tipo, VoceRubrica{}, campi, false, idCliente, inviata);
        if (!e.isOk)
            return printFailure(err, e.ResError);
        printText(out, QStringLiteral("Voce aggiunta: ") + inviata.campi.nome + QLatin1Char('\n'));
        return 0;
    }
    if (verbo == QLatin1String("delete")) {
        if (!rispostaCli(err, QLatin1String(testiRubrica(tipo).domandaElimina), si))
            return 1;
        bool chiamata = false;
        const TMxEsito e = EliminaAnagrafiche(tipo, ids, chiamata);
        if (!e.isOk)
            return printFailure(err, e.ResError);
        printText(out, QStringLiteral("%1 voci eliminate\n").arg(ids.size()));
        return 0;
    }

    std::vector<VoceRubrica> voci;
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

/*
 * Turns the JSON object of an order into the DatiModuloOrdine of the order form, and writes an
 * address side back to JSON. leggiJson reads a file and leggiOggettoJson parses it. datiDaJson
 * then rejects unknown keys, fills both sides through lato and the references through testo, and
 * reads the numbers through decimale and numero. It also maps the extra services onto the form's
 * boxes. Each field helper stops at the first bad value and sets `errore`, and a key that is
 * absent or null leaves its target as it was.
 */
#include "cli/letturajson.h"

#include "foundation/cvlcostanti.h"
#include "foundation/formato.h"
#include "ordini/verificaspedizione.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

bool leggiOggettoJson(const QByteArray& testo, QJsonObject& oggetto, QString& errore)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(testo, &pe);
    // A well-formed document whose top level is an array or a scalar is refused too.
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        errore = QStringLiteral("Errore: il file non contiene un oggetto JSON valido: ") + pe.errorString();
        return false;
    }
    oggetto = doc.object();
    return true;
}

bool leggiJson(const QString& file, QJsonObject& oggetto, QString& errore)
{
    QFile f(file);
    // An empty name is refused before opening. Only the first 1,048,576 bytes of the file are
    // parsed.
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        errore = QStringLiteral("Errore: file non leggibile: ") + file;
        return false;
    }
    return leggiOggettoJson(f.read(1 << 20), oggetto, errore);
}

namespace {

// The limits of the form's boxes (SDA sizes included).
int limiteCampo(const QString& nome)
{
    const LimitiLato l;
    // Each side field has its own limit from LimitiLato, and any other name gets
    // kLunghezzaRiferimento.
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

} // namespace

QJsonObject latoJson(const LatoIndirizzo& l, const QString& prefisso)
{
    QJsonObject o;
    // Keys are the prefix joined to the field name, e.g. "dest_" and "cap" give "dest_cap". These
    // are the same keys that lato reads.
    for (const Campo& c : kCampi)
        o.insert(prefisso + QLatin1String(c.nome), l.*c.membro);
    return o;
}

namespace {

// Absent or null keeps `valore` and succeeds, and a non-string value is an error. The length limit
// counts QString characters and applies only when limite is positive.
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
    // Text goes through leggiDecimale, which also yields the parsed value. A JSON number is only
    // checked by controllaDecimale and then taken as it is. Any other type fails with a message
    // naming the field.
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
    // The range is inclusive, and NaN and infinity are refused. Checking for whole numbers is left
    // to the caller.
    if (!v.isDouble() || !std::isfinite(v.toDouble()) || v.toDouble() < minimo || v.toDouble() > massimo) {
        errore = QStringLiteral("Errore: ") + chiave + QStringLiteral(" deve essere un numero tra %1 e %2")
                                                          .arg(CvlFormato::numero(minimo), CvlFormato::numero(massimo));
        return false;
    }
    valore = v.toDouble();
    return true;
}

} // namespace

bool lato(const QJsonObject& o, const QString& prefisso, LatoIndirizzo& l, QString& errore)
{
    // Fields are written one by one, so after an error the side keeps the values already read.
    for (const Campo& c : kCampi)
        if (!testo(o, prefisso + QLatin1String(c.nome), l.*c.membro, limiteCampo(QLatin1String(c.nome)), errore))
            return false;
    return true;
}

namespace {

int idServizio(const QString& nome)
{
    // Service ids run from 1 to NumeroServiziSupplemento, so 0 means the name matched none.
    for (int id = 1; id <= CvlCostanti::NumeroServiziSupplemento; ++id)
        if (CvlCostanti::NomeServizioSupplemento(id) == nome)
            return id;
    return 0;
}

} // namespace

// The JSON of an order as "orders new" reads it and "orders show" writes it.
bool datiDaJson(const QJsonObject& o, DatiModuloOrdine& d, QString& errore)
{
    using S = TIdServizioSupplemento;
    // Any key outside `altre` and the mitt_ and dest_ side fields is an error. Keys such as
    // id_spedizione and id_spedizione_stato are accepted but never read, so the JSON that orders
    // show writes passes this check.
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
    // Defaults for absent keys are one parcel and zero for the other amounts, while peso keeps the
    // value already in d.
    double colli = 1, peso = d.peso, volume = 0, contrassegno = 0, importo = 0, assicurazione = 0;
    if (!numero(o, QStringLiteral("n_colli"), 1, 1000, colli, errore)
        || !decimale(o, QStringLiteral("peso"), campi.peso, peso, errore)
        || !decimale(o, QStringLiteral("volume"), campi.volume, volume, errore)
        || !numero(o, QStringLiteral("contrassegno"), 0, 6, contrassegno, errore)
        || !decimale(o, QStringLiteral("importo_contrassegno"), campi.importoContrassegno, importo, errore)
        || !decimale(o, QStringLiteral("importo_assicurazione"), campi.importoAssicurazione, assicurazione, errore))
        return false;
    // The range check lets fractions through, so n_colli 2.5 passes 1..1000 and is refused here.
    // Contrassegno is checked the same way.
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
    // Each service is either a name or an object with "servizio" and, for GIORNSTAB, "parametro".
    // A plain-name GIORNSTAB gets an empty parameter, because toObject on a string is empty.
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
    // ADR has no box of its own and needs RAC or RAC1. With ADR present, RAC and RAC1 go to boxes
    // 2 and 3 instead of the box indiceCasella gives.
    auto ha = [&](S s) { return std::find(ids.begin(), ids.end(), int(s)) != ids.end(); };
    const bool adr = ha(S::ADR);
    if (adr && !ha(S::RAC) && !ha(S::RAC1)) {
        errore = QStringLiteral("Errore: ADR solo con una raccomandata");
        return false;
    }
    for (int id : ids) {
        if (id == int(S::ADR))
            continue;
        // A service with no box on the form (a negative index) is refused. A repeated service sets
        // the same box again, and boxes are only ever set, never cleared.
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
        // The date must be ISO YYYY-MM-DD, and regolaGiornoStabilito then adjusts it against
        // today. A parametro of "P" selects 1, and anything else selects 0.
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

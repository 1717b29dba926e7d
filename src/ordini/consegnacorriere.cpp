/*
 * Checks the parcels scanned at a courier handover against the shipments handed over. The
 * constructor copies what it needs from the orders: a sender line, one entry per shipment, and one
 * entry per parcel, kept shipment by shipment. It also builds three lookups: a normalised code to
 * its parcel, a normalised code of another shipment to that shipment's name, and the shapes of the
 * handover's codes. leggi normalises each scan and either ticks a parcel or files the code as
 * doubled, foreign or unknown, logging every anomaly. The counts, lists, summary and note are all
 * read from that state afterwards.
 */
#include "ordini/consegnacorriere.h"

#include "documents/etichetteattese.h"
#include "documents/notaconsegna.h"
#include "foundation/cvllogger.h"
#include "foundation/cvlpath.h"
#include "session/sessionlib.h"

#include <QRegularExpression>

#include <algorithm>

namespace consegna {

namespace {

// 9 for a digit, A for a letter, the character itself otherwise.
QString forma(const QString& codice)
{
    // Codes of the same length with digits and letters in the same places share a shape: "AB12-3"
    // and "XY98-7" both give "AA99-9".
    QString f;
    f.reserve(codice.size());
    for (const QChar c : codice)
        f += c.isDigit() ? QLatin1Char('9') : c.isLetter() ? QLatin1Char('A') : c;
    return f;
}

} // namespace

QString normalizza(const QString& lettura)
{
    // Trimming comes first so that leading blanks cannot hide the prefix, which the pattern only
    // matches at the very start.
    QString t = lettura.trimmed();
    // The symbology identifier a scanner may send first: "]C0", "]d2", "]Q1".
    static const QRegularExpression aim(QStringLiteral("^\\][A-Za-z][0-9]"));
    t.remove(aim);
    // A DataMatrix read: the parcel code is its first field.
    const qsizetype barra = t.indexOf(QLatin1Char('|'));
    if (barra >= 0)
        t.truncate(barra);
    QString codice;
    codice.reserve(t.size());
    for (const QChar c : t)
        if (!c.isSpace() && c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            codice += c;
    return codice.toUpper();
}

ConsegnaCorriere::ConsegnaCorriere(const std::vector<TBeanSpedizione*>& ordini,
                                   const std::vector<TBeanSpedizione*>& altri)
{
    // What the note needs is copied: the window may outlive a reload of the orders.
    if (!ordini.empty()) {
        // The sender comes from the first order only, as the non-empty parts joined by ", " plus
        // the province in brackets, e.g. "name, street, 20100 Milano (MI)".
        const auto& s = ordini.front()->cvDbBeanSpedizione;
        QStringList parti;
        for (const QString& p :
             {s.cvDbmitt_nome, s.cvDbmitt_indirizzo1, (s.cvDbmitt_cap + QLatin1Char(' ') + s.cvDbmitt_citta).trimmed()})
            if (!p.trimmed().isEmpty())
                parti << p.trimmed();
        m_mittente = parti.join(QStringLiteral(", "));
        if (!s.cvDbmitt_provincia.trimmed().isEmpty())
            m_mittente += QStringLiteral(" (") + s.cvDbmitt_provincia.trimmed() + QLatin1Char(')');
    }
    for (const TBeanSpedizione* o : ordini) {
        const auto& s = o->cvDbBeanSpedizione;
        Spedizione sp;
        sp.nome = VerificaEtichette::nomeSpedizione(*o);
        sp.lettera = s.cvDbrif_corriere.trimmed();
        sp.destinatario = s.cvDbdest_nome.trimmed();
        if (!s.cvDbdest_citta.trimmed().isEmpty())
            sp.destinatario += QStringLiteral(", ") + s.cvDbdest_citta.trimmed();
        // The count is the number of parcel records, not the declared parcel count; nota later
        // walks m_colli using this number.
        sp.colli = int(s.listcollo.size());
        m_spedizioni.push_back(std::move(sp));
        int numero = 0;
        for (const auto& c : s.listcollo) {
            ++numero;
            Collo collo;
            collo.codice = c->cvDbtracking_number.trimmed();
            collo.spedizione = VerificaEtichette::nomeSpedizione(*o);
            collo.numero = numero;
            collo.totale = int(s.listcollo.size());
            const QString k = normalizza(collo.codice);
            // The first parcel with a given code is the one indexed. A parcel whose code is empty
            // or repeats an earlier code is still stored, but no scan can tick it, so it stays
            // among the missing.
            if (!k.isEmpty() && !m_indice.contains(k)) {
                m_indice.insert(k, int(m_colli.size()));
                if (!m_forme.contains(forma(k)))
                    m_forme << forma(k);
            }
            m_colli.push_back(std::move(collo));
        }
    }
    for (const TBeanSpedizione* o : altri)
        for (const auto& c : o->cvDbBeanSpedizione.listcollo) {
            const QString k = normalizza(c->cvDbtracking_number);
            // Codes of the handover take precedence, so `altri` may include the handed-over
            // orders. When two other shipments share a code, the later insert names it.
            if (!k.isEmpty() && !m_indice.contains(k))
                m_altrui.insert(k, VerificaEtichette::nomeSpedizione(*o));
        }
}

Lettura ConsegnaCorriere::leggi(const QString& lettura)
{
    Lettura r;
    r.codice = normalizza(lettura);
    // A blank scan returns Vuoto, with no text and no log entry.
    if (r.codice.isEmpty())
        return r;
    // Own parcels are checked first, then other shipments and shapes, and only then is a code
    // called unknown.
    if (const auto it = m_indice.constFind(r.codice); it != m_indice.constEnd()) {
        Collo& c = m_colli[size_t(*it)];
        r.collo = *it;
        ++c.letture;
        const QString collo =
            QStringLiteral("collo %1/%2 della spedizione %3").arg(c.numero).arg(c.totale).arg(c.spedizione);
        // The first scan ticks the parcel. Any later scan reports the running count, e.g. "Già
        // letto (3 volte)" on the third.
        if (c.letture == 1) {
            r.esito = Esito::Spuntato;
            r.testo = QStringLiteral("Letto: ") + collo + QStringLiteral(" (") + c.codice + QLatin1Char(')');
        } else {
            r.esito = Esito::Doppio;
            r.testo = QStringLiteral("Già letto (%1 volte): ").arg(c.letture) + collo + QStringLiteral(" (") + c.codice
                + QLatin1Char(')');
            Log(QStringLiteral("Consegna al corriere: codice letto %1 volte ").arg(c.letture) + c.codice);
        }
        return r;
    }
    // A code is foreign when another shipment owns it, or when its shape matches any handover
    // shape. With handover codes shaped "AA999", a scan of "XY123" counts as foreign but is not
    // named.
    if (const auto it = m_altrui.constFind(r.codice); it != m_altrui.constEnd() || m_forme.contains(forma(r.codice))) {
        r.esito = Esito::Estraneo;
        r.testo = it != m_altrui.constEnd()
            ? QStringLiteral("Collo della spedizione %1, che non è in questa consegna: ").arg(*it) + r.codice
            : QStringLiteral("Collo di un'altra spedizione, non in questa consegna: ") + r.codice;
        // Each distinct code is listed once, while the log gets a line for every scan.
        if (!m_estranei.contains(r.codice))
            m_estranei << r.codice;
        Log(QStringLiteral("Consegna al corriere: collo di un'altra spedizione ") + r.codice);
        return r;
    }
    r.esito = Esito::Sconosciuto;
    r.testo = QStringLiteral("Codice di nessuna spedizione: ") + r.codice;
    if (!m_sconosciuti.contains(r.codice))
        m_sconosciuti << r.codice;
    Log(QStringLiteral("Consegna al corriere: codice di nessuna spedizione ") + r.codice);
    return r;
}

int ConsegnaCorriere::letti() const
{
    // Counts parcels read at least once, so a double counts once: 14 parcels with 12 scanned, one
    // of them twice, gives 12.
    return int(std::count_if(m_colli.begin(), m_colli.end(), [](const Collo& c) { return c.letture > 0; }));
}

QString ConsegnaCorriere::conteggio() const
{
    return QStringLiteral("%1 di %2 colli").arg(letti()).arg(totale());
}

QStringList ConsegnaCorriere::mancanti() const
{
    QStringList l;
    // Lists the codes as printed on the labels, not in normalised form.
    for (const Collo& c : m_colli)
        if (c.letture == 0)
            l << c.codice;
    return l;
}

QStringList ConsegnaCorriere::doppi() const
{
    QStringList l;
    for (const Collo& c : m_colli)
        if (c.letture > 1)
            l << c.codice;
    return l;
}

QString ConsegnaCorriere::riepilogo() const
{
    QString t = conteggio() + QLatin1Char('\n');
    const std::pair<const char*, QStringList> elenchi[] = {
        {"Mancanti", mancanti()},
        {"Letti due volte", doppi()},
        {"Di altre spedizioni", m_estranei},
        {"Non riconosciuti", m_sconosciuti},
    };
    // The lists keep this fixed order, and each one shows only when it is non-empty, e.g.
    // "Mancanti (2): A1, B7".
    for (const auto& [titolo, voci] : elenchi)
        if (!voci.isEmpty())
            t += QStringLiteral("%1 (%2): %3\n")
                     .arg(QLatin1String(titolo))
                     .arg(voci.size())
                     .arg(voci.join(QStringLiteral(", ")));
    return t;
}

void ConsegnaCorriere::registraChiusura() const
{
    Log(QStringLiteral("Consegna al corriere chiusa: ") + conteggio());
    const QStringList m = mancanti();
    if (!m.isEmpty())
        Log(QStringLiteral("Consegna al corriere chiusa con colli mancanti: ") + m.join(QStringLiteral(", ")));
}

NotaConsegna ConsegnaCorriere::nota(const TSessionLib* session, const QDateTime& quando) const
{
    NotaConsegna n;
    n.quando = quando;
    // With a null session or no customer, the customer line stays empty.
    if (session && session->getCliente())
        n.cliente = session->getCodiceCliente() + QStringLiteral(" - ") + session->getDescrizioneCliente();
    n.mittente = m_mittente;
    size_t i = 0;
    for (const Spedizione& s : m_spedizioni) {
        NotaConsegna::Spedizione sp;
        sp.nome = s.nome;
        sp.lettera = s.lettera;
        sp.destinatario = s.destinatario;
        // i runs across all of m_colli. It works only because the constructor pushed each
        // shipment's parcels right after it, exactly s.colli of them.
        for (int k = 0; k < s.colli; ++k, ++i)
            sp.colli.push_back({m_colli[i].codice, m_colli[i].letture});
        n.spedizioni.push_back(std::move(sp));
    }
    n.doppi = doppi();
    n.estranei = m_estranei;
    n.sconosciuti = m_sconosciuti;
    n.letti = letti();
    n.totale = totale();
    return n;
}

TMxEsito scriviNotaConsegna(const ConsegnaCorriere& consegna, const TSessionLib& session, const QDateTime& quando)
{
    // Without a manifest folder nothing is written, and the failure carries the message.
    if (session.pathManifest.trimmed().isEmpty()) {
        TMxEsito e;
        e.isOk = false;
        e.ResError = QStringLiteral("Cartella dei manifest non impostata: impossibile salvare la nota di consegna.");
        return e;
    }
    // Where the manifests go: "[documenti]" and the other special folders resolved.
    const QString cartella = CvlPath::EsplicitaPathCartelleSpeciali(session.pathManifest);
    // The folder is created first so that writing the note into it does not fail on a fresh setup.
    CvlPath::CreaCartellaSeNonEsiste(cartella);
    return generaNotaConsegna(consegna.nota(&session, quando), nomeFileNotaConsegna(cartella, quando));
}

} // namespace consegna

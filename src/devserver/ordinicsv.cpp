/*
 * Parses a semicolon-separated UTF-8 file of orders into TBeanSpedizione objects. leggi decodes
 * the bytes, splits them into lines, and takes the column names either from the caller or from a
 * header row checked against colonneStandard. Each line is split by dividiRiga, and assegna puts
 * each cell into the matching field through the descriptors of cvstore::columnsOf, or builds
 * supplementary services for the 'servizi' column. Any error stops the read, empties the orders
 * and sets an error message, so a file is accepted whole or not at all.
 */
#include "devserver/ordinicsv.h"

#include "devserver/beanstore.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>
#include <cstdint>

namespace {

// The most orders one file may hold; blank lines do not count.
constexpr int kMaxOrdini = 10000;

// An empty cell reads as 0, and a comma is taken as the decimal separator, so '3,5' gives 3.5.
bool leggiNumero(QString text, double& out)
{
    text = text.trimmed();
    if (text.isEmpty()) {
        out = 0;
        return true;
    }
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    out = text.toDouble(&ok);
    return ok;
}

bool leggiData(const QString& text, double& out)
{
    const QString t = text.trimmed();
    // Formats are tried in this order and the first match wins; the ISO ones come before the
    // day/month/year ones.
    static const char* formati[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss",
                                    "dd/MM/yyyy HH:mm", "dd/MM/yyyy"};
    for (const char* f : formati) {
        QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        // A date-only format gives no valid QDateTime, so the text is retried as a QDate and
        // placed at midnight.
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(t, QLatin1String(f));
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        if (dt.isValid()) {
            // cvstore::toGiorni turns the moment into the double that Dt columns hold.
            out = cvstore::toGiorni(dt);
            return true;
        }
    }
    return false;
}

// Assigns one cell to the order; returns the reason when the value is unusable.
QString assegna(TBeanSpedizione& o, const QString& colonna, const QString& valore, const QHash<QString, int>& servizi)
{
    auto& s = o.cvDbBeanSpedizione;
    if (colonna == QLatin1String("servizi")) {
        // Codes are separated by whitespace or commas and may carry '=parameter': 'abc=100,xyz'
        // looks up ABC with parameter 100 and XYZ with none. Only the code is uppercased.
        const QStringList codici = valore.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
        for (const QString& voce : codici) {
            const qsizetype uguale = voce.indexOf(QLatin1Char('='));
            const QString codice = (uguale < 0 ? voce : voce.left(uguale)).toUpper();
            const auto it = servizi.find(codice);
            // One unknown code rejects the cell; leggi then throws away the whole result,
            // including any services already appended.
            if (it == servizi.end())
                return QStringLiteral("servizio sconosciuto '%1'").arg(codice);
            auto servizio = std::make_unique<TCvDbBeanspedizione_servizio_supplemento>();
            servizio->setCvDbid_servizio_supplemento(it.value());
            if (uguale >= 0)
                servizio->setCvDbparametro(voce.mid(uguale + 1));
            o.listServiziSupplementi.push_back(std::move(servizio));
        }
        return {};
    }
    // Finds the column by its stored name; each descriptor points at the field's value and at its
    // assigned flag.
    for (auto& ref : cvstore::columnsOf(s)) {
        if (colonna != QLatin1String(ref.info->name))
            continue;
        switch (ref.info->kind) {
        // Text is stored trimmed, with no conversion.
        case CvColKind::Str:
            *static_cast<QString*>(ref.value) = valore.trimmed();
            break;
        case CvColKind::Int: {
            // An empty cell gives 0; '2,0' is accepted as 2, while '2.5', '1e10' or 'x' are
            // refused.
            double n = 0;
            // Range first: converting an out-of-range double to int32_t is undefined.
            if (!leggiNumero(valore, n) || !(n >= INT32_MIN && n <= INT32_MAX) || n != std::floor(n))
                return QStringLiteral("valore non intero '%1' nella colonna %2").arg(valore, colonna);
            *static_cast<int32_t*>(ref.value) = int32_t(n);
            break;
        }
        case CvColKind::Dbl: {
            double n = 0;
            if (!leggiNumero(valore, n))
                return QStringLiteral("valore non numerico '%1' nella colonna %2").arg(valore, colonna);
            *static_cast<double*>(ref.value) = n;
            break;
        }
        case CvColKind::Dt: {
            // An empty cell stores 0 instead of failing.
            double d = 0;
            if (!valore.trimmed().isEmpty() && !leggiData(valore, d))
                return QStringLiteral("data non valida '%1' nella colonna %2").arg(valore, colonna);
            *static_cast<double*>(ref.value) = d;
            break;
        }
        }
        *ref.assigned = true;
        return {};
    }
    // Any name other than servizi that is not an order column is refused here; this also covers
    // the names in colonneDate, which leggi does not check against colonneStandard.
    return QStringLiteral("colonna sconosciuta '%1'").arg(colonna);
}

} // namespace

const QStringList& TOrdiniCsv::colonneStandard()
{
    // The only names a header row may use; leggi refuses any other name found in the header.
    static const QStringList colonne = {
        QStringLiteral("rif_ordine_cliente"), QStringLiteral("rif_cliente"), QStringLiteral("data_ordine"),
        QStringLiteral("mitt_nome"), QStringLiteral("mitt_indirizzo1"), QStringLiteral("mitt_indirizzo2"),
        QStringLiteral("mitt_cap"), QStringLiteral("mitt_citta"), QStringLiteral("mitt_provincia"),
        QStringLiteral("mitt_nazione"), QStringLiteral("mitt_persona_riferimento"), QStringLiteral("mitt_email"),
        QStringLiteral("mitt_telefono"), QStringLiteral("mitt_note"), QStringLiteral("dest_nome"),
        QStringLiteral("dest_indirizzo1"), QStringLiteral("dest_indirizzo2"), QStringLiteral("dest_cap"),
        QStringLiteral("dest_citta"), QStringLiteral("dest_provincia"), QStringLiteral("dest_nazione"),
        QStringLiteral("dest_persona_riferimento"), QStringLiteral("dest_email"), QStringLiteral("dest_telefono"),
        QStringLiteral("dest_note"), QStringLiteral("n_colli"), QStringLiteral("peso"), QStringLiteral("volume"),
        QStringLiteral("contrassegno"), QStringLiteral("importo_contrassegno"), QStringLiteral("servizi"),
        QStringLiteral("importo_assicurazione"),
    };
    return colonne;
}

// Splits on ';' while honouring double quotes. A quote opens a quoted field only when just blanks
// precede it, and those blanks are dropped; '""' inside quotes gives one quote, and text after the
// closing quote is kept. E.g. 'a; "b;c" ;"x""y"' gives 'a', 'b;c ' and 'x"y'.
QStringList TOrdiniCsv::dividiRiga(const QString& riga, bool& ok)
{
    QStringList campi;
    QString campo;
    bool traVirgolette = false;
    ok = true;
    for (qsizetype i = 0; i < riga.size(); ++i) {
        const QChar c = riga.at(i);
        if (traVirgolette) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < riga.size() && riga.at(i + 1) == QLatin1Char('"')) {
                    campo += c;
                    ++i;
                } else {
                    traVirgolette = false;
                }
            } else {
                campo += c;
            }
        } else if (c == QLatin1Char('"') && campo.trimmed().isEmpty()) {
            campo.clear();
            traVirgolette = true;
        } else if (c == QLatin1Char(';')) {
            campi.append(campo);
            campo.clear();
        } else {
            campo += c;
        }
    }
    // A quote still open at the end of the line sets ok to false; the partial field is appended
    // anyway.
    if (traVirgolette)
        ok = false;
    campi.append(campo);
    return campi;
}

TOrdiniCsv::Esito TOrdiniCsv::leggi(const QByteArray& bytes, const QStringList& colonneDate,
                                    const QHash<QString, int>& servizi)
{
    Esito esito;
    // The whole buffer is decoded at once; any invalid UTF-8 sequence refuses the file before
    // anything else is read.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString testo = decoder(bytes);
    if (decoder.hasError()) {
        esito.errore = QStringLiteral("Il file non è un testo UTF-8");
        return esito;
    }
    // A leading byte order mark would otherwise be glued to the first header name.
    if (testo.startsWith(QChar(0xFEFF)))
        testo.remove(0, 1);
    // Accepts CRLF, LF or a lone CR. Because lines are split first, a quoted field cannot span two
    // lines.
    const QStringList righe = testo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));

    QStringList colonne = colonneDate;
    int prima = 0;
    // Without columns from the caller, the first line is the header: names are trimmed and
    // lowercased, so ' Dest_Nome ' becomes dest_nome.
    if (colonne.isEmpty()) {
        bool ok = true;
        if (righe.isEmpty() || righe.front().trimmed().isEmpty()) {
            esito.errore = QStringLiteral("Riga 1: manca la riga di intestazione");
            return esito;
        }
        for (const QString& nome : dividiRiga(righe.front(), ok))
            colonne.append(nome.trimmed().toLower());
        for (const QString& nome : colonne) {
            if (!colonneStandard().contains(nome)) {
                esito.errore = QStringLiteral("Riga 1: colonna sconosciuta '%1'").arg(nome);
                return esito;
            }
        }
        prima = 1;
    }
    // The four recipient columns must be present whichever way the columns were given; whether
    // their cells are empty is checked for each row below.
    for (const char* obbligatoria : {"dest_nome", "dest_indirizzo1", "dest_cap", "dest_citta"}) {
        if (!colonne.contains(QLatin1String(obbligatoria))) {
            esito.errore = QStringLiteral("Riga 1: manca la colonna obbligatoria '%1'").arg(QLatin1String(obbligatoria));
            return esito;
        }
    }

    for (int r = prima; r < righe.size(); ++r) {
        const QString& riga = righe.at(r);
        if (riga.trimmed().isEmpty())
            continue;
        // Line numbers start at 1 and count the header and blank lines, so they match the lines of
        // the file.
        const int numero = r + 1;
        // Checked before a line is parsed, so the error names the first non-blank line after
        // 10,000 accepted orders.
        if (esito.ordini.size() >= kMaxOrdini) {
            esito.errore = QStringLiteral("Riga %1: il file supera i %2 ordini").arg(numero).arg(kMaxOrdini);
            esito.ordini.clear();
            return esito;
        }
        bool ok = true;
        const QStringList campi = dividiRiga(riga, ok);
        if (!ok) {
            esito.errore = QStringLiteral("Riga %1: virgolette non chiuse").arg(numero);
            esito.ordini.clear();
            return esito;
        }
        // Every line needs exactly one field per column; e.g. a line of 31 fields against 32
        // columns is refused.
        if (campi.size() != colonne.size()) {
            esito.errore = QStringLiteral("Riga %1: %2 campi invece di %3").arg(numero).arg(campi.size()).arg(colonne.size());
            esito.ordini.clear();
            return esito;
        }
        auto ordine = std::make_unique<TBeanSpedizione>();
        for (int c = 0; c < colonne.size(); ++c) {
            const QString motivo = assegna(*ordine, colonne.at(c), campi.at(c), servizi);
            if (!motivo.isEmpty()) {
                esito.errore = QStringLiteral("Riga %1: %2").arg(numero).arg(motivo);
                esito.ordini.clear();
                return esito;
            }
        }
        const auto& s = ordine->cvDbBeanSpedizione;
        // The cells were trimmed in assegna, so a cell holding only spaces counts as empty.
        for (const QString* obbligatorio : {&s.cvDbdest_nome, &s.cvDbdest_indirizzo1, &s.cvDbdest_cap, &s.cvDbdest_citta}) {
            if (obbligatorio->isEmpty()) {
                esito.errore = QStringLiteral("Riga %1: destinatario incompleto (nome, indirizzo, CAP e città sono obbligatori)")
                                   .arg(numero);
                esito.ordini.clear();
                return esito;
            }
        }
        esito.ordini.push_back(std::move(ordine));
    }
    // A file with only a header or only blank lines is refused as well.
    if (esito.ordini.empty())
        esito.errore = QStringLiteral("Il file non contiene ordini");
    return esito;
}

/*
 * Draws the courier handover note on one A4 page through TMxPdf and chooses the file name it is
 * saved under. Pagina wraps the PDF with a regular and a bold font, cutting text to a width and
 * wrapping comma-separated lists. disegna draws from top to bottom: the header and counts, then
 * the anomaly lists set just above the signature block, then the shipment list sized by impagina,
 * then the signature rows. impagina tries sizes from 9 down to 6 points, first listing every
 * parcel and then only the anomalous ones, and last counts the shipments that do not fit.
 * generaNotaConsegna sets up the page before calling disegna and turns any std::exception into a
 * failed TMxEsito.
 */
#include "documents/notaconsegna.h"

#include "documents/mxpdf.h"
#include "foundation/cvllogger.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr int kHelvetica = 4;
constexpr int kHelveticaGrassetto = 5;
// Millimetres per typographic point, from 25.4 mm per inch over 72 points per inch, so 10 points
// is about 3.53 mm.
constexpr double kMmPerPunto = 25.4 / 72.0;
constexpr double kSinistra = 15;
constexpr double kLarghezza = 180;
// Top of the shipment list and the y of the signature rule, in millimetres from the page top; the
// list may only use what lies between them, less the anomaly lists.
constexpr double kAltoLista = 56;
constexpr double kAltoFirme = 244;
const QString kPuntini = QStringLiteral("…");

double altezzaRiga(double punti)
{
    // Line pitch in millimetres with 1.3 leading: 9 points gives 9 × 0.3528 × 1.3 ≈ 4.13 mm.
    return punti * kMmPerPunto * 1.3;
}

// Draws on the note's page: millimetres from the top-left corner, text sizes in points.
class Pagina {
public:
    explicit Pagina(TMxPdf& pdf) : m_pdf(pdf)
    {
        // Both fonts are registered once per page, and font() then selects one by index, 0 regular
        // and 1 bold. A zero handle from either call is treated as failure and thrown with the
        // library's last error.
        m_fonts[0] = pdf.AddStandardFont(kHelvetica);
        m_fonts[1] = pdf.AddStandardFont(kHelveticaGrassetto);
        if (!m_fonts[0] || !m_fonts[1])
            throw std::runtime_error(pdf.UltimoErrore().toStdString());
    }

    void font(double punti, bool grassetto = false)
    {
        m_pdf.SelectFont(m_fonts[grassetto ? 1 : 0]);
        m_pdf.SetTextSize(punti);
        // Kept so scrivi can size each text box to the font last selected.
        m_punti = punti;
    }
    void colore(double r, double g, double b) { m_pdf.SetTextColor(r, g, b); }
    double larghezza(const QString& testo) const { return m_pdf.GetTextWidth(testo); }

    // The text cut with "…" to the width.
    QString adatta(const QString& testo, double larghezza) const
    {
        // Widths depend on the font last chosen through font(), so callers select it before
        // measuring.
        if (m_pdf.GetTextWidth(testo) <= larghezza)
            return testo;
        QString t = testo;
        // Chops one character at a time until text plus ellipsis fits; if nothing fits, only the
        // ellipsis is left. Spaces at the cut are trimmed before the ellipsis is added.
        while (!t.isEmpty() && m_pdf.GetTextWidth(t + kPuntini) > larghezza)
            t.chop(1);
        return t.trimmed() + kPuntini;
    }

    void scrivi(double x, double y, double larghezza, const QString& testo)
    {
        // Text always goes through adatta, so it never runs past the box width.
        m_pdf.DrawTextBox(x, y, larghezza, altezzaRiga(m_punti), adatta(testo, larghezza), 0);
    }

    // The items joined with ", " after the title, over at most `righe` lines
    // of the width; what does not fit ends in "… e altri N".
    QStringList righeElenco(const QString& titolo, const QStringList& voci, double larghezza, int righe) const
    {
        QStringList out;
        QString riga = titolo;
        for (qsizetype i = 0; i < voci.size(); ++i) {
            // Every item but the last carries its comma, so a line always breaks after a comma.
            const QString voce = voci[i] + (i + 1 < voci.size() ? QStringLiteral(",") : QString());
            const QString prova = riga.isEmpty() ? voce : riga + QLatin1Char(' ') + voce;
            // The item fits on the current line: extend it and move on.
            if (larghezza >= m_pdf.GetTextWidth(prova)) {
                riga = prova;
                continue;
            }
            // With righe 3 this branch runs on the first overflow once two lines are already in
            // out, so the line being built is the last one allowed.
            if (out.size() + 1 >= righe) {
                // The last line: as many as fit with the count of the others.
                qsizetype j = i;
                auto coda = [&](qsizetype k) { return QStringLiteral(" … e altri %1").arg(voci.size() - k); };
                // Each pass cuts the line at its last space and adds one to the count: with 10
                // items and i at 6, if "… e altri 4" does not fit, the tail becomes "… e altri 5".
                // The loop stops when j reaches 0.
                while (j > 0 && m_pdf.GetTextWidth(riga + coda(j)) > larghezza) {
                    riga = riga.left(riga.lastIndexOf(QLatin1Char(' ')));
                    --j;
                }
                out << riga + coda(j);
                return out;
            }
            out << riga;
            riga = voce;
        }
        // Everything fitted in the allowed lines; with no items the result is just the title.
        out << riga;
        return out;
    }

    void linea(double x0, double y0, double x1, double y1) { m_pdf.DrawLine(x0, y0, x1, y1); }

private:
    TMxPdf& m_pdf;
    int m_fonts[2] = {0, 0};
    double m_punti = 10;
};

QString testoCollo(const NotaConsegna::Collo& c)
{
    // Cell text is the code followed by its scan state, for example "letto 3 volte" for three
    // scans.
    if (c.letture == 0)
        return c.codice + QStringLiteral("  MANCANTE");
    if (c.letture == 1)
        return c.codice + QStringLiteral("  letto");
    return c.codice + QStringLiteral("  letto %1 volte").arg(c.letture);
}

int mancantiDi(const NotaConsegna::Spedizione& s)
{
    return int(
        std::count_if(s.colli.begin(), s.colli.end(), [](const NotaConsegna::Collo& c) { return c.letture == 0; }));
}

// The shipment's part of its line, in bold: name, waybill, count.
QString intestazione(const NotaConsegna::Spedizione& s)
{
    QString t = s.nome;
    if (!s.lettera.isEmpty())
        t += QStringLiteral(" - LdV ") + s.lettera;
    const int colli = int(s.colli.size());
    // The count is scanned over total: 5 parcels with 2 unscanned gives "3 di 5 colli".
    return t + QStringLiteral(" - %1 di %2 colli").arg(colli - mancantiDi(s)).arg(colli);
}

// How the parcel list is drawn: its text size, columns, which parcels, how many shipments.
struct Impaginazione {
    double punti = 9;
    int colonne = 1;
    bool soloMancanti = false;
    size_t spedizioni = 0; // drawn; the others are counted on a last line
};

// With too many parcels for the page only those missing or scanned again are listed.
bool daElencare(const NotaConsegna::Collo& c, bool soloMancanti)
{
    // When soloMancanti is false every parcel is listed; when it is true, only those with 0 scans
    // or 2 or more.
    return !soloMancanti || c.letture != 1;
}

int righeSpedizione(const NotaConsegna::Spedizione& s, const Impaginazione& imp)
{
    const int colli = int(std::count_if(s.colli.begin(), s.colli.end(),
                                        [&](const NotaConsegna::Collo& c) { return daElencare(c, imp.soloMancanti); }));
    // One header line plus the parcel rows rounded up: 7 listed parcels in 3 columns take 1 + 3 =
    // 4 lines. A shipment with no listed parcel still takes its header line.
    return 1 + (colli + imp.colonne - 1) / imp.colonne;
}

Impaginazione impagina(Pagina& pagina, const std::vector<const NotaConsegna::Spedizione*>& spedizioni, double altezza)
{
    // The widest parcel cell at a size decides the columns.
    auto colonne = [&](double punti) {
        pagina.font(punti);
        // Starting at 1 keeps the divisor above zero even when there are no parcels.
        double cella = 1;
        for (const auto* s : spedizioni)
            for (const auto& c : s->colli)
                cella = std::max(cella, pagina.larghezza(testoCollo(c)));
        // Each column is the widest cell plus a 4 mm gap, with at least one column: a 40 mm cell
        // gives int(180 / 44) = 4 columns.
        return std::max(1, int(kLarghezza / (cella + 4)));
    };
    Impaginazione imp;
    imp.spedizioni = spedizioni.size();
    // All parcels are tried at 9, 8, 7 and 6 points before the missing-only mode is tried at the
    // same sizes, so complete lists are preferred over larger text. The first layout whose lines
    // fit the height is returned.
    for (const bool soloMancanti : {false, true}) {
        for (const double punti : {9.0, 8.0, 7.0, 6.0}) {
            imp.punti = punti;
            imp.colonne = colonne(punti);
            imp.soloMancanti = soloMancanti;
            int righe = 0;
            for (const auto* s : spedizioni)
                righe += righeSpedizione(*s, imp);
            // Listing the missing parcels only takes a line that says so.
            if ((righe + (soloMancanti ? 1 : 0)) * altezzaRiga(punti) <= altezza)
                return imp;
        }
    }
    // The smallest size, missing parcels only, and as many shipments as fit
    // with the line that counts the others.
    const int disponibili = int(altezza / altezzaRiga(imp.punti)) - 1;
    // Both loops end with imp at 6 points in missing-only mode, and disponibili keeps one line for
    // the closing note: 150 mm at about 2.75 mm per line gives 54 − 1 = 53 lines. Shipments are
    // taken in order until the next one would overflow, so a tall shipment ends the list even if
    // later ones would fit.
    int righe = 0;
    imp.spedizioni = 0;
    for (const auto* s : spedizioni) {
        const int sue = righeSpedizione(*s, imp);
        if (righe + sue > disponibili)
            break;
        righe += sue;
        ++imp.spedizioni;
    }
    return imp;
}

void disegna(TMxPdf& pdf, const NotaConsegna& nota)
{
    Pagina pagina(pdf);
    double y = 15;
    pagina.font(16, true);
    pagina.scrivi(kSinistra, y, kLarghezza, QStringLiteral("Consegna al corriere"));
    y += 9;
    pagina.font(10);
    pagina.scrivi(kSinistra, y, kLarghezza,
                  QStringLiteral("Data e ora: ") + nota.quando.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    y += 5;
    pagina.scrivi(kSinistra, y, kLarghezza, QStringLiteral("Cliente: ") + nota.cliente);
    y += 5;
    pagina.scrivi(kSinistra, y, kLarghezza, QStringLiteral("Mittente: ") + nota.mittente);
    y += 7;
    // The note counts as complete only when every parcel was read and there are no duplicate or
    // foreign codes; unrecognised codes do not change this. Otherwise the summary line is drawn in
    // red.
    const bool completa = nota.letti == nota.totale && nota.doppi.isEmpty() && nota.estranei.isEmpty();
    pagina.font(14, true);
    if (!completa)
        pagina.colore(0.75, 0, 0);
    // Zero or a negative difference adds no suffix.
    const int mancanti = nota.totale - nota.letti;
    pagina.scrivi(kSinistra, y, kLarghezza,
                  QStringLiteral("%1 di %2 colli").arg(nota.letti).arg(nota.totale)
                      + (mancanti == 1      ? QStringLiteral(" - 1 mancante")
                             : mancanti > 1 ? QStringLiteral(" - %1 mancanti").arg(mancanti)
                                            : QString()));
    // Back to black so the lines that follow are not red.
    pagina.colore(0, 0, 0);
    y += 8;
    pagina.font(9);
    pagina.scrivi(
        kSinistra, y, kLarghezza,
        QStringLiteral("Spedizioni: %1   Letti due volte: %2   Di altre spedizioni: %3   Non riconosciuti: %4")
            .arg(nota.spedizioni.size())
            .arg(nota.doppi.size())
            .arg(nota.estranei.size())
            .arg(nota.sconosciuti.size()));
    pagina.linea(kSinistra, kAltoLista - 2, kSinistra + kLarghezza, kAltoLista - 2);

    // The codes that do not belong, above the signatures: at most three lines each.
    pagina.font(8);
    // The anomaly lists are built and measured first, so that they can end 3 mm above the
    // signature rule and the shipment list gets only the space left above them.
    std::vector<QStringList> anomalie;
    const std::pair<const char*, const QStringList*> elenchi[] = {
        {"Letti due volte:", &nota.doppi},
        {"Di altre spedizioni:", &nota.estranei},
        {"Non riconosciuti:", &nota.sconosciuti},
    };
    double altezzaAnomalie = 0;
    for (const auto& [titolo, voci] : elenchi) {
        if (voci->isEmpty())
            continue;
        anomalie.push_back(pagina.righeElenco(QLatin1String(titolo), *voci, kLarghezza, 3));
        // Each list takes its lines plus a 1 mm gap: two lines at 8 points add 2 × 3.67 + 1 ≈ 8.3
        // mm.
        altezzaAnomalie += double(anomalie.back().size()) * altezzaRiga(8) + 1;
    }
    double ya = kAltoFirme - 3 - altezzaAnomalie;
    for (const QStringList& righe : anomalie) {
        pagina.colore(0.75, 0, 0);
        for (const QString& r : righe) {
            pagina.scrivi(kSinistra, ya, kLarghezza, r);
            ya += altezzaRiga(8);
        }
        ya += 1;
    }
    pagina.colore(0, 0, 0);

    // The shipments and their parcels; with too many, the missing ones first.
    std::vector<const NotaConsegna::Spedizione*> spedizioni;
    for (const auto& s : nota.spedizioni)
        spedizioni.push_back(&s);
    // With no anomalies this gives 244 − 5 − 56 = 183 mm.
    const double altezzaLista = kAltoFirme - 5 - altezzaAnomalie - kAltoLista;
    Impaginazione imp = impagina(pagina, spedizioni, altezzaLista);
    // In missing-only mode, shipments with an anomalous parcel are moved to the front, keeping
    // their relative order. The layout is then computed again, because which shipments fit depends
    // on their order.
    if (imp.soloMancanti) {
        auto conAnomalie = [](const NotaConsegna::Spedizione* s) {
            return std::any_of(s->colli.begin(), s->colli.end(),
                               [](const NotaConsegna::Collo& c) { return c.letture != 1; });
        };
        std::stable_sort(spedizioni.begin(), spedizioni.end(),
                         [&](const auto* a, const auto* b) { return conAnomalie(a) && !conAnomalie(b); });
        imp = impagina(pagina, spedizioni, altezzaLista);
    }
    const double h = altezzaRiga(imp.punti);
    const double cella = kLarghezza / imp.colonne;
    y = kAltoLista;
    for (size_t i = 0; i < imp.spedizioni; ++i) {
        const auto& s = *spedizioni[i];
        // The recipient follows in the regular font, cut with "…" when the line is full.
        pagina.font(imp.punti, true);
        // The bold header is cut to the full width. The recipient follows only when more than 10
        // mm remain after it.
        const QString titolo = pagina.adatta(intestazione(s), kLarghezza);
        pagina.scrivi(kSinistra, y, kLarghezza, titolo);
        const double dopo = pagina.larghezza(titolo + QStringLiteral(" "));
        pagina.font(imp.punti);
        if (!s.destinatario.isEmpty() && dopo < kLarghezza - 10)
            pagina.scrivi(kSinistra + dopo, y, kLarghezza - dopo, QStringLiteral("- ") + s.destinatario);
        y += h;
        pagina.font(imp.punti);
        int colonna = 0;
        for (const auto& c : s.colli) {
            if (!daElencare(c, imp.soloMancanti))
                continue;
            if (c.letture != 1)
                pagina.colore(0.75, 0, 0);
            // Cells start 3 mm in from the margin and are 3 mm narrower than their column, so
            // texts in neighbouring columns do not touch.
            pagina.scrivi(kSinistra + 3 + colonna * cella, y, cella - 3, testoCollo(c));
            pagina.colore(0, 0, 0);
            if (++colonna == imp.colonne) {
                colonna = 0;
                y += h;
            }
        }
        // A partly filled last row still takes its line, as the rounding up in righeSpedizione
        // assumes.
        if (colonna > 0)
            y += h;
    }
    // impagina reserved a line for this closing note in missing-only mode only.
    if (imp.soloMancanti) {
        pagina.font(imp.punti);
        QString nota2 = QStringLiteral("Elencati i soli colli mancanti o letti più volte");
        if (imp.spedizioni < spedizioni.size())
            nota2 += QStringLiteral(" … e altre %1 spedizioni non elencate").arg(spedizioni.size() - imp.spedizioni);
        pagina.scrivi(kSinistra, y, kLarghezza, nota2 + QLatin1Char('.'));
    }

    // The driver signs.
    pagina.linea(kSinistra, kAltoFirme, kSinistra + kLarghezza, kAltoFirme);
    pagina.font(10);
    // Three rows 11 mm apart, each with a 50 mm label and a rule to the right margin 5 mm below
    // the row's top.
    double yf = kAltoFirme + 6;
    for (const char* voce : {"Nome del corriere", "Data e ora del ritiro", "Firma del corriere"}) {
        pagina.scrivi(kSinistra, yf, 50, QLatin1String(voce) + QLatin1Char(':'));
        pagina.linea(kSinistra + 50, yf + 5, kSinistra + kLarghezza, yf + 5);
        yf += 11;
    }
}

} // namespace

TMxEsito generaNotaConsegna(const NotaConsegna& nota, const QString& fileName)
{
    Log(QStringLiteral("generaNotaConsegna - begin"));
    // Every failure here is thrown as std::runtime_error and caught below: no PDF library, a font
    // that cannot be registered, or a save that does not return 1. The caller therefore gets isOk
    // false with a message and no exception.
    TMxEsito esito;
    try {
        std::unique_ptr<TMxPdf> pdf = TMxPdf::CreateAndLoadDLL();
        if (!pdf)
            throw std::runtime_error("Libreria PDF non disponibile");
        pdf->SetPageSize(QStringLiteral("A4 Portrait"));
        pdf->SetOrigin(1);
        pdf->SetMeasurementUnits(1);
        pdf->SetLineWidth(0.2);
        disegna(*pdf, nota);
        if (pdf->SaveToFile(fileName) != 1)
            throw std::runtime_error(pdf->UltimoErrore().toStdString());
        esito.isOk = true;
        esito.ResInfo = fileName;
    } catch (const std::exception& e) {
        const QString descrizione = QString::fromUtf8(e.what());
        esito.isOk = false;
        esito.ResError = QStringLiteral("Errore durante la stampa della nota di consegna.\r\n") + descrizione;
        Log(QStringLiteral("Errore durante la stampa della nota di consegna: ") + descrizione);
    }
    Log(QStringLiteral("generaNotaConsegna - end"));
    return esito;
}

QString nomeFileNotaConsegna(const QString& cartella, const QDateTime& quando)
{
    const QString base =
        QDir(cartella).filePath(quando.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral("_consegna"));
    QString nome = base + QStringLiteral(".pdf");
    // Tries suffixes from _2 upward until no file has the name: if both "…_consegna.pdf" and
    // "…_2.pdf" exist, the result is "…_3.pdf".
    for (int n = 2; QFile::exists(nome); ++n)
        nome = base + QStringLiteral("_%1.pdf").arg(n);
    return nome;
}

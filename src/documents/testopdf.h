#pragma once

#include "documents/mxpdf.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

// The lines of the PDF text boxes. Text is drawn with the standard fonts in
// WinAnsi; a word holding a letter that WinAnsi cannot encode ("Łódź") is
// drawn whole with a TrueType font shipped with the templates (DejaVu Sans,
// "fonts/" beside them) and embedded in the document. Text that WinAnsi
// encodes is laid out and drawn exactly as before: one WinAnsi piece a line.
namespace TestoPdf {

// The TrueType file for the letters outside WinAnsi, bold or regular.
QString fileFontUnicode(bool grassetto);
// Whether standard font 0-11 is a bold one.
bool grassetto(int fontStandard);
// Whether every character of the text has a WinAnsi code.
bool codificabile(QStringView testo);
// Whether the TrueType font can be read (its widths are known).
bool fontUnicodeDisponibile(bool grassetto);

// How a text is measured and which words go to the TrueType font.
class Misura {
public:
    // unicode: whether the words outside WinAnsi are drawn with the TrueType
    // font; otherwise they print with "?" for each such letter, as WinAnsi does.
    Misura(const TMxPdf::MetricaFont& metrica, bool grassetto, bool unicode);

    struct Parola {
        QString testo;
        bool unicode = false;
        long milli = 0; // width in 1/1000 of the text size
    };
    // One word (no blank inside) and the font it is drawn with.
    Parola parola(QStringView testo) const;
    // The characters from..from+n of a word, in the word's own font.
    Parola parte(const Parola& parola, qsizetype da, qsizetype n) const;
    // How many characters (whole code points) of the word fit in `milli`.
    qsizetype quantiEntrano(const Parola& parola, double milli) const;
    // The width of a whole text: blanks and WinAnsi words with the standard
    // font, the other words with the TrueType one.
    long larghezza(QStringView testo) const;
    long spazio() const;
    long puntini() const;
    const TMxPdf::MetricaFont& metrica() const { return m_metrica; }

private:
    long larghezzaCarattere(QStringView carattere, bool unicode) const;
    const TMxPdf::MetricaFont& m_metrica;
    bool m_grassetto;
    bool m_unicode;
};

// A piece of a line in one font.
struct Pezzo {
    QString testo;
    bool unicode = false;
    long milli = 0;
    // WinAnsi bytes for a standard font, UTF-8 for the TrueType one.
    QByteArray byte() const;
};

struct Riga {
    std::vector<Pezzo> pezzi;
    long milli = 0;
    bool ultima = false; // last line of its paragraph: never justified
    bool vuota() const;
    // Blanks of the WinAnsi pieces: where justification widens the line.
    int spazi() const;
    void aggiungi(const QString& testo, bool unicode, long milli);
};

// The lines of a text box: a break (CR LF, CR, LF) starts a line; with aCapo
// each is cut at blanks to maxMilli, a word wider than a whole line starting
// on the line it comes to and going on, cut at the character, on the next.
std::vector<Riga> righe(const QString& testo, const Misura& misura, bool aCapo, double maxMilli);
// The line shortened to end with "…" within maxMilli: what a box shows when
// the rest of its text does not fit.
void chiudiConPuntini(Riga& riga, const Misura& misura, double maxMilli);

} // namespace TestoPdf

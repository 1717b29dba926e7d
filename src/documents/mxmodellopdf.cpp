/*
 * Fills in and draws the instructions of a template block. ListaValori looks up "name=value"
 * lines, and risolviValore uses it to build each instruction's valore, either from a named field
 * or from template text with bracketed placeholders that include the page number and page total.
 * Each disegna override then sends valore to the TMxPdf at the block origin (x0, y0) plus the
 * instruction's own offset. risolviValore has to run before disegna, because disegna draws
 * whatever valore holds at that moment.
 */
#include "documents/mxmodellopdf.h"

#include "documents/cartellatemplate.h"
#include "documents/mxmanagerpdf.h"
#include "documents/mxpdf.h"

namespace ListaValori {
namespace {

// Linear scan that returns the first line whose text before its first '=' matches nome, ignoring
// case; a line without '=' never matches, and -1 means no match. For example, ["Nome=Rossi",
// "nome=Bianchi"] searched for "NOME" gives 0.
qsizetype indice(const QStringList& lista, QStringView nome)
{
    for (qsizetype i = 0; i < lista.size(); ++i) {
        const QString& riga = lista[i];
        const qsizetype uguale = riga.indexOf(u'=');
        if (uguale >= 0 && QStringView(riga).left(uguale).compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

bool contiene(const QStringList& lista, QStringView nome)
{
    return indice(lista, nome) >= 0;
}

QString valore(const QStringList& lista, QStringView nome)
{
    const qsizetype i = indice(lista, nome);
    // A missing name gives a null string, which callers cannot tell apart from an empty value;
    // contiene makes that distinction.
    if (i < 0)
        return {};
    const QString& riga = lista[i];
    // Only the first '=' splits the line, so "a=b=c" gives "b=c" and "a=" gives an empty value.
    return riga.mid(riga.indexOf(u'=') + 1);
}

} // namespace ListaValori

TMxColore TMxColore::daTesto(const QString& colore)
{
    // Every '#' is removed, not only a leading one, and the components are then read from offsets
    // 0, 2 and 4. For example, "#FF8000" gives 1, 128/255 ≈ 0.502 and 0.
    QString c = colore;
    c.remove(u'#');
    auto componente = [&](int da) {
        const QString coppia = c.mid(da, 2);
        // A short string gives short pairs: "F" is read as hex 15, giving 15/255, and the missing
        // pairs give 0.
        if (coppia.isEmpty())
            return 0.0;
        for (const QChar ch : coppia) {
            const char16_t u = ch.unicode();
            // Any pair with a character outside 0-9, a-f or A-F, such as "G0" or " 1", gives 0 for
            // that component.
            if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
                return 0.0;
        }
        return coppia.toInt(nullptr, 16) / 255.0;
    };
    return {componente(0), componente(2), componente(4)};
}

bool orientamentoVerticale(const QString& orientamento)
{
    const QString o = orientamento.toLower();
    return o == u"vertical" || o == u"verticale" || o == u"v";
}

void TMxModelloIstruzioneBasePdf::risolviValore(const QStringList& listaValori, int paginaCorrente, int totalePagine)
{
    // A field name takes precedence: valoreTemplate is ignored, and a name missing from the list
    // gives an empty valore.
    if (!nomeCampo.isEmpty()) {
        valore = ListaValori::valore(listaValori, nomeCampo);
        return;
    }
    // With neither a field name nor template text, valore keeps whatever it already holds.
    if (valoreTemplate.isEmpty())
        return;
    // One pass over the template text: a value is written out and never read
    // again, so a value holding "[Name]" stays as it is.
    valore.clear();
    // The page names count only when written in capitals somewhere in the
    // text; then every spelling of them is the page number.
    const bool conPagina = valoreTemplate.contains(u"[NUMERO_PAGINA]");
    const bool conTotale = valoreTemplate.contains(u"[NUMERO_TOTALE_PAGINE]");
    qsizetype i = 0;
    while (i < valoreTemplate.size()) {
        const qsizetype aperta = valoreTemplate.indexOf(u'[', i);
        // When there is no '[' left, or no ']' after it, the remaining text is copied literally.
        const qsizetype chiusa = aperta < 0 ? -1 : valoreTemplate.indexOf(u']', aperta + 1);
        if (chiusa < 0) {
            valore.append(QStringView(valoreTemplate).mid(i));
            break;
        }
        // A "[" inside the name starts the placeholder afresh: "[a[b]" is "[a" and "[b]".
        const qsizetype interna = valoreTemplate.lastIndexOf(u'[', chiusa);
        valore.append(QStringView(valoreTemplate).mid(i, interna - i));
        const QString nome = valoreTemplate.mid(interna + 1, chiusa - interna - 1);
        // For example, in "Pag. [numero_pagina] di [NUMERO_TOTALE_PAGINE]" only the total is
        // written in capitals, so "[numero_pagina]" is looked up in the value list, while the
        // total becomes the page count.
        if (conPagina && nome.compare(u"NUMERO_PAGINA", Qt::CaseInsensitive) == 0)
            valore.append(QString::number(paginaCorrente));
        else if (conTotale && nome.compare(u"NUMERO_TOTALE_PAGINE", Qt::CaseInsensitive) == 0)
            valore.append(QString::number(totalePagine));
        else if (ListaValori::contiene(listaValori, nome))
            valore.append(ListaValori::valore(listaValori, nome));
        else
            valore.append(QStringView(valoreTemplate).mid(interna, chiusa - interna + 1));
        i = chiusa + 1;
    }
}

void TMxModelloIstruzioneTestoHtmlPdf::disegna(TMxPdf& qp, const TMxManagerPdf& manager, double x0, double y0)
{
    // The template's font code becomes a handle through the manager. The colour is set on every
    // call because the TMxPdf text colour is shared by all instructions, so an empty colour must
    // reset it to black.
    qp.SelectFont(manager.fontPerCodice(font));
    qp.SetTextSize(dimensione);
    if (colore.isEmpty()) {
        qp.SetTextColor(0, 0, 0);
    } else {
        const TMxColore c = TMxColore::daTesto(colore);
        qp.SetTextColor(c.r, c.g, c.b);
    }
    // The box is (x, y) to (x + dx, y + dy): width and height are dx and dy.
    if (orientamentoVerticale(orientamento))
        qp.DrawRotatedTextBox(x0 + x, y0 + y, dx, dy, 90, valore, 4);
    else
        qp.DrawTextBox(x0 + x, y0 + y, dx, dy, valore, 4);
}

// The end point is the start point moved by (dx, dy).
void TMxModelloIstruzioneLinePdf::disegna(TMxPdf& qp, const TMxManagerPdf&, double x0, double y0)
{
    qp.DrawLine(x0 + x, y0 + y, x0 + x + dx, y0 + y + dy);
}

void TMxModelloIstruzioneBoxPdf::disegna(TMxPdf& qp, const TMxManagerPdf&, double x0, double y0)
{
    // Without a colour, the box is drawn as an outline only.
    if (colore.isEmpty()) {
        qp.DrawBox(x0 + x, y0 + y, dx, dy, 0);
        return;
    }
    const TMxColore c = TMxColore::daTesto(colore);
    qp.SetFillColor(c.r, c.g, c.b);
    qp.DrawBox(x0 + x, y0 + y, dx, dy, 1);
    // The fill colour is put back to black so that later boxes and fills do not inherit it.
    qp.SetFillColor(0, 0, 0);
}

void TMxModelloIstruzioneImagePdf::disegna(TMxPdf& qp, const TMxManagerPdf&, double x0, double y0)
{
    // AddImageFromFile keeps loaded images by file name, so the same image in every body is read
    // only once. FitImage then centres the image (alignments 1, 1) with no rotation.
    qp.AddImageFromFile(CartellaTemplate::risolvi(valore), 0);
    qp.FitImage(x0 + x, y0 + y, dx, dy, 1, 1, 0);
}

void TMxModelloIstruzioneBarcode128Pdf::disegna(TMxPdf& qp, const TMxManagerPdf&, double x0, double y0)
{
    if (valore.isEmpty())
        return;
    if (orientamentoVerticale(orientamento))
        valore += QStringLiteral("/RA");
    qp.DrawBarcode(x0 + x, y0 + y, dx, dy, valore, 3, 0);
}

void TMxModelloIstruzioneDataMatrixPdf::disegna(TMxPdf& qp, const TMxManagerPdf&, double x0, double y0)
{
    // An empty value draws nothing.
    if (valore.isEmpty())
        return;
    qp.DrawDataMatrixSymbol(x0 + x, y0 + y, dimensionePixel, valore, 1, symbolSize, 0);
}

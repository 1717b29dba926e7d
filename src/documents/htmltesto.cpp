/*
 * Turns the small HTML subset into paragraphs of styled text pieces. analizza scans the string
 * once from left to right and hands tags, entities and plain characters to an Analizzatore. The
 * Analizzatore gathers text in a pending piece and closes it into the last paragraph whenever the
 * style changes, a paragraph starts or the input ends. A <font> pushes the style in effect, so its
 * </font> restores it. The alignment of a <p> stays in effect for the <br>s after it.
 */
#include "documents/htmltesto.h"

#include <QRegularExpression>

namespace HtmlTesto {
namespace {

struct Stile {
    double dimensione = 0;
    bool conColore = false;
    double r = 0, g = 0, b = 0;
};

// Walks every name=value pair of the tag and returns the value of the first one whose name
// matches, ignoring case, from whichever of the three quoting forms matched. For example, nome
// "color" in font size='9pt' color=#FF0000 gives "#FF0000". The result is empty when the attribute
// is absent.
QString attributo(QStringView tag, QStringView nome)
{
    // Attribute values may be quoted with " or ' or bare.
    static const QRegularExpression re(QStringLiteral(R"re((\w+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"));
    const QString testoTag = tag.toString();
    auto it = re.globalMatch(testoTag);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedView(1).compare(nome, Qt::CaseInsensitive) == 0) {
            for (int k = 2; k <= 4; ++k) {
                if (m.capturedStart(k) >= 0)
                    return m.captured(k);
            }
        }
    }
    return {};
}

Allineamento allineamentoDa(const QString& valore)
{
    const QString v = valore.trimmed().toLower();
    if (v == u"center" || v == u"centre")
        return Allineamento::Centro;
    if (v == u"right")
        return Allineamento::Destra;
    if (v == u"justified" || v == u"justify")
        return Allineamento::Giustificato;
    return Allineamento::Sinistra;
}

// Changes only what the tag sets, so a nested <font> inherits the rest. A size such as "12pt" or
// "12" is kept when it lies strictly between 0 and 1000. The colour must be exactly "#RRGGBB":
// "#FF8000" gives r 1, g 128/255 and b 0, while short or named colours are ignored.
void applicaFont(QStringView tag, Stile& stile)
{
    const QString size = attributo(tag, u"size");
    if (!size.isEmpty()) {
        QString numero = size.trimmed();
        if (numero.endsWith(u"pt", Qt::CaseInsensitive))
            numero.chop(2);
        bool ok = false;
        const double d = numero.toDouble(&ok);
        if (ok && d > 0 && d < 1000)
            stile.dimensione = d;
    }
    QString colore = attributo(tag, u"color");
    if (colore.startsWith(u'#') && colore.size() == 7) {
        bool okR = false, okG = false, okB = false;
        const int r = colore.mid(1, 2).toInt(&okR, 16);
        const int g = colore.mid(3, 2).toInt(&okG, 16);
        const int b = colore.mid(5, 2).toInt(&okB, 16);
        if (okR && okG && okB) {
            stile.conColore = true;
            stile.r = r / 255.0;
            stile.g = g / 255.0;
            stile.b = b / 255.0;
        }
    }
}

// Names match case-sensitively; numeric forms such as &#160; are not known, so their text is kept
// as typed.
QChar entita(QStringView nome, bool& riconosciuta)
{
    riconosciuta = true;
    if (nome == u"nbsp")
        return QChar(0xA0);
    if (nome == u"amp")
        return u'&';
    if (nome == u"lt")
        return u'<';
    if (nome == u"gt")
        return u'>';
    if (nome == u"quot")
        return u'"';
    if (nome == u"apos")
        return u'\'';
    riconosciuta = false;
    return {};
}

class Analizzatore {
public:
    std::vector<Paragrafo> paragrafi;

    void nuovoParagrafo(Allineamento a)
    {
        chiudiPezzo();
        paragrafi.push_back(Paragrafo{a, {}});
        m_spazioPendente = false;
    }

    // White space other than &nbsp; only marks a pending blank. That blank is written once before
    // the next visible character, unless the paragraph has no text yet. So "  a \n b  " gives "a
    // b", with leading and trailing blanks dropped.
    void carattere(QChar c)
    {
        if (paragrafi.empty())
            nuovoParagrafo(m_allineamento);
        if (c.isSpace() && c != QChar(0xA0)) {
            m_spazioPendente = true;
            return;
        }
        if (m_spazioPendente && !paragrafoVuoto())
            m_corrente.append(u' ');
        m_spazioPendente = false;
        m_corrente.append(c);
    }

    void cambiaStile(const Stile& s)
    {
        chiudiPezzo();
        m_stile = s;
    }

    // Empty text makes no piece, so back-to-back style changes leave no empty pieces.
    void chiudiPezzo()
    {
        if (m_corrente.isEmpty() || paragrafi.empty())
            return;
        paragrafi.back().pezzi.push_back(Pezzo{m_corrente, m_stile.dimensione, m_stile.conColore, m_stile.r, m_stile.g, m_stile.b});
        m_corrente.clear();
    }

    Allineamento m_allineamento = Allineamento::Sinistra;
    std::vector<Stile> pilaFont;
    Stile m_stile;

private:
    bool paragrafoVuoto() const { return m_corrente.isEmpty() && paragrafi.back().pezzi.empty(); }

    QString m_corrente;
    bool m_spazioPendente = false;
};

} // namespace

std::vector<Paragrafo> analizza(QStringView html)
{
    Analizzatore a;
    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        const QChar c = html[i];
        if (c == u'<') {
            const qsizetype fine = html.indexOf(u'>', i + 1);
            if (fine < 0) { // a lone '<' is text
                a.carattere(c);
                ++i;
                continue;
            }
            const QStringView tag = html.mid(i + 1, fine - i - 1).trimmed();
            i = fine + 1;
            const bool chiusura = tag.startsWith(u'/');
            QStringView nome = chiusura ? tag.mid(1) : tag;
            // The name ends at the first blank or slash, so "br/", "br /" and "br clear=all" all
            // give "br".
            const qsizetype spazio = nome.indexOf(QRegularExpression(QStringLiteral(R"([\s/])")));
            if (spazio >= 0)
                nome = nome.left(spazio);
            if (nome.compare(u"p", Qt::CaseInsensitive) == 0) {
                // A closing </p> starts no paragraph: text after it joins the last one, and only
                // later <br>s fall back to left alignment.
                if (chiusura) {
                    a.m_allineamento = Allineamento::Sinistra;
                } else {
                    a.m_allineamento = allineamentoDa(attributo(tag, u"align"));
                    a.nuovoParagrafo(a.m_allineamento);
                }
            } else if (nome.compare(u"br", Qt::CaseInsensitive) == 0) {
                a.nuovoParagrafo(a.m_allineamento);
            } else if (nome.compare(u"font", Qt::CaseInsensitive) == 0) {
                if (chiusura) {
                    // An unmatched </font> falls back to the default style, with no size and no
                    // colour.
                    Stile s = a.pilaFont.empty() ? Stile{} : a.pilaFont.back();
                    if (!a.pilaFont.empty())
                        a.pilaFont.pop_back();
                    a.cambiaStile(s);
                } else {
                    a.pilaFont.push_back(a.m_stile);
                    Stile s = a.m_stile;
                    applicaFont(tag, s);
                    a.cambiaStile(s);
                }
            }
            continue;
        }
        if (c == u'&') {
            const qsizetype fine = html.indexOf(u';', i + 1);
            // An entity name is at most seven characters before its ';'. Anything longer or
            // unknown is written out character by character, the '&' included.
            if (fine > i && fine - i <= 8) {
                bool ok = false;
                const QChar e = entita(html.mid(i + 1, fine - i - 1), ok);
                if (ok) {
                    a.carattere(e);
                    i = fine + 1;
                    continue;
                }
            }
        }
        a.carattere(c);
        ++i;
    }
    a.chiudiPezzo();
    return a.paragrafi;
}

} // namespace HtmlTesto

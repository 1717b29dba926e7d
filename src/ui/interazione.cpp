/*
 * Implements the desktop side of the interaction layer: message boxes, Yes/No and
 * Applica/Scarta/Annulla questions, the slot chooser, opening documents and choosing folders. Two
 * function-local statics hold the process-wide state. One is the installed interaction, which
 * interazione() uses in place of its built-in InterazioneWidgets. The other is the flag saying
 * that failed opens are already reported through the platform's notice. Each box built here goes
 * through preparaMessaggio, which shortens very long texts and adds break points. Each box also
 * runs under an arrow cursor pushed over any busy cursor from CursoreOccupato.
 */
#include "ui/interazione.h"

#include "platform/stampante.h"
#include "ui/foglioslotdialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Function-local statics are created on first use, so they never depend on the order in which
// files initialise their globals.
bool& aperturaSegnalata()
{
    static bool segnalata = false;
    return segnalata;
}

Interazione*& interazioneImpostata()
{
    static Interazione* impostata = nullptr;
    return impostata;
}

// Parents a box to the topmost modal dialog when one is open, so the box stays in front of it.
// Otherwise it uses the active window, which may be null.
QWidget* finestraAttiva()
{
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}

// Errors get the warning sign, everything else the information sign.
QMessageBox::Icon iconaMessaggio(const QString& text)
{
    // Matching is a case-sensitive substring search, which is why both "Errore" and "errore" are
    // listed. The first hit gives Warning.
    static const QStringList segniErrore = {QStringLiteral("Errore"), QStringLiteral("Impossibile"),
                                            QStringLiteral("non trovato"), QStringLiteral("non valid"),
                                            QStringLiteral("errore"), QStringLiteral("obbligatori"),
                                            QStringLiteral("eccessivo"), QStringLiteral("non coerenti"),
                                            QStringLiteral("non disponibile"), QStringLiteral("al massimo"),
                                            QStringLiteral("compreso tra"), QStringLiteral("inserire un numero")};
    for (const QString& segno : segniErrore)
        if (text.contains(segno))
            return QMessageBox::Warning;
    return QMessageBox::Information;
}

// Longer than this, a text shows its start in the box and its whole in the details.
constexpr int kMassimoInEvidenza = 1200;
// Where the cut of a long text is looked for, searching backwards from this position.
constexpr int kInizioInEvidenza = 700;
// A run of characters without a blank longer than this gets break opportunities.
constexpr int kParolaLunga = 30;

// A zero-width space after each separator of a long path or address ('/',
// '\\', '_', '-', '.', '?', '&', '='), and every kParolaLunga characters of a
// run that has none, so that the box wraps it instead of cutting it.
QString conInterruzioni(const QString& testo)
{
    // Runs of kParolaLunga characters or fewer are copied unchanged, even when they contain
    // separators. Example: a 65-character run without separators gets a zero-width space after its
    // 30th and 60th characters, and none after the last one.
    static const QString separatori = QStringLiteral("/\\_-.?&=");
    const QChar spazioZero(0x200B);
    QString out;
    out.reserve(testo.size() + testo.size() / 8);
    // Whitespace is copied one character at a time. Each non-blank run is measured first, so that
    // only long runs get breaks.
    for (qsizetype i = 0; i < testo.size();) {
        if (testo.at(i).isSpace()) {
            out += testo.at(i++);
            continue;
        }
        qsizetype fine = i;
        while (fine < testo.size() && !testo.at(fine).isSpace())
            ++fine;
        const QStringView parola = QStringView(testo).mid(i, fine - i);
        if (parola.size() <= kParolaLunga) {
            out += parola;
        } else {
            int dallUltima = 0;
            for (qsizetype k = 0; k < parola.size(); ++k) {
                const QChar c = parola.at(k);
                out += c;
                ++dallUltima;
                // Never between the halves of a surrogate pair.
                const bool ultimo = k + 1 == parola.size();
                // After a high surrogate dallUltima keeps counting, so a break that falls due
                // there is added after the low surrogate that follows it.
                if (!ultimo && !c.isHighSurrogate()
                    && (separatori.contains(c) || dallUltima >= kParolaLunga)) {
                    out += spazioZero;
                    dallUltima = 0;
                }
            }
        }
        i = fine;
    }
    return out;
}

} // namespace

void preparaMessaggio(QMessageBox& box, const QString& text)
{
    QString inEvidenza = text;
    if (text.size() > kMassimoInEvidenza) {
        // Cut at a blank near the limit, and say where the rest is.
        qsizetype taglio = text.lastIndexOf(QLatin1Char(' '), kInizioInEvidenza);
        if (taglio < kInizioInEvidenza / 2)
            taglio = kInizioInEvidenza;
        inEvidenza = text.left(taglio) + QStringLiteral("… (testo completo nei dettagli)");
        // The details hold the whole original text, without the zero-width spaces.
        box.setDetailedText(text);
    }
    // Plain text, so '<' and '&' in server or library messages show as written rather than as
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(conInterruzioni(inEvidenza));
}

void InterazioneWidgets::showMessage(const QString& text)
{
    QMessageBox box(iconaMessaggio(text), QStringLiteral("Corvane"), QString(), QMessageBox::Ok, finestraAttiva());
    preparaMessaggio(box, text);
    // The operator can select and copy a path or an error text.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The arrow cursor is pushed onto the override stack and popped after the box closes, so an
    // enclosing CursoreOccupato's wait cursor comes back afterwards.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    QApplication::restoreOverrideCursor();
}

bool InterazioneWidgets::chiediConferma(const QString& domanda)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Corvane"), QString(), QMessageBox::Yes | QMessageBox::No,
                    finestraAttiva());
    preparaMessaggio(box, domanda);
    box.setDefaultButton(QMessageBox::Yes);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sì"));
    box.button(QMessageBox::No)->setText(QStringLiteral("No"));
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int risposta = box.exec();
    QApplication::restoreOverrideCursor();
    // Any result other than Yes counts as No.
    return risposta == QMessageBox::Yes;
}

std::optional<int> InterazioneWidgets::scegliSlotOccupati(const QSizeF& foglio, const QList<QRectF>& posti,
                                                          int proposta)
{
    return FoglioSlotDialog::chiedi(finestraAttiva(), foglio, posti, proposta);
}

Interazione::SceltaModifiche InterazioneWidgets::chiediModifiche(const QString& domanda)
{
    // NoButton, so only the three buttons added below appear.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Corvane"), QString(), QMessageBox::NoButton, finestraAttiva());
    preparaMessaggio(box, domanda);
    QPushButton* applica = box.addButton(QStringLiteral("Applica"), QMessageBox::AcceptRole);
    QPushButton* scarta = box.addButton(QStringLiteral("Scarta"), QMessageBox::DestructiveRole);
    QPushButton* annulla = box.addButton(QStringLiteral("Annulla"), QMessageBox::RejectRole);
    box.setDefaultButton(applica);
    // Escape maps to Annulla, and any result that is neither Applica nor Scarta falls through to
    // Annulla below.
    box.setEscapeButton(annulla);
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    QApplication::restoreOverrideCursor();
    if (box.clickedButton() == applica)
        return SceltaModifiche::Applica;
    if (box.clickedButton() == scarta)
        return SceltaModifiche::Scarta;
    return SceltaModifiche::Annulla;
}

// When segnalaAperturaFallita(true) is active, the platform notice already shows the failure, so
// the flag check keeps it from being shown twice.
void InterazioneWidgets::apriDocumento(const QString& percorsoOUrl)
{
    // A failure reaches the operator through the notice set below, or here
    // when none is set.
    if (!platform::apriFile(percorsoOUrl) && !aperturaSegnalata())
        showMessage(messaggioAperturaFallita(percorsoOUrl));
}

QString InterazioneWidgets::scegliCartella(QWidget* parent, const QString& titolo, const QString& cartellaIniziale)
{
    return QFileDialog::getExistingDirectory(parent, titolo, cartellaIniziale);
}

QString messaggioAperturaFallita(const QString& percorsoOUrl)
{
    return QStringLiteral("Impossibile aprire ") + QDir::toNativeSeparators(percorsoOUrl);
}

// Keeps the flag and the platform notice in step. The notice looks up interazione() only when a
// failure happens, so it reaches whichever interaction is installed at that time, a test's
// included.
void segnalaAperturaFallita(bool attiva)
{
    aperturaSegnalata() = attiva;
    if (attiva)
        platform::setAvvisoAperturaFallita(
            [](const QString& percorso) { interazione().showMessage(messaggioAperturaFallita(percorso)); });
    else
        platform::setAvvisoAperturaFallita({});
}

// The default is built on the first call and kept for the life of the process. An interaction set
// from outside is only borrowed and must outlive its use.
Interazione& interazione()
{
    static InterazioneWidgets predefinita;
    Interazione* i = interazioneImpostata();
    return i ? *i : predefinita;
}

void setInterazione(Interazione* i)
{
    interazioneImpostata() = i;
}

// Looks up the interaction again at each call, so a later setInterazione takes effect here as
// well.
void NotifierGui::showMessage(const QString& text)
{
    interazione().showMessage(text);
}

NotifierGui& notifierGui()
{
    static NotifierGui notifier;
    return notifier;
}

// One override push in the constructor and one pop in the destructor. Nested objects stack their
// cursors, and each one removes only its own.
CursoreOccupato::CursoreOccupato()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

CursoreOccupato::~CursoreOccupato()
{
    QApplication::restoreOverrideCursor();
}

/*
 * Builds the pickup manifest as a PDF. Each valorizza… function turns the sender, a shipment or a
 * parcel into "name=value" lines for one section of the template. genera loads the template into a
 * TMxManagerPdf, writes the section header, the bodies through a callback and the section footer,
 * then the page header and footer of every page, and saves. A body that raises is recorded in the
 * result and skipped. Any other failure ends the manifest with isOk false and a logged message.
 */
#include "documents/manifest.h"

#include "documents/mxmanagerpdf.h"
#include "documents/mxpdf.h"
#include "foundation/cvllogger.h"
#include "foundation/cvlpath.h"
#include "foundation/formato.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <stdexcept>

namespace {

// For example, riga("Colli", "3") gives "Colli=3", the form of every line handed to the manager.
QString riga(const char* nome, const QString& valore)
{
    return QLatin1String(nome) + QLatin1Char('=') + valore;
}

// Only the low byte chooses the description, so code 0x0102 reads as 2.
QString tipoContrassegno(int codice)
{
    return descrizioneTipoContrassegno(codice & 0xFF);
}

// Logs the end in its destructor, so the end line appears even when the function leaves through an
// exception.
struct LogScope {
    explicit LogScope(const char* nome) : m_nome(QLatin1String(nome)) { Log(m_nome + QStringLiteral(" - begin")); }
    ~LogScope() { Log(m_nome + QStringLiteral(" - end")); }
    QString m_nome;
};

using Corpi = std::function<void(TMxManagerPdf&, TMxEsito&)>;

// ResInteger counts the bodies written and is raised by the callback. The callback may also set
// isOk false and ResError, and the manifest still goes on to the footer and the file.
TMxEsito genera(const char* modello, const QStringList& header, const Corpi& corpi, const QStringList& footer,
                const QString& fileName)
{
    TMxEsito esito;
    esito.isOk = true;
    try {
        // Without a library instance the manager raises "Libreria PDF non disponibile".
        std::unique_ptr<TMxPdf> pdf = TMxPdf::CreateAndLoadDLL();
        TMxManagerPdf manager(pdf.get(), 0, 0, 0, 0);
        manager.setModello(QLatin1String(modello));
        // Set after setModello, which sets plain "A4" itself, so this size is the one in effect.
        pdf->SetPageSize(QStringLiteral("A4 Portrait"));
        esito.ResInteger = 0;
        manager.writeHeaderSezione(header);
        corpi(manager, esito);
        manager.writeFooterSezione(footer);
        // Page number and title on every page, so that a page read alone still
        // says which list it belongs to.
        manager.completaValori({});
        // Written whole, then renamed over an older file of the same name.
        if (pdf->SaveToFile(fileName) != 1)
            throw std::runtime_error(pdf->UltimoErrore().toStdString());
        // Reached only when the save returned 1. Any other result was thrown with the library's
        // last error and joins every other failure in the catch below.
        esito.ResInfo = fileName;
    } catch (const std::exception& e) {
        const QString descrizione = QString::fromUtf8(e.what());
        esito.isOk = false;
        // This replaces any body error the callback left in ResError.
        esito.ResError = QStringLiteral("Errore durante la stampa del manifest.\r\n") + descrizione;
        Log(QStringLiteral("Errore durante la stampa del manifest: ") + descrizione);
    }
    return esito;
}

} // namespace

// The province is wrapped as "(MI)" when it has any non-blank character and left empty otherwise,
// so no bare "()" is printed.
QStringList valorizzaHeaderSezioneTemplateManifestPerSpedizione(const TCvDbBeananagrafica_mittente& m)
{
    LogScope scope("valorizzaHeaderSezioneTemplateManifestPerSpedizione");
    return {
        riga("nome_ritiro", m.cvDbnome),
        riga("indirizzo1_ritiro", m.cvDbindirizzo1),
        riga("indirizzo2_ritiro", m.cvDbindirizzo2),
        riga("cap_ritiro", m.cvDbcap),
        riga("citta_ritiro", m.cvDbcitta),
        riga("provincia_ritiro", m.cvDbprovincia.trimmed().isEmpty() ? QString() : QLatin1Char('(') + m.cvDbprovincia + QLatin1Char(')')),
        riga("nazione_ritiro", m.cvDbnazione),
        riga("persona_riferimento_ritiro", m.cvDbpersona_riferimento),
        riga("email_ritiro", m.cvDbemail),
        riga("telefono_ritiro", m.cvDbtelefono),
        riga("note_ritiro", m.cvDbnote),
    };
}

QStringList valorizzaHeaderSezioneTemplateManifestPerCollo(const TCvDbBeananagrafica_mittente& m)
{
    LogScope scope("valorizzaHeaderSezioneTemplateManifestPerCollo");
    return valorizzaHeaderSezioneTemplateManifestPerSpedizione(m);
}

QStringList valorizzaBodyTemplateManifestPerSpedizione(const TBeanSpedizione& order)
{
    LogScope scope("valorizzaBodyTemplateManifestPerSpedizione");
    const auto& s = order.cvDbBeanSpedizione;
    // Province and nation follow in their own parentheses only when non-empty: "TO" and "IT" end
    // the line with "Torino (TO) (IT)".
    QString destinatario = s.cvDbdest_nome + QStringLiteral(" - ") + s.cvDbdest_indirizzo1 + QLatin1Char(' ')
        + s.cvDbdest_indirizzo2 + QStringLiteral(" - ") + s.cvDbdest_cap + QLatin1Char(' ') + s.cvDbdest_citta;
    if (!s.cvDbdest_provincia.isEmpty())
        destinatario += QStringLiteral(" (") + s.cvDbdest_provincia + QLatin1Char(')');
    if (!s.cvDbdest_nazione.isEmpty())
        destinatario += QStringLiteral(" (") + s.cvDbdest_nazione + QLatin1Char(')');
    // Colli is the number of parcels in the list, while the footer totals add up the stored
    // cvDbn_colli of each shipment.
    return {
        riga("Destinatario", destinatario),
        riga("LdV", s.cvDbrif_corriere),
        riga("Rif", s.cvDbrif_cliente),
        riga("Colli", QString::number(s.listcollo.size())),
        riga("Peso", CvlFormato::decimali(s.cvDbpeso, 2) + QStringLiteral(" kg")),
        riga("Volume", CvlFormato::decimali(s.cvDbvolume, 3) + QStringLiteral(" mc")),
        riga("Cod", tipoContrassegno(s.cvDbcontrassegno)),
        riga("ImportoCod", CvlFormato::decimali(s.cvDbimporto_contrassegno, 2)),
        riga("ImportoAssicurazione", CvlFormato::decimali(s.cvDbimporto_assicurazione, 2)),
    };
}

QStringList valorizzaBodyTemplateManifestPerCollo(const TBeanSpedizione& order, const TCvDbBeancollo& collo,
                                                  int numeroCollo)
{
    LogScope scope("valorizzaBodyTemplateManifestPerCollo");
    const auto& s = order.cvDbBeanSpedizione;
    // Unlike the shipment body, province and nation here are separated only by blanks, with no
    // parentheses.
    QString indirizzo2 = s.cvDbdest_cap + QLatin1Char(' ') + s.cvDbdest_citta;
    if (!s.cvDbdest_provincia.isEmpty())
        indirizzo2 += QLatin1Char(' ') + s.cvDbdest_provincia;
    if (!s.cvDbdest_nazione.isEmpty())
        indirizzo2 += QLatin1Char(' ') + s.cvDbdest_nazione;
    // Weight and volume are those of the whole shipment, repeated on each of its parcels.
    return {
        riga("Tracking_number", collo.cvDbtracking_number),
        riga("Destinatario", s.cvDbdest_nome),
        riga("Riferimento", s.cvDbrif_cliente),
        riga("Indirizzo1", s.cvDbdest_indirizzo1 + QLatin1Char(' ') + s.cvDbdest_indirizzo2),
        riga("Indirizzo2", indirizzo2),
        riga("Numero_collo", QString::number(numeroCollo)),
        riga("Totale_colli", QString::number(s.listcollo.size())),
        riga("Peso", CvlFormato::decimali(s.cvDbpeso, 2) + QStringLiteral(" kg")),
        riga("Volume", CvlFormato::decimali(s.cvDbvolume, 3) + QStringLiteral(" mc")),
        riga("TipoContrassegno", tipoContrassegno(s.cvDbcontrassegno)),
        riga("ImportoContrassegno", CvlFormato::decimali(s.cvDbimporto_contrassegno, 2)),
        riga("ImportoAssicurazione", CvlFormato::decimali(s.cvDbimporto_assicurazione, 2)),
    };
}

QStringList valorizzaFooterSezioneTemplateManifestPerSpedizione(const std::vector<TBeanSpedizione*>& orders)
{
    LogScope scope("valorizzaFooterSezioneTemplateManifestPerSpedizione");
    // Every pointer is read, so none may be null. An empty list gives zero shipments and all
    // totals zero.
    long long colli = 0;
    double peso = 0, volume = 0, cod = 0, assicurata = 0;
    for (const TBeanSpedizione* o : orders) {
        const auto& s = o->cvDbBeanSpedizione;
        colli += s.cvDbn_colli;
        peso += s.cvDbpeso;
        volume += s.cvDbvolume;
        cod += s.cvDbimporto_contrassegno;
        assicurata += s.cvDbimporto_assicurazione;
    }
    return {
        riga("numeroSpedizioni", QString::number(orders.size())),
        riga("numeroTotaleColli", QString::number(colli)),
        riga("totalePeso", CvlFormato::decimali(peso, 2)),
        riga("totaleVolume", CvlFormato::decimali(volume, 3)),
        riga("sommaCod", CvlFormato::decimali(cod, 2)),
        riga("sommaAssicurata", CvlFormato::decimali(assicurata, 2)),
    };
}

QStringList valorizzaFooterSezioneTemplateManifestPerCollo(const std::vector<TBeanSpedizione*>& orders)
{
    LogScope scope("valorizzaFooterSezioneTemplateManifestPerCollo");
    return valorizzaFooterSezioneTemplateManifestPerSpedizione(orders);
}

TMxEsito generaManifestPerSpedizione(const std::vector<TBeanSpedizione*>& orders,
                                     const TCvDbBeananagrafica_mittente& sender, const QString& fileName)
{
    LogScope scope("generaManifestPerSpedizione");
    // The template path is relative and resolved by setModello. The header and footer lines are
    // computed before genera runs.
    return genera(
        "..\\documents\\templates\\manifest\\template_manifest_per_spedizione.txt",
        valorizzaHeaderSezioneTemplateManifestPerSpedizione(sender),
        [&](TMxManagerPdf& manager, TMxEsito& esito) {
            for (const TBeanSpedizione* o : orders) {
                // A failing shipment is reported and skipped, and the rest are still written.
                // ResError keeps the last failure, and ResInteger counts only the bodies written.
                try {
                    manager.writeBody(valorizzaBodyTemplateManifestPerSpedizione(*o));
                    ++esito.ResInteger;
                } catch (const std::exception& e) {
                    esito.isOk = false;
                    esito.ResError =
                        QStringLiteral("Errore nella generazione del manifest per spedizione: ") + QString::fromUtf8(e.what());
                }
            }
        },
        valorizzaFooterSezioneTemplateManifestPerSpedizione(orders), fileName);
}

TMxEsito generaManifestPerCollo(const std::vector<TBeanSpedizione*>& orders,
                                const TCvDbBeananagrafica_mittente& sender, const QString& fileName)
{
    LogScope scope("generaManifestPerCollo");
    return genera(
        "..\\documents\\templates\\manifest\\template_manifest_per_collo.txt",
        valorizzaHeaderSezioneTemplateManifestPerCollo(sender),
        [&](TMxManagerPdf& manager, TMxEsito& esito) {
            for (const TBeanSpedizione* o : orders) {
                // Parcels are numbered from 1 within each shipment, in list order, as in
                // "Numero_collo=2" with "Totale_colli=3".
                int numero = 0;
                for (const auto& collo : o->cvDbBeanSpedizione.listcollo) {
                    try {
                        manager.writeBody(valorizzaBodyTemplateManifestPerCollo(*o, *collo, ++numero));
                        ++esito.ResInteger;
                    } catch (const std::exception& e) {
                        esito.isOk = false;
                        esito.ResError =
                            QStringLiteral("Errore nella generazione del manifest per collo: ") + QString::fromUtf8(e.what());
                    }
                }
            }
        },
        valorizzaFooterSezioneTemplateManifestPerCollo(orders), fileName);
}

QString nomeFileManifest(const QString& cartella, const std::vector<TBeanSpedizione*>& orders)
{
    // An empty list gives an empty reference, so the name ends in "_manifest_". The waybill is
    // made safe for a file name first.
    const QString riferimento =
        CvlPath::NomeFileSicuro(orders.empty() ? QString() : orders.front()->cvDbBeanSpedizione.cvDbrif_corriere);
    // The time stamp comes from the local clock, to the second.
    const QString base = QDir(cartella).filePath(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))
                                                 + QStringLiteral("_manifest_") + riferimento);
    // A second manifest in the same second never replaces the first: it
    // gets "_2" (then "_3", …) before the extension.
    QString nome = base + QStringLiteral(".pdf");
    for (int n = 2; QFileInfo::exists(nome); ++n)
        nome = base + QStringLiteral("_%1.pdf").arg(n);
    return nome;
}

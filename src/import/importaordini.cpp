/*
 * Runs the order import. LeggiOrdiniDaFile sends a file as base64 lines to
 * TActionReadOrdiniClient, corrects the orders with CorreggiOrdini and appends them to a list;
 * LeggiOrdiniDaFileSenzaBloccare does the same on a worker thread while a local event loop runs.
 * TroncaCampiTroppoLunghi shortens fields and records each changed cell in two parallel lists and
 * in a set keyed by row and column header text. ImportaOrdiniModel shows listBeanSpedizione and
 * answers its highlight role from that set, so aggiorna must reset it after the orders or
 * highlights change.
 */
#include "import/importaordini.h"

#include "foundation/cvllogger.h"
#include "foundation/formato.h"
#include "foundation/zlibbase64.h"
#include "protocol/actionclients.h"
#include "session/manager.h"
#include "session/sessionlib.h"
#include "ordini/verificaspedizione.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QThread>

#include <thread>

namespace {

// Pairs a shipment field name with its grid header; campo is null for columns that do not show a
// plain text field, so GetNomeHeaderColonna never returns their header.
struct Intestazione {
    const char* campo;
    const char* testo;
};

// Grid columns in order; the shipment column each one shows, when it is a text column.
constexpr Intestazione kColonne[ImportaOrdiniModel::ColumnCount] = {
    {nullptr, "Codice cliente"},
    {"rif_ordine_cliente", "Rif. ordine"},
    {"rif_cliente", "Rif. spedizione"},
    {nullptr, "Data ordine"},
    {"mitt_nome", "Ragione sociale mittente"},
    {"mitt_indirizzo1", "Indirizzo mittente"},
    {"mitt_indirizzo2", "Indirizzo 2 mittente"},
    {"mitt_cap", "CAP mittente"},
    {"mitt_citta", "Città mittente"},
    {"mitt_provincia", "Provincia mittente"},
    {"mitt_nazione", "Nazione mittente"},
    {"mitt_persona_riferimento", "Persona riferimento ritiro"},
    {"mitt_email", "Email mittente"},
    {"mitt_telefono", "Telefono mittente"},
    {"mitt_note", "Note di ritiro"},
    {"dest_nome", "Ragione sociale destinatario"},
    {"dest_indirizzo1", "Indirizzo destinatario"},
    {"dest_indirizzo2", "Indirizzo 2 destinatario"},
    {"dest_cap", "CAP destinatario"},
    {"dest_citta", "Città destinatario"},
    {"dest_provincia", "Provincia destinatario"},
    {"dest_nazione", "Nazione destinatario"},
    {"dest_persona_riferimento", "Persona riferimento consegna"},
    {"dest_email", "Email destinatario"},
    {"dest_telefono", "Telefono destinatario"},
    {"dest_note", "Note di consegna"},
    {nullptr, "Numero di colli"},
    {nullptr, "Peso totale spedizione"},
    {nullptr, "Volume totale spedizione"},
    {nullptr, "Contrassegno"},
    {nullptr, "Importo contrassegno"},
    {nullptr, "Servizi accessori della spedizione"},
    {nullptr, "Importo assicurata"},
};

} // namespace

// True only when the parameter tracciato_personalizzato in group ordini is exactly "S"; any other
// value, empty included, means no question is asked.
bool TImportaOrdini::chiediTracciato(const TSessionLib& session)
{
    return session.GetParametroCliente(QStringLiteral("ordini"), QStringLiteral("tracciato_personalizzato")).cvDbvalore
        == QLatin1String("S");
}

QStringList TImportaOrdini::opzioniTracciato(const TSessionLib& session)
{
    return {QStringLiteral("Formato ") + session.getDescrizioneCliente(), QStringLiteral("Formato standard")};
}

TMxEsito TImportaOrdini::LeggiOrdiniDaFile(const QString& nomeFile, TTracciatoOrdini tracciato,
                                            CvBeanList<TBeanSpedizione>& list)
{
    Log(QStringLiteral("LeggiOrdiniDaFile()"));
    TMxEsito esito;
    QFile file(nomeFile);
    if (!file.open(QIODevice::ReadOnly)) {
        esito.ResError = QStringLiteral("Errore: impossibile leggere il file ") + nomeFile + QStringLiteral(": ")
            + file.errorString();
        return esito;
    }
    // The whole file is loaded into memory and encoded unparsed, before the session is even
    // checked.
    const QString base64 = QString::fromLatin1(base64EncodeLines(file.readAll()));
    file.close();
    const TSessionLib* s = SessionLib();
    if (!s) {
        esito.ResError = QStringLiteral("Sessione non inizializzata");
        return esito;
    }
    TActionReadOrdiniResponse response;
    // esitoChiamata combines the call's outcome with response.beanMeta; when that is not ok,
    // nothing reaches list.
    esito = esitoChiamata(TActionReadOrdiniClient().eseguiChiamata(s->getCodiceCliente(), nomeFile, base64, tracciato,
                                                                   response),
                          response.beanMeta);
    if (!esito.isOk)
        return esito;
    // The call can succeed while the server reports it could not read the file; that text becomes
    // the error and no orders are added.
    if (!response.descErroreLettura.isEmpty()) {
        esito.isOk = false;
        esito.ResError = response.descErroreLettura;
        return esito;
    }
    CorreggiOrdini(*response.listBeanSpedizione, *s);
    for (auto& o : *response.listBeanSpedizione)
        list.push_back(std::move(o));
    return esito;
}

TMxEsito TImportaOrdini::LeggiOrdiniDaFileSenzaBloccare(const QString& nomeFile, TTracciatoOrdini tracciato,
                                                        CvBeanList<TBeanSpedizione>& list)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application, or off its thread, there is no event loop to keep running, so the
    // read simply blocks the caller.
    if (!app || QThread::currentThread() != app->thread())
        return LeggiOrdiniDaFile(nomeFile, tracciato, list);
    // The worker fills a list of its own: `list` is shown by the grid, which
    // may repaint meanwhile.
    TMxEsito esito;
    CvBeanList<TBeanSpedizione> letti;
    QEventLoop attesa;
    std::thread lavoro([&] {
        try {
            esito = LeggiOrdiniDaFile(nomeFile, tracciato, letti);
        } catch (const std::exception& e) {
            esito = TMxEsito();
            esito.ResError = QStringLiteral("Errore: ") + QString::fromUtf8(e.what());
        }
        // The quit is queued to the loop's thread; if the worker ends before exec starts, the
        // posted event waits and stops the loop as soon as it runs.
        QMetaObject::invokeMethod(&attesa, [&attesa] { attesa.quit(); }, Qt::QueuedConnection);
    });
    attesa.exec();
    lavoro.join();
    // Orders move into list only here, on the calling thread, so the grid never sees a half-filled
    // list.
    for (auto& o : letti)
        list.push_back(std::move(o));
    return esito;
}

void TImportaOrdini::CorreggiOrdini(CvBeanList<TBeanSpedizione>& ordini, const TSessionLib& session)
{
    // Only one customer code gets the correction; for every other customer the orders are left
    // untouched.
    if (session.getCodiceCliente() != QLatin1String("VISTARO"))
        return;
    for (auto& o : ordini) {
        auto& s = o->cvDbBeanSpedizione;
        if (provinciaValida(session, s.cvDbdest_provincia))
            continue;
        // When the postcode gives no province, the invalid value stays as it is.
        const QString provincia = provinciaDaCap(session, s.cvDbdest_cap);
        if (!provincia.isEmpty())
            s.setCvDbdest_provincia(provincia);
    }
}

bool TImportaOrdini::TroncaCampiTroppoLunghi()
{
    // Highlights from an earlier pass are dropped first, so the grid shows only the cells changed
    // by this run.
    listNomeHeaderColonnaEvidenziata.clear();
    listNumeroRigaEvidenziata.clear();
    m_evidenziate.clear();
    bool troncato = false;
    // Each changed field marks its row and header in both parallel lists and in the set; a field
    // shortened by both passes appears twice in the lists but once in the set.
    auto registra = [&](int riga, const QStringList& campi) {
        for (const QString& campo : campi) {
            troncato = true;
            const QString header = GetNomeHeaderColonna(campo);
            listNumeroRigaEvidenziata.append(riga);
            listNomeHeaderColonnaEvidenziata.append(header);
            m_evidenziate.insert({riga, header});
        }
    };
    for (int i = 0; i < int(listBeanSpedizione.size()); ++i) {
        QStringList cambiati;
        troncaCampiDatabase(*listBeanSpedizione[size_t(i)], &cambiati);
        registra(i, cambiati);
        // The second shortening pass runs only when idCorriereSelezionato is 1, and its changes
        // are recorded after those of the database pass for the same row.
        if (idCorriereSelezionato == 1) {
            cambiati.clear();
            troncaCampiSda(*listBeanSpedizione[size_t(i)], &cambiati);
            registra(i, cambiati);
        }
    }
    return troncato;
}

QString TImportaOrdini::GetNomeHeaderColonna(const QString& nomeCampo)
{
    // Only columns with a field name can match; an unknown field gives an empty header, which no
    // grid column carries, so it highlights nothing.
    for (const Intestazione& c : kColonne)
        if (c.campo && nomeCampo == QLatin1String(c.campo))
            return QString::fromUtf8(c.testo);
    return {};
}

bool TImportaOrdini::IsCellGridEvidenziata(int cellRow, const QString& columnHeader) const
{
    return m_evidenziate.contains({cellRow, columnHeader});
}

QString TImportaOrdini::GetCodiceServizioSupplemento(int idServizioSupplemento)
{
    // Linear search through the manager's supplement list; empty when there is no manager or no
    // matching id.
    if (const TManager* manager = Manager())
        for (const auto& s : manager->listDbBeanServizio_supplemento)
            if (s->cvDbid_servizio_supplemento == idServizioSupplemento)
                return s->cvDbcod_servizio_supplemento;
    return {};
}

TMxEsito TImportaOrdini::ConfermaCaricamento()
{
    TMxEsito esito;
    const TSessionLib* s = SessionLib();
    // A missing session counts as an undefined customer: both give id 0 and stop here before any
    // order is changed.
    const int32_t idCliente = s ? s->getIdCliente() : 0;
    if (idCliente <= 0) {
        esito.ResError = QStringLiteral("Cliente non definito");
        return esito;
    }
    const int32_t account = s->getCliente()->cvDbid_account_corriere;
    // Every order is stamped with the customer and its courier account before sending; the stamps
    // remain even when the insert fails.
    for (auto& o : listBeanSpedizione) {
        o->cvDbBeanSpedizione.setCvDbid_cliente(idCliente);
        o->cvDbBeanSpedizione.setCvDbid_account_corriere(account);
    }
    TActionInsertSpedizioniResponse response;
    return esitoChiamata(TActionInsertSpedizioniClient().eseguiChiamata(listBeanSpedizione, response),
                         response.beanMeta);
}

QString TImportaOrdini::messaggioTroncamenti()
{
    return QStringLiteral("Affinché SDA gestisca correttamente le spedizioni sono stati effettuati dei troncamenti "
                          "(celle evidenziate in giallo)");
}

ImportaOrdiniModel::ImportaOrdiniModel(TImportaOrdini& importazione, QObject* parent)
    : QAbstractTableModel(parent), m_importazione(importazione)
{
    // The customer code is read once here; a later session change needs another aggiorna.
    aggiorna();
}

QString ImportaOrdiniModel::intestazione(int colonna)
{
    return colonna >= 0 && colonna < ColumnCount ? QString::fromUtf8(kColonne[colonna].testo) : QString();
}

QString ImportaOrdiniModel::testo(int riga, int colonna) const
{
    if (riga < 0 || riga >= int(m_importazione.listBeanSpedizione.size()))
        return {};
    const TBeanSpedizione& o = *m_importazione.listBeanSpedizione[size_t(riga)];
    const auto& s = o.cvDbBeanSpedizione;
    switch (Column(colonna)) {
    case ColCodiceCliente: return m_codiceCliente;
    case ColRifOrdine: return s.cvDbrif_ordine_cliente;
    case ColRifSpedizione: return s.cvDbrif_cliente;
    // Converted with CvlFormato::daGiorni and shown in the current locale's short date format.
    case ColDataOrdine: return QLocale().toString(CvlFormato::daGiorni(s.cvDbdata_ordine), QLocale::ShortFormat);
    case ColMittNome: return s.cvDbmitt_nome;
    case ColMittIndirizzo1: return s.cvDbmitt_indirizzo1;
    case ColMittIndirizzo2: return s.cvDbmitt_indirizzo2;
    case ColMittCap: return s.cvDbmitt_cap;
    case ColMittCitta: return s.cvDbmitt_citta;
    case ColMittProvincia: return s.cvDbmitt_provincia;
    case ColMittNazione: return s.cvDbmitt_nazione;
    case ColMittPersona: return s.cvDbmitt_persona_riferimento;
    case ColMittEmail: return s.cvDbmitt_email;
    case ColMittTelefono: return s.cvDbmitt_telefono;
    case ColMittNote: return s.cvDbmitt_note;
    case ColDestNome: return s.cvDbdest_nome;
    case ColDestIndirizzo1: return s.cvDbdest_indirizzo1;
    case ColDestIndirizzo2: return s.cvDbdest_indirizzo2;
    case ColDestCap: return s.cvDbdest_cap;
    case ColDestCitta: return s.cvDbdest_citta;
    case ColDestProvincia: return s.cvDbdest_provincia;
    case ColDestNazione: return s.cvDbdest_nazione;
    case ColDestPersona: return s.cvDbdest_persona_riferimento;
    case ColDestEmail: return s.cvDbdest_email;
    case ColDestTelefono: return s.cvDbdest_telefono;
    case ColDestNote: return s.cvDbdest_note;
    case ColNumeroColli: return QString::number(s.cvDbn_colli);
    case ColPeso: return CvlFormato::numero(s.cvDbpeso);
    case ColVolume: return CvlFormato::numero(s.cvDbvolume);
    case ColContrassegno: return descrizioneTipoContrassegno(s.cvDbcontrassegno);
    case ColImportoContrassegno: return CvlFormato::numero(s.cvDbimporto_contrassegno);
    case ColServizi: {
        // Each supplement's code is followed by a space, so two supplements give two codes and a
        // trailing space; an unknown id adds just the space.
        QString codici;
        for (const auto& servizio : o.listServiziSupplementi)
            codici += TImportaOrdini::GetCodiceServizioSupplemento(servizio->cvDbid_servizio_supplemento)
                + QLatin1Char(' ');
        return codici;
    }
    case ColImportoAssicurata: return CvlFormato::numero(s.cvDbimporto_assicurazione);
    case ColumnCount: break;
    }
    return {};
}

int ImportaOrdiniModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_importazione.listBeanSpedizione.size());
}

int ImportaOrdiniModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ImportaOrdiniModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return testo(index.row(), index.column());
    // Answers from TImportaOrdini's set, keyed by the row and this column's header text from
    // kColonne.
    if (role == EvidenziataRole)
        return m_importazione.IsCellGridEvidenziata(index.row(), intestazione(index.column()));
    return {};
}

QVariant ImportaOrdiniModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return intestazione(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ImportaOrdiniModel::aggiorna()
{
    // A full reset is needed because rows may be added, removed or shortened together, and the
    // customer code feeds every row's first column.
    beginResetModel();
    const TSessionLib* s = SessionLib();
    m_codiceCliente = s ? s->getCodiceCliente() : QString();
    endResetModel();
}

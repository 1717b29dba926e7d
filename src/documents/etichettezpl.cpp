/*
 * Fills ZPL label templates, checks that their DataMatrix fits, saves each label as a file and
 * sends labels to a printer. Each template line is cut once at its #name# placeholders into
 * literal pieces and value indexes. An order's values fill a vector indexed by Segnaposto, and
 * each parcel then overwrites only its own entries before the lines are filled. Files are written
 * under a temporary name and renamed, relative to a descriptor of the label folder opened once.
 * Batch generation reads each of the format's two templates at most once, saves every parcel, and
 * prints the saved labels as a single job.
 */
#include "documents/etichettezpl.h"

#include "documents/adattatestopdf.h"
#include "documents/codice2d.h"
#include "foundation/cvllogger.h"
#include "foundation/cvlpath.h"
#include "foundation/formato.h"
#include "platform/stampante.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QThread>

#include <stdexcept>
#include <utility>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A value fills one field of one line: line breaks and tabs become blanks, so
// the file keeps its CR LF structure, and printer commands are neutralised.
QString senzaComandiZpl(const QString& valore)
{
    // For example, "A^FDx" becomes "A FDx", so a value cannot open a new ZPL command.
    QString value = testoSuUnaRiga(valore);
    value.replace(QLatin1Char('^'), QLatin1Char(' '));
    value.replace(QLatin1Char('~'), QLatin1Char(' '));
    return value;
}

// The placeholders of a label in the order they are tried; the values of
// one label are kept at the same positions.
enum Segnaposto {
    // Enumerator n names entry n of nomiSegnaposti, so both lists must keep the same order.
    // NumeroSegnaposti sizes the values vector.
    DepDate, Servizio, SenderCmpy, SenderAddr, SenderCap, SenderCity, SenderProvince, SenderTel, InvConsigneeCmpy,
    InvConsigneeAddr1, InvConsigneeAddr2, InvConsigneeCity, InvConsigneeProvince, InvConsigneeNation,
    InvConsigneeCap, DestContatto, CodiceColloMittente, CodiceColloCorrispondente, NoteLinea1, NoteLinea2,
    NoteLinea3, NoteLinea4, NoteLinea5, TelServizio, CodiceServizio, InvConsigneeNote1, InvConsigneeNote2,
    NumTaxableUnit, Weight, Weigth, Barcode2dbig, BarcodeServizioConsegnaGiornoDefinito, ServizioConsegna,
    NumeroSegnaposti
};

const std::vector<QLatin1String>& nomiSegnaposti()
{
    // Built once on first use. Weight and Weigth are separate names that get the same value.
    static const std::vector<QLatin1String> nomi = {
        QLatin1String("#DepDate#"), QLatin1String("#servizio#"), QLatin1String("#SenderCmpy#"),
        QLatin1String("#SenderAddr#"), QLatin1String("#SenderCap#"), QLatin1String("#SenderCity#"),
        QLatin1String("#SenderProvince#"), QLatin1String("#SenderTel#"), QLatin1String("#InvConsigneeCmpy#"),
        QLatin1String("#InvConsigneeAddr1#"), QLatin1String("#InvConsigneeAddr2#"), QLatin1String("#InvConsigneeCity#"),
        QLatin1String("#InvConsigneeProvince#"), QLatin1String("#InvConsigneeNation#"),
        QLatin1String("#InvConsigneeCap#"), QLatin1String("#dest_contatto#"), QLatin1String("#codice_collo_mittente#"),
        QLatin1String("#codice_collo_corrispondente#"), QLatin1String("#note_linea_1#"), QLatin1String("#note_linea_2#"),
        QLatin1String("#note_linea_3#"), QLatin1String("#note_linea_4#"), QLatin1String("#note_linea_5#"),
        QLatin1String("#TelServizio#"), QLatin1String("#CodiceServizio#"), QLatin1String("#InvConsigneeNote1#"),
        QLatin1String("#InvConsigneeNote2#"), QLatin1String("#NumTaxableUnit#"), QLatin1String("#Weight#"),
        QLatin1String("#Weigth#"), QLatin1String("#barcode2dbig#"),
        QLatin1String("#BarcodeServizioConsegnaGiornoDefinito#"), QLatin1String("#ServizioConsegna#"),
    };
    return nomi;
}

// A template line cut once at its placeholders: literal text, or the index of
// the value that goes there.
struct Pezzo {
    QString testo;
    // -1 marks a literal piece, which emits testo. Any other value indexes the values vector.
    int valore = -1;
};
using RigaTagliata = std::vector<Pezzo>;

// One pass from left to right: at each "#" the first name that matches there
// wins; values are only ever appended afterwards, never searched.
RigaTagliata taglia(QStringView riga, const std::vector<QLatin1String>& nomi)
{
    // For example, "^FD#SenderCap#^FS" gives "^FD", value 4, "^FS". Because values are never
    // searched, a value containing "#SenderCap#" is printed as it is.
    RigaTagliata pezzi;
    QString letterale;
    qsizetype i = 0;
    while (i < riga.size()) {
        const qsizetype hash = riga.indexOf(QLatin1Char('#'), i);
        if (hash < 0) {
            letterale.append(riga.mid(i));
            break;
        }
        letterale.append(riga.mid(i, hash - i));
        i = hash;
        int trovato = -1;
        for (size_t n = 0; n < nomi.size(); ++n) {
            if (riga.mid(i).startsWith(nomi[n], Qt::CaseSensitive)) {
                trovato = int(n);
                break;
            }
        }
        if (trovato < 0) {
            // A "#" that starts no name stays literal and scanning resumes one character later. So
            // "##SenderCap#" yields "#" followed by the value.
            letterale.append(riga[i++]);
            continue;
        }
        // Literal text is flushed only when non-empty, so two placeholders side by side leave no
        // empty piece between them.
        if (!letterale.isEmpty())
            pezzi.push_back({std::exchange(letterale, QString()), -1});
        pezzi.push_back({QString(), trovato});
        i += nomi[trovato].size();
    }
    if (!letterale.isEmpty())
        pezzi.push_back({letterale, -1});
    return pezzi;
}

void riempi(const RigaTagliata& riga, const std::vector<QString>& valori, QString& out)
{
    for (const Pezzo& p : riga)
        out.append(p.valore < 0 ? p.testo : valori[size_t(p.valore)]);
}

std::vector<RigaTagliata> tagliaModello(const QStringList& righe)
{
    std::vector<RigaTagliata> modello;
    // One cut line per template line, in the same order.
    modello.reserve(size_t(righe.size()));
    for (const QString& riga : righe)
        modello.push_back(taglia(riga, nomiSegnaposti()));
    return modello;
}

// The values one order gives all its labels; the parcel's own come later.
std::vector<QString> valoriOrdine(const TBeanSpedizione& order, const TNoteEtichetta& note, const QString& servizio,
                                  const QString& codiceServizio, const QString& barcode)
{
    const auto& s = order.cvDbBeanSpedizione;
    // 290 is the width each line gets. The city shares its line with a postcode and province
    // shaped like "00000 (XY)", so that text's width is taken off.
    const double larghezzaCitta = 290 - larghezzaTesto(QStringLiteral("00000 (XY)"));
    const double larghezzaTel = 290 - larghezzaTesto(QStringLiteral("Tel: "));
    // An empty phone leaves TelServizio empty instead of fitting an empty string.
    const QString telefono = s.cvDbdest_telefono.trimmed();
    const CvNoteDestinatario noteDest =
        dividiNoteDestinatario(s.cvDbdest_note, 290 - larghezzaTesto(QStringLiteral("Note: ")), 290);
    // The parcel entries stay empty until valoriCollo fills them. InvConsigneeAddr2 is never set,
    // because both address lines are joined into Addr1.
    std::vector<QString> v(NumeroSegnaposti);
    v[DepDate] = CvlFormato::data(s.cvDbdata_ordine);
    v[Servizio] = servizio;
    v[SenderCmpy] = adattaTestoALarghezza(s.cvDbmitt_nome, 290);
    v[SenderAddr] = adattaTestoALarghezza(s.cvDbmitt_indirizzo1, 290);
    v[SenderCap] = s.cvDbmitt_cap;
    v[SenderCity] = adattaTestoALarghezza(s.cvDbmitt_citta, larghezzaCitta);
    v[SenderProvince] = s.cvDbmitt_provincia;
    v[SenderTel] = adattaTestoALarghezza(s.cvDbmitt_telefono, larghezzaTel);
    v[InvConsigneeCmpy] = adattaTestoALarghezza(s.cvDbdest_nome, 290);
    v[InvConsigneeAddr1] = adattaTestoALarghezza(s.cvDbdest_indirizzo1 + QLatin1Char(' ') + s.cvDbdest_indirizzo2, 290);
    v[InvConsigneeCity] = adattaTestoALarghezza(s.cvDbdest_citta, larghezzaCitta);
    v[InvConsigneeProvince] = s.cvDbdest_provincia;
    v[InvConsigneeNation] = s.cvDbdest_nazione;
    v[InvConsigneeCap] = s.cvDbdest_cap;
    v[DestContatto] = adattaTestoALarghezza(s.cvDbdest_telefono, 290);
    v[NoteLinea1] = note.linea1;
    v[NoteLinea2] = note.linea2;
    v[NoteLinea3] = note.linea3;
    v[NoteLinea4] = note.linea4;
    v[NoteLinea5] = note.linea5;
    v[TelServizio] = telefono.isEmpty() ? QString() : adattaTestoALarghezza(telefono, larghezzaTel);
    v[CodiceServizio] = codiceServizio.trimmed();
    v[InvConsigneeNote1] = noteDest.riga1;
    v[InvConsigneeNote2] = noteDest.riga2;
    v[BarcodeServizioConsegnaGiornoDefinito] = barcode;
    v[ServizioConsegna] = titoloServizioConsegna(order);
    // Every order value, the barcode and service title included, loses its line breaks and ZPL
    // command characters here.
    for (QString& valore : v)
        valore = senzaComandiZpl(valore);
    return v;
}

// Overwrites only the parcel's own entries, so one order's vector is reused for all its parcels
// without clearing. Parcel 2 of 3 gets NumTaxableUnit "2/3".
void valoriCollo(std::vector<QString>& v, const TBeanSpedizione& order, const TCvDbBeancollo& collo, int numeroCollo,
                 const QString& codiceServizio)
{
    const QString peso = senzaComandiZpl(CvlFormato::peso(collo.cvDbpeso));
    // A number needs no neutralising, unlike the tracking number.
    v[CodiceColloMittente] = QString::number(collo.cvDbid_collo);
    v[CodiceColloCorrispondente] = senzaComandiZpl(collo.cvDbtracking_number.trimmed());
    v[NumTaxableUnit] = QString::number(numeroCollo) + QLatin1Char('/') + QString::number(order.cvDbBeanSpedizione.cvDbn_colli);
    v[Weight] = peso;
    v[Weigth] = peso;
    v[Barcode2dbig] = senzaComandiZpl(barcode2dbig(order, collo, codiceServizio));
}

// The label's text: every line filled, CR LF after each.
QString testoZpl(const std::vector<RigaTagliata>& modello, const std::vector<QString>& valori)
{
    QString testo;
    testo.reserve(4096);
    for (const RigaTagliata& riga : modello) {
        riempi(riga, valori, testo);
        testo.append(QLatin1String("\r\n"));
    }
    return testo;
}

// The label's file content in UTF-8. Raises std::runtime_error when a
// two-dimensional code does not fit the square its ^BX command fixes: a
// larger symbol would cover the parcel's barcode.
QByteArray contenutoZpl(const QString& testo, const TBeanSpedizione& order, const TCvDbBeancollo& collo)
{
    // Splits on the CR LF that testoZpl puts after every line. Only lines with a fixed square and
    // a ^FD field are checked: in "^BXN,10,200,24,24^FDabc^FS" the side is 24 and the data is
    // "abc".
    for (const QStringView riga : QStringView(testo).split(u"\r\n")) {
        const int lato = Codice2d::latoZpl(riga);
        const qsizetype fd = riga.indexOf(u"^FD");
        if (lato == 0 || fd < 0)
            continue;
        QStringView dati = riga.mid(fd + 3);
        if (const qsizetype fs = dati.indexOf(u"^FS"); fs >= 0)
            dati = dati.left(fs);
        // utf8 is true because the file carries the UTF-8 bytes as they are.
        if (const QString errore = Codice2d::verifica(dati.toString(), lato, order, collo, true); !errore.isEmpty())
            throw std::runtime_error(("Errore nella generazione dell'etichetta: " + errore).toStdString());
    }
    // Encoded only after every line has passed, so a failing label produces no bytes at all.
    return testo.toUtf8();
}

// The label folder, opened once: each label file is created relative to it,
// without walking the folder's path again.
class CartellaEtichette {
public:
    // An empty setting leaves the folder invalid with the configuration
    // message; a missing last level is created.
    explicit CartellaEtichette(const QString& impostazione)
        : m_percorso(CvlPath::EsplicitaPathCartelleSpeciali(impostazione))
    {
        // An empty setting opens nothing: configurata() is false and m_fd stays -1.
        if (m_percorso.isEmpty())
            return;
        // mkdir creates only the last level. If it fails, the open below fails too and records
        // why.
        if (!QDir(m_percorso).exists())
            QDir().mkdir(m_percorso);
        // O_DIRECTORY makes the open fail when the path is not a folder. O_CLOEXEC keeps the
        // descriptor out of child processes.
        m_fd = ::open(QFile::encodeName(m_percorso).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            m_errore = qt_error_string(errno);
    }
    ~CartellaEtichette()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Not copyable, so the descriptor is closed exactly once.
    CartellaEtichette(const CartellaEtichette&) = delete;
    CartellaEtichette& operator=(const CartellaEtichette&) = delete;

    bool configurata() const { return !m_percorso.isEmpty(); }
    QString percorso(const QString& nome) const { return QDir(m_percorso).filePath(nome); }

    // Empty on success, else the system's description. The label is written
    // whole under a temporary name in the same folder and then renamed over
    // its file: a write that fails (disk full, file size limit) leaves the
    // earlier file, or none, never a cut one.
    QString scrivi(const QString& nome, const QByteArray& bytes) const
    {
        // A folder that could not be opened returns the error kept by the constructor.
        if (m_fd < 0)
            return m_errore;
        const QByteArray finale = QFile::encodeName(nome);
        QByteArray temporaneo;
        int fd = -1;
        for (int tentativo = 0; fd < 0 && tentativo < 16; ++tentativo) {
            // A hidden name such as ".123_AB.zpl.<random>.tmp". O_EXCL refuses an existing file,
            // and on EEXIST up to 16 random names are tried.
            temporaneo = '.' + finale + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
            fd = ::openat(m_fd, temporaneo.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                return qt_error_string(errno);
        }
        // All 16 names were taken.
        if (fd < 0)
            return qt_error_string(EEXIST);
        // Removes the half-written temporary file and returns the description of the given error
        // code.
        auto scarta = [&](int codice) {
            ::unlinkat(m_fd, temporaneo.constData(), 0);
            return qt_error_string(codice);
        };
        qsizetype scritti = 0;
        // write may take fewer bytes than asked, so the loop resumes from scritti. An interrupted
        // call is simply retried.
        while (scritti < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + scritti, size_t(bytes.size() - scritti));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A write that takes zero bytes, with no error set, is reported as a full disk.
                const int codice = n < 0 ? errno : ENOSPC;
                ::close(fd);
                return scarta(codice);
            }
            scritti += n;
        }
        // close can report a delayed write error, so it is checked before the file takes the final
        // name.
        if (::close(fd) != 0)
            return scarta(errno);
        // Both names are in the same folder, so the rename replaces any earlier file of that name
        // in one step.
        if (::renameat(m_fd, temporaneo.constData(), m_fd, finale.constData()) != 0)
            return scarta(errno);
        return {};
    }

private:
    // Folder path after special folders are expanded; empty means not configured.
    QString m_percorso;
    int m_fd = -1;
    QString m_errore;
};

// On success ResInfo holds the file's full path, which salvaEStampa then prints from.
TMxEsito salvaFileZpl(const CartellaEtichette& cartella, const QByteArray& bytes, int idSpedizione,
                      const QString& trackingNumber)
{
    Log(QStringLiteral("salvaFileZpl - begin"));
    TMxEsito esito;
    if (!cartella.configurata()) {
        esito.ResError = QStringLiteral("Parametro di archiviazione etichette non configurato");
    } else {
        const QString nome = nomeFileZpl(idSpedizione, trackingNumber);
        const QString errore = cartella.scrivi(nome, bytes);
        if (errore.isEmpty()) {
            esito.isOk = true;
            esito.ResInfo = cartella.percorso(nome);
        } else {
            esito.ResError = QStringLiteral("Impossibile scrivere il file ") + cartella.percorso(nome) + QStringLiteral(": ")
                + errore;
        }
    }
    Log(QStringLiteral("salvaFileZpl - end"));
    return esito;
}

// Saves, and prints when asked, one label already filled.
TMxEsito salvaEStampa(const CartellaEtichette& cartella, const QByteArray& bytes, int idSpedizione,
                      const QString& trackingNumber, bool print, const QString& stampante)
{
    // A label that was not saved is never printed. A failed print keeps the saved path in ResInfo
    // while isOk turns false.
    TMxEsito esito;
    const TMxEsito salvato = salvaFileZpl(cartella, bytes, idSpedizione, trackingNumber);
    esito.isOk = salvato.isOk;
    if (!salvato.isOk) {
        esito.ResError = salvato.ResError;
        return esito;
    }
    esito.ResInfo = salvato.ResInfo;
    if (print) {
        const TMxEsito stampato = stampaFileZpl(salvato.ResInfo, stampante);
        esito.isOk = stampato.isOk;
        if (!stampato.isOk)
            esito.ResError = stampato.ResError;
    }
    return esito;
}

// Several labels sent to the printer as one job.
TMxEsito stampaLotto(const QByteArray& lotto, const QString& stampante)
{
    TMxEsito esito;
    // The XXXXXX part is replaced by a unique name. The file is removed when lavoro goes out of
    // scope, after the print call returns.
    QTemporaryFile lavoro(QDir(QDir::tempPath()).filePath(QStringLiteral("corvane-stampa-XXXXXX.zpl")));
    // A short write counts as a failure, so a cut batch is never printed.
    if (!lavoro.open() || lavoro.write(lotto) != lotto.size() || !lavoro.flush()) {
        esito.ResError = QStringLiteral("Errore di stampa dell'etichetta: ") + lavoro.errorString();
        return esito;
    }
    // Closed before printing, so the copy reads the whole job.
    lavoro.close();
    return stampaFileZpl(lavoro.fileName(), stampante);
}

} // namespace

// The same single cut-and-fill pass with the caller's own table. Names are tried in table order,
// and values are never searched again.
QString sostituisciSegnaposti(const QString& riga, const std::vector<std::pair<QLatin1String, QString>>& tabella)
{
    std::vector<QLatin1String> nomi;
    std::vector<QString> valori;
    nomi.reserve(tabella.size());
    valori.reserve(tabella.size());
    for (const auto& [segnaposto, valore] : tabella) {
        nomi.push_back(segnaposto);
        valori.push_back(valore);
    }
    QString out;
    out.reserve(riga.size() + 64);
    riempi(taglia(riga, nomi), valori, out);
    return out;
}

QString nomeFileZpl(int idSpedizione, const QString& trackingNumber)
{
    // For example, id 123 gives "123_" followed by the file-safe form of the trimmed tracking
    // number and ".zpl".
    return QString::number(idSpedizione) + QLatin1Char('_') + CvlPath::NomeFileSicuro(trackingNumber.trimmed())
        + QStringLiteral(".zpl");
}

QString nomeTemplateZpl(TFormatoStampaEtichetta format, bool conBarcode)
{
    // 10x10 and 10x15 each have a service variant for orders with a delivery-day barcode. Any
    // other format falls back to the plain 10x15 template.
    if (format == TFormatoStampaEtichetta::ZPL_10x10)
        return conBarcode ? QStringLiteral("sda_template_multicollo_servizio_10x10_zefo.zpl")
                          : QStringLiteral("sda_template_multicollo_10x10_zefo.zpl");
    if (format == TFormatoStampaEtichetta::ZPL_10x15 && conBarcode)
        return QStringLiteral("sda_template_multicollo_servizio_10x15_zefo.zpl");
    return QStringLiteral("sda_template_multicollo_10x15_zefo.zpl");
}

QStringList righeTesto(const QByteArray& bytes)
{
    // A leading byte order mark is dropped, and CR LF or a lone CR become LF. "a\r\nb\r\n" gives
    // ["a", "b"], since the final empty line is removed.
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList getZplTemplate(TFormatoStampaEtichetta format, const QString& barcode, const QString& cartellaTemplate)
{
    Log(QStringLiteral("getZplTemplate - begin"));
    Log(QStringLiteral("Formato etichetta: ") + QString::number(int(format)));
    // A non-empty barcode selects the service template under the "zpl" subfolder.
    const QString path =
        QDir(cartellaTemplate).filePath(QStringLiteral("zpl/") + nomeTemplateZpl(format, !barcode.isEmpty()));
    Log(QStringLiteral("Loading template zpl: ") + path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Impossibile leggere il template zpl " + path + ": " + file.errorString()).toStdString());
    const QStringList lines = righeTesto(file.readAll());
    Log(QStringLiteral("getZplTemplate - end"));
    return lines;
}

// Reads and cuts the template again on every call. Unlike the batch path, it does no fit check.
QStringList valorizzaTemplateZpl(const TBeanSpedizione& order, const TCvDbBeancollo& collo, const TNoteEtichetta& note,
                                 int numeroCollo, TFormatoStampaEtichetta format, const QString& cartellaTemplate)
{
    Log(QStringLiteral("Inizio valorizzazione template zpl"));
    const QString servizio = getServizio(order);
    const QString barcode = barcodeServizioConsegnaGiornoDefinito(order);
    const std::vector<RigaTagliata> modello = tagliaModello(getZplTemplate(format, barcode, cartellaTemplate));
    const QString codiceServizio = TrascodificaServiziSdaIS(order);
    std::vector<QString> valori = valoriOrdine(order, note, servizio, codiceServizio, barcode);
    valoriCollo(valori, order, collo, numeroCollo, codiceServizio);
    QStringList lines;
    lines.reserve(qsizetype(modello.size()));
    for (const RigaTagliata& riga : modello) {
        QString line;
        riempi(riga, valori, line);
        lines.push_back(line);
    }
    Log(QStringLiteral("Fine valorizzazione template zpl"));
    return lines;
}

TMxEsito salvaFileZpl(const QStringList& lines, int idSpedizione, const QString& trackingNumber,
                      const QString& cartellaEtichette)
{
    // Each line becomes UTF-8 followed by CR LF. The folder is opened again for every call.
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    const CartellaEtichette cartella(cartellaEtichette);
    return salvaFileZpl(cartella, bytes, idSpedizione, trackingNumber);
}

TMxEsito stampaFileZpl(const QString& fileName, const QString& stampante)
{
    Log(QStringLiteral("stampaFileZpl - begin"));
    TMxEsito esito;
    const QString errore = platform::copiaSuStampante(fileName, stampante);
    esito.isOk = errore.isEmpty();
    // The pause lets a printer without a spooler take one label before the
    // next; a queue or a file takes them at once, and with no printer
    // reached there is nothing to wait for.
    if (esito.isOk && platform::stampanteDispositivo(stampante))
        QThread::msleep(kPausaDispositivoMs);
    // The printer's error text is kept after a fixed prefix.
    if (!esito.isOk)
        esito.ResError = QStringLiteral("Errore di stampa dell'etichetta: ") + errore;
    Log(QStringLiteral("stampaFileZpl - end"));
    return esito;
}

// prosegui gets the count sent so far, and returning false stops the send with fermato set. An
// empty list returns before prosegui is ever called.
InvioEtichette inviaEtichetteZpl(const std::vector<QByteArray>& etichette, const QString& stampante,
                                 const std::function<bool(int)>& prosegui)
{
    InvioEtichette invio;
    const int totale = int(etichette.size());
    if (totale == 0)
        return invio;
    // A path that is not a printer device gets every label as one job. prosegui is asked once
    // before the job; its answer after the job is ignored.
    if (!platform::stampanteDispositivo(stampante)) {
        if (!prosegui(0)) {
            invio.fermato = true;
            return invio;
        }
        QByteArray lotto;
        for (const QByteArray& e : etichette)
            lotto += e;
        const TMxEsito stampato = stampaLotto(lotto, stampante);
        if (!stampato.isOk) {
            invio.errore = stampato.ResError;
            return invio;
        }
        invio.inviate = totale;
        prosegui(totale);
        return invio;
    }
    for (const QByteArray& etichetta : etichette) {
        // Asked before each label, so a stop leaves the labels already sent in inviate.
        if (!prosegui(invio.inviate)) {
            invio.fermato = true;
            return invio;
        }
        // The pause falls only between labels, never before the first.
        if (invio.inviate > 0)
            QThread::msleep(kPausaDispositivoMs);
        Log(QStringLiteral("stampaFileZpl - begin"));
        const QString errore = platform::inviaAStampante(etichetta, stampante);
        Log(QStringLiteral("stampaFileZpl - end"));
        // The first failure ends the send, and the labels after it are not sent.
        if (!errore.isEmpty()) {
            invio.errore = QStringLiteral("Errore di stampa dell'etichetta: ") + errore;
            Log(invio.errore);
            return invio;
        }
        ++invio.inviate;
    }
    // Final progress report; its answer no longer matters.
    prosegui(invio.inviate);
    return invio;
}

TMxEsito generaEtichettaZpl(const TBeanSpedizione& order, const TCvDbBeancollo& collo, int numeroCollo,
                            const ImpostazioniDocumenti& impostazioni, bool print)
{
    Log(QStringLiteral("generaEtichettaZpl - begin"));
    TMxEsito esito;
    esito.isOk = true;
    try {
        const TNoteEtichetta note = valorizzaNoteEtichetta(order);
        const QStringList lines =
            valorizzaTemplateZpl(order, collo, note, numeroCollo, impostazioni.formato, impostazioni.cartellaTemplate);
        // Joined with CR LF so contenutoZpl sees the same lines testoZpl would give.
        QString testo;
        for (const QString& line : lines)
            testo += line + QLatin1String("\r\n");
        const QByteArray bytes = contenutoZpl(testo, order, collo);
        const CartellaEtichette cartella(impostazioni.cartellaEtichette);
        esito = salvaEStampa(cartella, bytes, order.cvDbBeanSpedizione.cvDbid_spedizione, collo.cvDbtracking_number,
                             print, impostazioni.stampanteZpl);
    } catch (const std::exception& e) {
        esito.isOk = false;
        esito.ResError = QString::fromUtf8(e.what());
    }
    Log(QStringLiteral("generaEtichettaZpl - end"));
    return esito;
}

TMxEsito generaEtichetteZpl(const std::vector<TBeanSpedizione*>& orders, const ImpostazioniDocumenti& impostazioni,
                            bool print)
{
    Log(QStringLiteral("generaEtichetteZpl - begin"));
    TMxEsito esito;
    esito.isOk = true;
    // Read, cut and folder are the document's: the two templates of the
    // format are read once each, when a label first needs them.
    const CartellaEtichette cartella(impostazioni.cartellaEtichette);
    // modelli[0] is the plain template and modelli[1] the one used when the order has a
    // delivery-day barcode.
    struct Modello {
        bool letto = false;
        std::vector<RigaTagliata> righe;
        QString errore;
    } modelli[2];
    QByteArray lotto;
    for (const auto& order : orders) {
        const auto& colli = order->cvDbBeanSpedizione.listcollo;
        // An order without parcels is skipped before any template is read.
        if (colli.empty())
            continue;
        QString errore;
        const Modello* modello = nullptr;
        std::vector<QString> valori;
        QString codiceServizio;
        try {
            const TNoteEtichetta note = valorizzaNoteEtichetta(*order);
            const QString servizio = getServizio(*order);
            const QString barcode = barcodeServizioConsegnaGiornoDefinito(*order);
            Modello& m = modelli[barcode.isEmpty() ? 0 : 1];
            // letto is set before reading, so a template that fails to read is not tried again.
            // Its error is reported for every later parcel that needs it.
            if (!m.letto) {
                m.letto = true;
                try {
                    m.righe =
                        tagliaModello(getZplTemplate(impostazioni.formato, barcode, impostazioni.cartellaTemplate));
                } catch (const std::exception& e) {
                    m.errore = QString::fromUtf8(e.what());
                }
            }
            modello = &m;
            codiceServizio = TrascodificaServiziSdaIS(*order);
            valori = valoriOrdine(*order, note, servizio, codiceServizio, barcode);
        } catch (const std::exception& e) {
            errore = QString::fromUtf8(e.what());
        }
        int numero = 0;
        for (const auto& collo : colli) {
            ++numero;
            Log(QStringLiteral("generaEtichettaZpl - begin"));
            TMxEsito parcel;
            // errore is tested first: when it is set, modello may still be null.
            if (!errore.isEmpty() || !modello->errore.isEmpty()) {
                parcel.ResError = errore.isEmpty() ? modello->errore : errore;
            } else {
                try {
                    Log(QStringLiteral("Inizio valorizzazione template zpl"));
                    // Replaces the previous parcel's entries in the shared vector before the text
                    // is filled.
                    valoriCollo(valori, *order, *collo, numero, codiceServizio);
                    const QByteArray bytes = contenutoZpl(testoZpl(modello->righe, valori), *order, *collo);
                    Log(QStringLiteral("Fine valorizzazione template zpl"));
                    // Each label is only saved here; printing waits for the single job at the end.
                    parcel = salvaEStampa(cartella, bytes, order->cvDbBeanSpedizione.cvDbid_spedizione,
                                          collo->cvDbtracking_number, false, impostazioni.stampanteZpl);
                    // Only labels that were saved join the print job.
                    if (parcel.isOk && print)
                        lotto += bytes;
                } catch (const std::exception& e) {
                    parcel.isOk = false;
                    parcel.ResError = QString::fromUtf8(e.what());
                }
            }
            Log(QStringLiteral("generaEtichettaZpl - end"));
            // One failed parcel makes the whole result fail. ResError keeps the message of the
            // last failure.
            esito.isOk = esito.isOk && parcel.isOk;
            if (!parcel.isOk)
                esito.ResError = parcel.ResError;
        }
    }
    // The labels saved go to the printer as one job, in order: a printer path
    // that is a plain file gets every label of the batch, and a queue one job.
    if (!lotto.isEmpty()) {
        const TMxEsito stampato = stampaLotto(lotto, impostazioni.stampanteZpl);
        esito.isOk = esito.isOk && stampato.isOk;
        if (!stampato.isOk)
            esito.ResError = stampato.ResError;
    }
    Log(QStringLiteral("generaEtichetteZpl - end"));
    return esito;
}

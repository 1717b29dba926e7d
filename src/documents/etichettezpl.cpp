#include "documents/etichettezpl.h"

#include "documents/cartellatemplate.h"
#include "foundation/cvllogger.h"
#include "foundation/cvlpath.h"
#include "foundation/formato.h"
#include "documents/adattatestopdf.h"
#include "platform/stampante.h"
#include "session/sessionlib.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <stdexcept>

namespace {

QString sessionPathLdv()
{
    return SessionLib() ? SessionLib()->pathLdv : QString();
}

QString senzaComandiZpl(QString value)
{
    value.replace(QLatin1Char('^'), QLatin1Char(' '));
    value.replace(QLatin1Char('~'), QLatin1Char(' '));
    return value;
}

} // namespace

QString sostituisciSegnaposti(const QString& riga, const std::vector<std::pair<QLatin1String, QString>>& tabella)
{
    // One pass from left to right: a value goes into the result and is never
    // read again, so a value holding "#barcode2dbig#" stays as it is.
    QString out;
    out.reserve(riga.size() + 64);
    qsizetype i = 0;
    while (i < riga.size()) {
        const qsizetype hash = riga.indexOf(QLatin1Char('#'), i);
        if (hash < 0) {
            out.append(QStringView(riga).mid(i));
            break;
        }
        out.append(QStringView(riga).mid(i, hash - i));
        i = hash;
        bool trovato = false;
        for (const auto& [segnaposto, valore] : tabella) {
            if (QStringView(riga).mid(i).startsWith(segnaposto, Qt::CaseSensitive)) {
                out.append(valore);
                i += segnaposto.size();
                trovato = true;
                break;
            }
        }
        if (!trovato)
            out.append(riga[i++]);
    }
    return out;
}

QString nomeFileZpl(int idSpedizione, const QString& trackingNumber)
{
    return QString::number(idSpedizione) + QLatin1Char('_') + CvlPath::NomeFileSicuro(trackingNumber.trimmed())
        + QStringLiteral(".zpl");
}

QString nomeTemplateZpl(TFormatoStampaEtichetta format, bool conBarcode)
{
    if (format == TFormatoStampaEtichetta::ZPL_10x10)
        return conBarcode ? QStringLiteral("sda_template_multicollo_servizio_10x10_zefo.zpl")
                          : QStringLiteral("sda_template_multicollo_10x10_zefo.zpl");
    if (format == TFormatoStampaEtichetta::ZPL_10x15 && conBarcode)
        return QStringLiteral("sda_template_multicollo_servizio_10x15_zefo.zpl");
    return QStringLiteral("sda_template_multicollo_10x15_zefo.zpl");
}

QStringList righeTesto(const QByteArray& bytes)
{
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

QStringList getZplTemplate(TFormatoStampaEtichetta format, const QString& barcode)
{
    Log(QStringLiteral("getZplTemplate - begin"));
    Log(QStringLiteral("Formato etichetta: ") + QString::number(int(format)));
    const QString path = CartellaTemplate::risolvi(QStringLiteral("..\\documents\\templates\\zpl\\")
                                                   + nomeTemplateZpl(format, !barcode.isEmpty()));
    Log(QStringLiteral("Loading template zpl: ") + path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Impossibile leggere il template zpl " + path + ": " + file.errorString()).toStdString());
    const QStringList lines = righeTesto(file.readAll());
    Log(QStringLiteral("getZplTemplate - end"));
    return lines;
}

QStringList valorizzaTemplateZpl(const TBeanSpedizione& order, const TCvDbBeancollo& collo, const TNoteEtichetta& note,
                                 int numeroCollo, TFormatoStampaEtichetta format)
{
    Log(QStringLiteral("Inizio valorizzazione template zpl"));
    const auto& s = order.cvDbBeanSpedizione;
    const QString servizio = getServizio(order);
    const QString barcode = barcodeServizioConsegnaGiornoDefinito(order);
    QStringList lines = getZplTemplate(format, barcode);

    const double larghezzaCitta = 290 - larghezzaTesto(QStringLiteral("00000 (XY)"));
    const double larghezzaTel = 290 - larghezzaTesto(QStringLiteral("Tel: "));
    const QString telefono = s.cvDbdest_telefono.trimmed();
    const CvNoteDestinatario noteDest =
        dividiNoteDestinatario(s.cvDbdest_note, 290 - larghezzaTesto(QStringLiteral("Note: ")), 290);
    const QString peso = CvlFormato::peso(collo.cvDbpeso);
    const std::pair<const char*, QString> valori[] = {
        {"#DepDate#", CvlFormato::data(s.cvDbdata_ordine)},
        {"#servizio#", servizio},
        {"#SenderCmpy#", adattaTestoALarghezza(s.cvDbmitt_nome, 290)},
        {"#SenderAddr#", adattaTestoALarghezza(s.cvDbmitt_indirizzo1, 290)},
        {"#SenderCap#", s.cvDbmitt_cap},
        {"#SenderCity#", adattaTestoALarghezza(s.cvDbmitt_citta, larghezzaCitta)},
        {"#SenderProvince#", s.cvDbmitt_provincia},
        {"#SenderTel#", adattaTestoALarghezza(s.cvDbmitt_telefono, larghezzaTel)},
        {"#InvConsigneeCmpy#", adattaTestoALarghezza(s.cvDbdest_nome, 290)},
        {"#InvConsigneeAddr1#", adattaTestoALarghezza(s.cvDbdest_indirizzo1 + QLatin1Char(' ') + s.cvDbdest_indirizzo2, 290)},
        {"#InvConsigneeAddr2#", QString()},
        {"#InvConsigneeCity#", adattaTestoALarghezza(s.cvDbdest_citta, larghezzaCitta)},
        {"#InvConsigneeProvince#", s.cvDbdest_provincia},
        {"#InvConsigneeNation#", s.cvDbdest_nazione},
        {"#InvConsigneeCap#", s.cvDbdest_cap},
        {"#dest_contatto#", adattaTestoALarghezza(s.cvDbdest_telefono, 290)},
        {"#codice_collo_mittente#", QString::number(collo.cvDbid_collo)},
        {"#codice_collo_corrispondente#", collo.cvDbtracking_number.trimmed()},
        {"#note_linea_1#", note.linea1},
        {"#note_linea_2#", note.linea2},
        {"#note_linea_3#", note.linea3},
        {"#note_linea_4#", note.linea4},
        {"#note_linea_5#", note.linea5},
        {"#TelServizio#", telefono.isEmpty() ? QString() : adattaTestoALarghezza(telefono, larghezzaTel)},
        {"#CodiceServizio#", TrascodificaServiziSdaIS(order).trimmed()},
        {"#InvConsigneeNote1#", noteDest.riga1},
        {"#InvConsigneeNote2#", noteDest.riga2},
        {"#NumTaxableUnit#", QString::number(numeroCollo) + QLatin1Char('/') + QString::number(s.cvDbn_colli)},
        {"#Weight#", peso},
        {"#Weigth#", peso},
        {"#barcode2dbig#", barcode2dbig(order, collo)},
        {"#BarcodeServizioConsegnaGiornoDefinito#", barcode},
        {"#ServizioConsegna#", titoloServizioConsegna(order)},
    };
    std::vector<std::pair<QLatin1String, QString>> tabella;
    tabella.reserve(std::size(valori));
    for (const auto& [segnaposto, valore] : valori)
        tabella.emplace_back(QLatin1String(segnaposto), senzaComandiZpl(valore));
    for (QString& line : lines)
        line = sostituisciSegnaposti(line, tabella);
    Log(QStringLiteral("Fine valorizzazione template zpl"));
    return lines;
}

TMxEsito salvaFileZpl(const QStringList& lines, int idSpedizione, const QString& trackingNumber)
{
    Log(QStringLiteral("salvaFileZpl - begin"));
    TMxEsito esito;
    const QString cartella = CvlPath::EsplicitaPathCartelleSpeciali(sessionPathLdv());
    if (cartella.isEmpty()) {
        esito.ResError = QStringLiteral("Parametro di archiviazione etichette non configurato");
        Log(QStringLiteral("salvaFileZpl - end"));
        return esito;
    }
    if (!QDir(cartella).exists())
        QDir().mkdir(cartella);
    const QString nome = QDir(cartella).filePath(nomeFileZpl(idSpedizione, trackingNumber));
    QFile file(nome);
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush()) {
        esito.isOk = true;
        esito.ResInfo = nome;
    } else {
        esito.ResError = QStringLiteral("Impossibile scrivere il file ") + nome + QStringLiteral(": ") + file.errorString();
    }
    Log(QStringLiteral("salvaFileZpl - end"));
    return esito;
}

TMxEsito stampaFileZpl(const QString& fileName)
{
    Log(QStringLiteral("stampaFileZpl - begin"));
    TMxEsito esito;
    const QString stampante = SessionLib() ? SessionLib()->urlStampanteZpl : QString();
    const QString errore = platform::copiaSuStampante(fileName, stampante);
    QThread::msleep(500);
    esito.isOk = errore.isEmpty();
    if (!esito.isOk)
        esito.ResError = QStringLiteral("Errore di stampa dell'etichetta: ") + errore;
    Log(QStringLiteral("stampaFileZpl - end"));
    return esito;
}

TMxEsito generaEtichettaZpl(const TBeanSpedizione& order, const TCvDbBeancollo& collo, int numeroCollo,
                            TFormatoStampaEtichetta format, bool print)
{
    Log(QStringLiteral("generaEtichettaZpl - begin"));
    TMxEsito esito;
    esito.isOk = true;
    try {
        const TNoteEtichetta note = valorizzaNoteEtichetta(order);
        const QStringList lines = valorizzaTemplateZpl(order, collo, note, numeroCollo, format);
        const TMxEsito salvato = salvaFileZpl(lines, order.cvDbBeanSpedizione.cvDbid_spedizione, collo.cvDbtracking_number);
        esito.isOk = salvato.isOk;
        if (salvato.isOk) {
            esito.ResInfo = salvato.ResInfo;
            if (print) {
                const TMxEsito stampato = stampaFileZpl(salvato.ResInfo);
                esito.isOk = stampato.isOk;
                if (!stampato.isOk)
                    esito.ResError = stampato.ResError;
            }
        } else {
            esito.ResError = salvato.ResError;
        }
    } catch (const std::exception& e) {
        esito.isOk = false;
        esito.ResError = QString::fromUtf8(e.what());
    }
    Log(QStringLiteral("generaEtichettaZpl - end"));
    return esito;
}

TMxEsito generaEtichetteZpl(const std::vector<TBeanSpedizione*>& orders, TFormatoStampaEtichetta format, bool print)
{
    Log(QStringLiteral("generaEtichetteZpl - begin"));
    TMxEsito esito;
    esito.isOk = true;
    for (const auto& order : orders) {
        int numero = 0;
        for (const auto& collo : order->cvDbBeanSpedizione.listcollo) {
            const TMxEsito parcel = generaEtichettaZpl(*order, *collo, ++numero, format, print);
            esito.isOk = esito.isOk && parcel.isOk;
            if (!parcel.isOk)
                esito.ResError = parcel.ResError;
        }
    }
    Log(QStringLiteral("generaEtichetteZpl - end"));
    return esito;
}

// A batch of ZPL labels on its way to the printer: a CUPS queue gets one job,
// a plain file every label at once, a device (which has no spooler) one label
// at a time with the pause between; a device that stops taking data fails
// after its stall instead of holding the program.

#include "documents/etichettezpl.h"
#include "documents/stampalabelclient.h"
#include "labelfixture.h"
#include "ordinilimite.h"
#include "platform/stampante.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray leggi(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The labels of three parcels as the label code writes them, long
// recipient and accents included.
std::vector<QByteArray> etichetteVere(const LabelFixture& fixture)
{
    auto o = ordineDiProva(77, 3);
    o->cvDbBeanSpedizione.setCvDbdest_nome(QStringLiteral("Antica Trattoria da Nicolò e Figli di Sant'Agata"));
    o->cvDbBeanSpedizione.setCvDbdest_citta(QStringLiteral("San Valentino in Abruzzo Citeriore"));
    TStampaLabelClient labels;
    const ImpostazioniDocumenti impostazioni = fixture.impostazioni(TFormatoStampaEtichetta::ZPL_10x15);
    EXPECT_TRUE(labels.generaEtichetteSpedizioni({o.get()}, impostazioni, false).isOk);
    std::vector<QByteArray> etichette;
    for (const auto& c : o->cvDbBeanSpedizione.listcollo)
        etichette.push_back(
            leggi(fixture.path(QStringLiteral("etichette/") + nomeFileZpl(77, c->cvDbtracking_number))));
    return etichette;
}

// An `lp` on PATH that writes down each call and keeps the file it was given.
class LpRegistrato {
public:
    explicit LpRegistrato(const QString& uscita = {})
    {
        const QString script = m_dir.filePath(QStringLiteral("lp"));
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n"
                "printf '%s\\n' \"$*\" >> \""
                + registro().toUtf8()
                + "\"\n"
                  "for ultimo; do :; done\n"
                  "cat \"$ultimo\" >> \""
                + dati().toUtf8() + "\"\n" + uscita.toUtf8() + "\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
    }
    ~LpRegistrato() { qputenv("PATH", m_path); }
    QString registro() const { return m_dir.filePath(QStringLiteral("chiamate.txt")); }
    QString dati() const { return m_dir.filePath(QStringLiteral("dati.zpl")); }
    QStringList chiamate() const
    {
        return QString::fromUtf8(leggi(registro())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

// A file under /dev/shm stands for a device: the path is a device path, it
// exists before the print (a device is never created), and what it received
// can be read back.
class DispositivoFinto {
public:
    DispositivoFinto() : m_path(QStringLiteral("/dev/shm/corvane-stampante-%1").arg(::getpid()))
    {
        QFile f(m_path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    ~DispositivoFinto() { QFile::remove(m_path); }
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

} // namespace

TEST(InvioEtichette, AQueueGetsOneJobAFileAllAtOnceADeviceOneLabelAtATimeWithThePause)
{
    LabelFixture fixture;
    const std::vector<QByteArray> etichette = etichetteVere(fixture);
    ASSERT_EQ(etichette.size(), 3u);
    QByteArray tutte;
    for (const QByteArray& e : etichette) {
        ASSERT_TRUE(e.startsWith("^XA") || e.contains("^XA")) << e.left(40).toStdString();
        tutte += e;
    }
    LpRegistrato lp;
    DispositivoFinto dispositivo;
    const struct Caso {
        const char* nome;
        QString stampante;
        QString ricevuto; // where the printer's bytes end up
        bool pausa;
        QStringList avanzamenti; // what `prosegui` was told, in order
    } casi[] = {
        {"coda CUPS", QStringLiteral("cups:Zebra_ZD421"), lp.dati(), false, {"0", "3"}},
        {"file",
         fixture.path(QStringLiteral("stampante.zpl")),
         fixture.path(QStringLiteral("stampante.zpl")),
         false,
         {"0", "3"}},
        {"dispositivo", dispositivo.path(), dispositivo.path(), true, {"0", "1", "2", "3"}},
    };
    for (const Caso& c : casi) {
        QStringList avanzamenti;
        QElapsedTimer tempo;
        tempo.start();
        const InvioEtichette invio = inviaEtichetteZpl(etichette, c.stampante, [&](int inviate) {
            avanzamenti << QString::number(inviate);
            return true;
        });
        const qint64 ms = tempo.elapsed();
        EXPECT_TRUE(invio.errore.isEmpty()) << c.nome << ": " << invio.errore.toStdString();
        EXPECT_EQ(invio.inviate, 3) << c.nome;
        EXPECT_FALSE(invio.fermato) << c.nome;
        EXPECT_EQ(leggi(c.ricevuto), tutte) << c.nome << ": every label, in order, once";
        EXPECT_EQ(avanzamenti, c.avanzamenti) << c.nome;
        if (c.pausa)
            EXPECT_GE(ms, 2 * qint64(kPausaDispositivoMs)) << c.nome << ": a pause between two labels";
        else
            EXPECT_LT(ms, qint64(kPausaDispositivoMs)) << c.nome << ": no pause";
    }
    const QStringList chiamate = lp.chiamate();
    ASSERT_EQ(chiamate.size(), 1) << "one job for the batch: " << chiamate.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(chiamate.first().startsWith(QLatin1String("-d Zebra_ZD421 -o raw "))) << chiamate.first().toStdString();
}

// Stopped before the third label: the device has the first two, nothing more.
TEST(InvioEtichette, ADeviceStopsBeforeTheNextLabelWhenAsked)
{
    LabelFixture fixture;
    const std::vector<QByteArray> etichette = etichetteVere(fixture);
    DispositivoFinto dispositivo;
    const InvioEtichette invio =
        inviaEtichetteZpl(etichette, dispositivo.path(), [](int inviate) { return inviate < 2; });
    EXPECT_TRUE(invio.errore.isEmpty()) << invio.errore.toStdString();
    EXPECT_TRUE(invio.fermato);
    EXPECT_EQ(invio.inviate, 2);
    EXPECT_EQ(leggi(dispositivo.path()), etichette[0] + etichette[1]);
}

TEST(InvioEtichette, APrinterThatFailsNamesTheFailureAndWhatReachedIt)
{
    LabelFixture fixture;
    const std::vector<QByteArray> etichette = etichetteVere(fixture);
    LpRegistrato lpRifiuta(QStringLiteral("echo 'lp: The printer or class does not exist.' >&2; exit 1"));
    const struct Caso {
        const char* nome;
        QString stampante;
        const char* causa;
    } casi[] = {
        {"dispositivo assente", QStringLiteral("/dev/corvane-stampante-assente"), "No such file or directory"},
        {"coda che lp rifiuta", QStringLiteral("cups:Zebra_ZD421"), "The printer or class does not exist."},
        {"nessun percorso", QString(), "percorso della stampante non configurato"},
    };
    for (const Caso& c : casi) {
        const InvioEtichette invio = inviaEtichetteZpl(etichette, c.stampante, [](int) { return true; });
        EXPECT_EQ(invio.inviate, 0) << c.nome;
        EXPECT_TRUE(invio.errore.startsWith(QStringLiteral("Errore di stampa dell'etichetta: "))) << c.nome;
        EXPECT_TRUE(invio.errore.contains(QLatin1String(c.causa))) << c.nome << ": " << invio.errore.toStdString();
    }
}

// A queue whose lp never answers (a CUPS server that hangs) fails the print
// once the wait is over, and lp is stopped.
TEST(InvioEtichette, AnLpThatDoesNotAnswerIsStoppedAfterItsWait)
{
    LpRegistrato lpFermo(QStringLiteral("exec sleep 60"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString lavoro = dir.filePath(QStringLiteral("lavoro.zpl"));
    QFile f(lavoro);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("^XA^FDCorvane^FS^XZ\r\n");
    f.close();
    EXPECT_EQ(platform::copiaSuStampante(lavoro, QStringLiteral("cups:Zebra_ZD421"), std::chrono::milliseconds(1500)),
              QStringLiteral("lp non ha risposto entro 1,5 s"));
    EXPECT_EQ(lpFermo.chiamate(), QStringList{QStringLiteral("-d Zebra_ZD421 -o raw ") + lavoro});
}

// A device that takes nothing more (a pipe whose reader has stopped) fails
// the label after the stall instead of blocking for ever; a device nobody
// listens on fails at once.
TEST(InvioEtichette, ADeviceThatStopsTakingDataFailsAfterItsStall)
{
    const QString fifo = QStringLiteral("/dev/shm/corvane-fifo-%1").arg(::getpid());
    QFile::remove(fifo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray etichetta(256 * 1024, 'Z'); // more than a pipe holds

    const QString assente = platform::inviaAStampante(etichetta, fifo);
    EXPECT_FALSE(assente.isEmpty()) << "nobody reads the device";

    const int lettore = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(lettore, 0);
    QElapsedTimer tempo;
    tempo.start();
    const QString errore =
        platform::inviaAStampante(etichetta, fifo, {std::chrono::milliseconds(1000), std::chrono::milliseconds(5000)});
    const qint64 ms = tempo.elapsed();
    ::close(lettore);
    QFile::remove(fifo);
    EXPECT_EQ(errore, QStringLiteral("la stampante non accetta dati da 1 s"));
    EXPECT_GE(ms, 1000);
    EXPECT_LT(ms, 5000);
}

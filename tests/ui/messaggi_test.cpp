// The message boxes of the desktop: every word of a message is shown, long
// paths and addresses wrap inside the box, and a very long text puts its
// whole in the box's details. The box is opened as the program opens it and
// closed with Enter on its focused button.
#include "ui/interazione.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

QString paroleDi(int lunghezza)
{
    static const QStringList parole = {
        QStringLiteral("Affinché"),   QStringLiteral("SDA"),      QStringLiteral("gestisca"),
        QStringLiteral("correttamente"), QStringLiteral("le"),     QStringLiteral("spedizioni"),
        QStringLiteral("sono"),       QStringLiteral("stati"),    QStringLiteral("effettuati"),
        QStringLiteral("dei"),        QStringLiteral("troncamenti"), QStringLiteral("(celle"),
        QStringLiteral("evidenziate"), QStringLiteral("in"),       QStringLiteral("giallo)"),
        QStringLiteral("San"),        QStringLiteral("Giovanni"), QStringLiteral("in"),
        QStringLiteral("Fiore"),      QStringLiteral("Reggio"),   QStringLiteral("nell'Emilia"),
    };
    QString testo;
    for (int i = 0; testo.size() < lunghezza; ++i)
        testo += (testo.isEmpty() ? QString() : QStringLiteral(" ")) + parole[i % parole.size()];
    return testo.left(lunghezza);
}

QString percorsoDi(int lunghezza)
{
    QString p = QStringLiteral("/home/spedizioni/Documenti/Corvane/etichette");
    for (int i = 0; p.size() < lunghezza; ++i)
        p += QStringLiteral("/negozio_manca_cartella_%1").arg(i);
    return p.left(lunghezza) + QStringLiteral(".pdf");
}

// What the box shows once the program has opened it.
struct Mostrato {
    QString testo;
    QString dettagli;
    QRect etichetta;
    QSize necessario;
    QRect finestra;
    bool dentroSchermo = false;
};

Mostrato mostra(const QString& messaggio)
{
    Mostrato m;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        m.testo = label->text();
        m.dettagli = box->detailedText();
        m.etichetta = label->contentsRect();
        // The room the text needs when wrapped at the label's own width.
        m.necessario = label->fontMetrics()
                           .boundingRect(QRect(0, 0, m.etichetta.width(), 100000), Qt::TextWordWrap, m.testo)
                           .size();
        m.finestra = box->frameGeometry();
        m.dentroSchermo = box->screen()->availableGeometry().contains(box->geometry());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    InterazioneWidgets().showMessage(messaggio);
    return m;
}

QString senzaInterruzioni(QString testo)
{
    return testo.remove(QChar(0x200B));
}

} // namespace

class MessaggiTest : public QObject {
    Q_OBJECT

private slots:
    void everyWordIsShown_data()
    {
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("breve") << QStringLiteral("Cliente non definito");
        QTest::newRow("300 caratteri") << paroleDi(300);
        QTest::newRow("percorso di 200 caratteri") << QStringLiteral("Impossibile aprire ") + percorsoDi(200);
        QTest::newRow("percorso Windows")
            << QStringLiteral("Impossibile leggere il file ")
                   + percorsoDi(160).replace(QLatin1Char('/'), QLatin1Char('\\'));
        QTest::newRow("indirizzo lungo")
            << QStringLiteral("Errore durante il download della nuova versione all'url: https://update.corvane.it/"
                              "update/files/CorvaneClient-1.33-build-20261214-x86_64-linux-gnu-qt6-release - "
                              "il server ha smesso di inviare dati (Operation too slow. Less than 1 bytes/sec "
                              "transferred the last 30 seconds)");
        QTest::newRow("righe") << QStringLiteral("\n\rErrore: path archivio etichette non esistente\n\r"
                                                 "Inserire una password di almeno 8 caratteri");
    }

    // The label's text, wrapped at the label's width, fits the label as shown,
    // and the box fits the screen.
    void everyWordIsShown()
    {
        QFETCH(QString, messaggio);
        const Mostrato m = mostra(messaggio);
        QCOMPARE(senzaInterruzioni(m.testo), messaggio);
        QVERIFY2(m.necessario.width() <= m.etichetta.width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(m.necessario.width()).arg(m.etichetta.width())));
        QVERIFY2(m.necessario.height() <= m.etichetta.height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(m.necessario.height()).arg(m.etichetta.height())));
        QVERIFY(m.dentroSchermo);
        QVERIFY(m.dettagli.isEmpty());
    }

    // A server's or library's very long text: its start in the box, the whole
    // of it in the details.
    void veryLongTextGoesToTheDetails()
    {
        QString lungo = QStringLiteral("Errore: Bad request: ");
        while (lungo.size() < 6000)
            lungo += QStringLiteral("riga %1 del dettaglio tecnico restituito dal server; ").arg(lungo.size());
        const Mostrato m = mostra(lungo);
        QCOMPARE(m.dettagli, lungo);
        QVERIFY(m.testo.startsWith(QStringLiteral("Errore: Bad request: riga")));
        QVERIFY(m.testo.size() < 1500);
        QVERIFY(m.necessario.height() <= m.etichetta.height());
        QVERIFY(m.dentroSchermo);
    }
};

QTEST_MAIN(MessaggiTest)
#include "messaggi_test.moc"

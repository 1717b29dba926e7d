// A print of 200 thermal labels from the print tab: the labels go out on a
// thread of their own while the main window keeps repainting and a progress
// window counts the parcels; "Annulla", clicked with the mouse, stops before
// the next parcel. Only the orders whose every parcel reached the printer
// move to send, and the message names each parcel printed.

#include "support/finestre.h"

#include "ordini/comandiordini.h"
#include "session/manager.h"
#include "session/sessionlib.h"
#include "ui/frameinvia.h"
#include "ui/framestampa.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <algorithm>

namespace {

// Counts the paint events of the widgets of one window.
class ContaDisegni final : public QObject {
public:
    explicit ContaDisegni(QWidget* finestra) : m_finestra(finestra) { qApp->installEventFilter(this); }
    ~ContaDisegni() override { qApp->removeEventFilter(this); }
    int disegni = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType() && static_cast<QWidget*>(o)->window() == m_finestra)
            ++disegni;
        return false;
    }

private:
    QWidget* m_finestra;
};

int numeroInTab(const QString& testo)
{
    static const QRegularExpression numero(QStringLiteral("\\((\\d+)\\)"));
    return numero.match(testo).captured(1).toInt();
}

} // namespace

class StampaTest : public QObject, public BancoFinestre {
    Q_OBJECT

private slots:
    void init() { avviaBanco(); }
    void cleanup()
    {
        chiudiBanco();
        QFile::remove(m_stampante);
    }

    void duecentoEtichetteSenzaBloccareLaFinestraEAnnullabili()
    {
        // The three orders to print of the customer, 2 + 100 + 98 parcels,
        // the fewest on the first the server hands back (the lowest id).
        avviaLog();
        QVERIFY(accediDemoDaFinestra(QStringLiteral("ORVALIS")));
        Manager()->LoadTuttiGliOrdiniTranneAnnullatiECompletati();
        std::vector<TBeanSpedizione*> daStampare;
        for (const auto& o : Manager()->listaTuttiGliOrdiniTranneAnnullatiECompletati)
            if (o->cvDbBeanSpedizione.cvDbid_spedizione_stato == int(TSpedizioneStato::DaStampare))
                daStampare.push_back(o.get());
        QCOMPARE(daStampare.size(), size_t(3));
        std::sort(daStampare.begin(), daStampare.end(), [](const TBeanSpedizione* a, const TBeanSpedizione* b) {
            return a->cvDbBeanSpedizione.cvDbid_spedizione < b->cvDbBeanSpedizione.cvDbid_spedizione;
        });
        const int colli[] = {2, 100, 98};
        for (size_t i = 0; i < daStampare.size(); ++i) {
            daStampare[i]->cvDbBeanSpedizione.setCvDbn_colli(colli[i]);
            daStampare[i]->cvDbBeanSpedizione.setCvDbpeso(colli[i] * 1.25);
        }
        QVERIFY(aggiornaSpedizioni(daStampare).riuscito());
        const int32_t primo = daStampare[0]->cvDbBeanSpedizione.cvDbid_spedizione;

        // A device printer: it takes one label at a time, with the pause.
        m_stampante = QStringLiteral("/dev/shm/corvane-stampante-gui-%1").arg(::getpid());
        QFile dispositivo(m_stampante);
        QVERIFY(dispositivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dispositivo.close();
        SessionLib()->formatoStampaEtichetta = QStringLiteral("ZPL_10x15");
        SessionLib()->urlStampanteZpl = m_stampante;
        QVERIFY(mostraMainForm());

        cliccaScheda(schede(), 1);
        TFrameStampa& stampa = scheda<TFrameStampa>();
        for (int riga = 0; riga < 3; ++riga)
            cliccaCella(stampa.GridOrdini, OrdiniGridModel::ColSelezione, riga);
        QCOMPARE(stampa.modello->ordiniSelezionati().size(), size_t(3));
        const int inviaPrima = numeroInTab(schede()->tabText(2));

        // While the print runs: the main window is asked to repaint, the
        // progress is read, and once three parcels are out "Annulla" is
        // clicked on the progress window.
        ContaDisegni disegni(m_form.get());
        int disegniAllAnnulla = -1;
        QStringList avanzamenti;
        QString titolo;
        QTimer sonda;
        sonda.setInterval(20);
        connect(&sonda, &QTimer::timeout, this, [&] {
            m_form->update();
            auto* finestra = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!finestra || finestra->objectName() != QLatin1String("FinestraAvanzamento"))
                return;
            titolo = finestra->windowTitle();
            const QString testo = finestra->findChild<QLabel*>(QStringLiteral("LabelAvanzamento"))->text();
            if (avanzamenti.isEmpty() || avanzamenti.last() != testo)
                avanzamenti << testo;
            static const QRegularExpression fatti(QStringLiteral("^Colli stampati: (\\d+) di 200$"));
            auto* annulla = finestra->findChild<QPushButton*>(QStringLiteral("BtnAnnulla"));
            if (disegniAllAnnulla < 0 && fatti.match(testo).captured(1).toInt() >= 3 && annulla->isVisible()) {
                disegniAllAnnulla = disegni.disegni;
                QTest::mouseClick(annulla, Qt::LeftButton);
            }
        });
        sonda.start();
        QTest::mouseClick(stampa.BtnStampaEtichette, Qt::LeftButton);
        sonda.stop();

        QCOMPARE(titolo, QStringLiteral("Stampa etichette"));
        QVERIFY2(disegniAllAnnulla >= 20, qPrintable(QString::number(disegniAllAnnulla)));
        QVERIFY2(avanzamenti.contains(QStringLiteral("Colli stampati: 0 di 200")), qPrintable(avanzamenti.join('|')));
        QVERIFY2(avanzamenti.contains(QStringLiteral("Colli stampati: 2 di 200")), qPrintable(avanzamenti.join('|')));

        // What the printer got is what the message lists, parcel by parcel.
        QVERIFY(dispositivo.open(QIODevice::ReadOnly));
        const int stampati = int(dispositivo.readAll().count("^XZ"));
        QVERIFY2(stampati >= 3 && stampati < 10, qPrintable(QString::number(stampati)));
        QCOMPARE(m_interazione->messaggi.size(), 1);
        const QStringList righe = m_interazione->messaggi.first().split(QLatin1Char('\n'));
        QCOMPARE(righe.value(0), QStringLiteral("Stampa annullata."));
        QCOMPARE(righe.value(1), QStringLiteral("Colli stampati (%1 di 200):").arg(stampati));
        static const QRegularExpression collo(QStringLiteral("^Spedizione .+, collo (\\d+)/(\\d+) \\((\\d+)\\)$"));
        for (int k = 0; k < stampati; ++k) {
            const QRegularExpressionMatch m = collo.match(righe.value(2 + k));
            QVERIFY2(m.hasMatch(), qPrintable(righe.value(2 + k)));
            const int n = k < 2 ? k + 1 : k - 1;
            QCOMPARE(m.captured(1).toInt(), n);
            QCOMPARE(m.captured(2).toInt(), k < 2 ? 2 : 100);
        }
        QVERIFY2(righe.value(2 + stampati).startsWith(QStringLiteral("Restano da stampare")),
                 qPrintable(righe.value(2 + stampati)));

        // The two-parcel order moved to send; the others stay to print.
        QCOMPARE(numeroInTab(schede()->tabText(1)), 2);
        QCOMPARE(numeroInTab(schede()->tabText(2)), inviaPrima + 1);
        bool inviato = false;
        for (const TBeanSpedizione* o : scheda<TFrameInvia>().modello->listBeanSpedizioneVisualizzati())
            inviato = inviato || o->cvDbBeanSpedizione.cvDbid_spedizione == primo;
        QVERIFY(inviato);
    }

    // The thermal printer is not there: the window asks whether to print the
    // same parcels on A4; Yes opens the sheet and moves the order to send,
    // No shows the printer's failure and leaves the order to print.
    void stampanteTermicaGuastaPropostaA4_data()
    {
        QTest::addColumn<bool>("risposta");
        QTest::newRow("Sì") << true;
        QTest::newRow("No") << false;
    }
    void stampanteTermicaGuastaPropostaA4()
    {
        QFETCH(bool, risposta);
        avviaLog();
        QVERIFY(accediDemoDaFinestra(QStringLiteral("ORVALIS")));
        SessionLib()->formatoStampaEtichetta = QStringLiteral("ZPL_10x15");
        SessionLib()->urlStampanteZpl = QStringLiteral("/dev/usb/corvane-lp9");
        QVERIFY(mostraMainForm());
        cliccaScheda(schede(), 1);
        TFrameStampa& stampa = scheda<TFrameStampa>();
        cliccaCella(stampa.GridOrdini, OrdiniGridModel::ColSelezione, 0);
        const int32_t id = stampa.modello->ordiniSelezionati().front()->cvDbBeanSpedizione.cvDbid_spedizione;
        const int inviaPrima = numeroInTab(schede()->tabText(2));
        m_interazione->risposte = {risposta};

        QTest::mouseClick(stampa.BtnStampaEtichette, Qt::LeftButton);

        QCOMPARE(m_interazione->domande.size(), 1);
        const QString domanda = m_interazione->domande.first();
        QVERIFY2(domanda.startsWith(QStringLiteral("Errore di stampa dell'etichetta: ")), qPrintable(domanda));
        QVERIFY2(domanda.endsWith(
                     QStringLiteral("Stampare adesso su foglio A4 (A4_4) le etichette dei colli non stampati?")),
                 qPrintable(domanda));
        const QStringList aperti = m_documenti->aperti();
        bool inviato = false;
        for (const TBeanSpedizione* o : scheda<TFrameInvia>().modello->listBeanSpedizioneVisualizzati())
            inviato = inviato || o->cvDbBeanSpedizione.cvDbid_spedizione == id;
        if (risposta) {
            QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
            QCOMPARE(aperti.size(), 1);
            QVERIFY(aperti.first().endsWith(QLatin1String(".pdf")));
            QCOMPARE(numeroInTab(schede()->tabText(2)), inviaPrima + 1);
            QVERIFY(inviato);
        } else {
            QCOMPARE(m_interazione->messaggi.size(), 1);
            QVERIFY2(m_interazione->messaggi.first().startsWith(QStringLiteral("Errore di stampa dell'etichetta: ")),
                     qPrintable(messaggi()));
            QVERIFY2(m_interazione->messaggi.first().endsWith(QStringLiteral("Nessun collo è stato stampato.")),
                     qPrintable(messaggi()));
            QVERIFY(aperti.isEmpty());
            QCOMPARE(numeroInTab(schede()->tabText(2)), inviaPrima);
            QVERIFY(!inviato);
        }
    }

private:
    QString m_stampante;
};

CORVANE_MAIN_FINESTRE(StampaTest)
#include "stampa_test.moc"

// The sheet's picture in the print flow: STAMPA and Ristampa on an A4 format
// show the slots of the sheet with the remembered first free slot; the
// operator takes it with Enter or picks another with a click, the arrows or
// the slot's number, and the labels start there. Driven with real keys on
// the focused picture and clicks on its slots; the sheet is read back.

#include "support/finestre.h"

#include "documents/etichetteattese.h"
#include "documents/verificaetichette.h"
#include "platform/inifile.h"
#include "session/manager.h"
#include "session/sessionlib.h"
#include "ui/foglioslotdialog.h"
#include "ui/frameinvia.h"
#include "ui/framestampa.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The settings section and key where the first free slot of the sheet is kept between prints.
constexpr auto kSezione = "Stampa";
constexpr auto kChiave = "prossimo_slot_libero";

// Looks the order up again by shipment id among the orders that are neither cancelled nor
// completed, and returns nullptr when none matches.
TBeanSpedizione* ordineConId(int32_t id)
{
    for (const auto& o : Manager()->listaTuttiGliOrdiniTranneAnnullatiECompletati)
        if (o->cvDbBeanSpedizione.cvDbid_spedizione == id)
            return o.get();
    return nullptr;
}

} // namespace

class FoglioSlotTest : public QObject, BancoFinestre {
    Q_OBJECT

    QString slotRicordato() const
    {
        // Reads the stored slot as text, which is an empty QString when the key was never written.
        return IniFile(m_documenti->iniPath()).readString(QLatin1String(kSezione), QLatin1String(kChiave));
    }
    void ricorda(int slot) const
    {
        IniFile ini(m_documenti->iniPath());
        // The value is saved to the file at once, so the print flow reads it from disk when the
        // picture opens.
        ini.writeString(QLatin1String(kSezione), QLatin1String(kChiave), QString::number(slot));
        ini.save();
    }

    // The gestures of a person on the open picture: "clic:N" clicks slot N,
    // "doppio:N" double-clicks it, "OK" clicks the button, the other words
    // are keys (premi).
    static void eseguiGesti(QWidget* finestra, const QString& sequenza)
    {
        auto* dialogo = qobject_cast<FoglioSlotDialog*>(finestra);
        QVERIFY(dialogo);
        for (const QString& gesto : sequenza.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (gesto.startsWith(QLatin1String("clic:")) || gesto.startsWith(QLatin1String("doppio:"))) {
                // Gestures count slots from 1 but rettangoloPosto takes a zero-based index, so
                // "clic:3" clicks index 2.
                const int posto = gesto.section(QLatin1Char(':'), 1).toInt() - 1;
                const QRect r = dialogo->Foglio->rettangoloPosto(posto);
                // An empty rectangle means the slot is not on this sheet, so the test stops rather
                // than click beside the picture.
                QVERIFY(!r.isEmpty());
                if (gesto.startsWith(QLatin1String("doppio:")))
                    QTest::mouseDClick(dialogo->Foglio, Qt::LeftButton, {}, r.center());
                else
                    QTest::mouseClick(dialogo->Foglio, Qt::LeftButton, {}, r.center());
            } else if (gesto == QLatin1String("OK")) {
                QTest::mouseClick(dialogo->BtnOk, Qt::LeftButton);
            } else {
                // Any other word goes to premi unchanged, such as "Return", "Down" or "T:2".
                premi(gesto);
            }
        }
    }

private slots:
    void init()
    {
        avviaBanco();
        m_interazione->foglioVero = true;
    }
    void cleanup() { chiudiBanco(); }

    void sceltaDelPosto_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<bool>("ristampa");
        QTest::addColumn<int>("ricordato"); // in the settings before the print
        QTest::addColumn<int>("proposta");  // what the picture offers
        QTest::addColumn<QString>("gesti");
        QTest::addColumn<int>("occupati"); // -1: the print is given up

        // The ricordato, proposta and occupati columns are zero-based. In the row with "Down Right
        // Return", slot 1 (index 0) goes down to index 2 in the two-by-two sheet, then right to
        // index 3. In the row with ricordato 3 on A4_1x3, the value lies past the three slots and
        // the proposal falls back to 0.
        QTest::newRow("A4_4 STAMPA, Invio accetta la proposta") << "A4_4" << false << 2 << 2 << "Return" << 2;
        QTest::newRow("A4_4 STAMPA, clic sul posto 3 e OK") << "A4_4" << false << 0 << 0 << "clic:3 OK" << 2;
        QTest::newRow("A4_4 STAMPA, giù e destra dal posto 1") << "A4_4" << false << 0 << 0 << "Down Right Return" << 3;
        QTest::newRow("A4_1x3 STAMPA, il numero del posto") << "A4_1x3" << false << 0 << 0 << "T:2 Return" << 1;
        QTest::newRow("A4_1x3 STAMPA, ricordato oltre il foglio") << "A4_1x3" << false << 3 << 0 << "Return" << 0;
        QTest::newRow("A4_4 Ristampa, clic sul posto 3 e Invio") << "A4_4" << true << 1 << 1 << "clic:3 Return" << 2;
        QTest::newRow("A4_1x3 Ristampa, cambia posto e OK") << "A4_1x3" << true << 0 << 0 << "clic:2 clic:3 OK" << 2;
        QTest::newRow("A4_4 Ristampa, doppio clic sul posto 2") << "A4_4" << true << 3 << 3 << "doppio:2" << 1;
        QTest::newRow("A4_4 STAMPA, Esc non stampa") << "A4_4" << false << 1 << 1 << "clic:4 Escape" << -1;
        QTest::newRow("A4_4 Ristampa, Esc non stampa") << "A4_4" << true << 3 << 3 << "Escape" << -1;
    }

    void sceltaDelPosto()
    {
        QFETCH(QString, formato);
        QFETCH(bool, ristampa);
        QFETCH(int, ricordato);
        QFETCH(int, proposta);
        QFETCH(QString, gesti);
        QFETCH(int, occupati);
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        SessionLib()->formatoStampaEtichetta = formato;
        // Stored before the click, so the proposal the picture makes comes from this value.
        ricorda(ricordato);
        const auto tipo =
            formato == QLatin1String("A4_4") ? TFormatoStampaEtichetta::A4_4 : TFormatoStampaEtichetta::A4_1x3;
        const int posti = tipo == TFormatoStampaEtichetta::A4_4 ? 4 : 3;
        // copie is how many slots each parcel takes, as used by the remembered-slot formula at the
        // end.
        const int copie = tipo == TFormatoStampaEtichetta::A4_4 ? 1 : 3;

        TFrameOrdini* scheda = nullptr;
        QPushButton* pulsante = nullptr;
        // Ristampa lives on the third tab (TFrameInvia) and STAMPA on the second (TFrameStampa).
        if (ristampa) {
            schede()->setCurrentIndex(2);
            scheda = &this->scheda<TFrameInvia>();
            pulsante = this->scheda<TFrameInvia>().BtnRistampaEtichette;
        } else {
            schede()->setCurrentIndex(1);
            scheda = &this->scheda<TFrameStampa>();
            pulsante = this->scheda<TFrameStampa>().BtnStampaEtichette;
        }
        // Ticks the first row, and exactly one order must end up selected.
        cliccaCella(scheda->GridOrdini, OrdiniGridModel::ColSelezione, 0);
        const auto selezionati = scheda->modello->ordiniSelezionati();
        QCOMPARE(selezionati.size(), size_t(1));
        const int32_t id = selezionati.front()->cvDbBeanSpedizione.cvDbid_spedizione;
        // The state before printing is kept so the Escape rows can prove the order is unchanged.
        const int statoPrima = selezionati.front()->cvDbBeanSpedizione.cvDbid_spedizione_stato;

        // Registered before the click that opens the picture; the checks and gestures below run
        // while the picture is open.
        quandoSiApre([&](QWidget* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Posti già usati sul foglio"));
            // The keys go to the picture at once.
            QWidget* fuoco = QApplication::focusWidget();
            QVERIFY(fuoco);
            QCOMPARE(fuoco->objectName(), QStringLiteral("FoglioSlot"));
            auto* dialogo = qobject_cast<FoglioSlotDialog*>(w);
            QVERIFY(dialogo);
            QCOMPARE(dialogo->occupati(), proposta);
            // The label counts from 1: a proposal of index 2 reads "posto 3".
            QVERIFY(dialogo->LabelScelta->text().contains(QStringLiteral("posto %1").arg(proposta + 1)));
            // The slots in the sheet's own arrangement: two columns of two,
            // or one column of three.
            const QRect primo = dialogo->Foglio->rettangoloPosto(0);
            const QRect secondo = dialogo->Foglio->rettangoloPosto(1);
            // Four slots sit two to a row, so slot 2 lies right of slot 1 at the same height;
            // three slots stack, so slot 2 lies below slot 1 at the same left edge.
            if (posti == 4)
                QVERIFY(secondo.left() > primo.right() && qAbs(secondo.top() - primo.top()) <= 1);
            else
                QVERIFY(secondo.top() > primo.bottom() && qAbs(secondo.left() - primo.left()) <= 1);
            eseguiGesti(w, gesti);
        });
        QTest::mouseClick(pulsante, Qt::LeftButton);
        // The interaction saw exactly one proposal, the expected one.
        QCOMPARE(m_interazione->proposteSlot, QList<int>{proposta});

        // Escape gives up the print: no message, no document opened, the stored slot unchanged and
        // the order still in its old state.
        if (occupati < 0) {
            QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
            QVERIFY(m_documenti->aperti().isEmpty());
            QCOMPARE(slotRicordato(), QString::number(ricordato));
            TBeanSpedizione* o = ordineConId(id);
            QVERIFY(o);
            QCOMPARE(o->cvDbBeanSpedizione.cvDbid_spedizione_stato, statoPrima);
            return;
        }
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
        const QStringList aperti = m_documenti->aperti();
        QCOMPARE(aperti.size(), 1);
        TBeanSpedizione* o = ordineConId(id);
        QVERIFY(o);
        // A finished print moves the order to DaInviare.
        QCOMPARE(o->cvDbBeanSpedizione.cvDbid_spedizione_stato, int(TSpedizioneStato::DaInviare));
        // Every barcode read back from the slot the operator chose on.
        const auto difetti =
            VerificaEtichette::verificaFilePdf(aperti.front(), VerificaEtichette::etichetteA4({o}, tipo, occupati));
        QVERIFY2(difetti.empty(), qPrintable(VerificaEtichette::testo(difetti)));
        const int colli = int(o->cvDbBeanSpedizione.listcollo.size());
        // The next free slot wraps around the sheet. On A4_4, starting at 3 with 2 parcels gives
        // (3 + 2·1) % 4 = 1; on A4_1x3, starting at 1 with 1 parcel gives (1 + 1·3) % 3 = 1.
        QCOMPARE(slotRicordato(), QString::number((occupati + colli * copie) % posti));
    }

    // The thermal labels have no sheet: no picture, nothing remembered.
    void zplSenzaFoglio()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        SessionLib()->formatoStampaEtichetta = QStringLiteral("ZPL_10x15");
        // The ZPL printer address is a file in the private folder, so a written file shows that
        // the labels went out.
        SessionLib()->urlStampanteZpl = m_documenti->path() + QStringLiteral("/stampante.zpl");
        schede()->setCurrentIndex(2);
        TFrameInvia& invia = scheda<TFrameInvia>();
        cliccaCella(invia.GridOrdini, OrdiniGridModel::ColSelezione, 0);
        QTest::mouseClick(invia.BtnRistampaEtichette, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
        QVERIFY(m_interazione->proposteSlot.isEmpty());
        QVERIFY(QFile::exists(m_documenti->path() + QStringLiteral("/stampante.zpl")));
        // The settings were created with only the server line, so an empty value shows the ZPL
        // print stored no slot.
        QCOMPARE(slotRicordato(), QString());
    }
};

CORVANE_MAIN_FINESTRE(FoglioSlotTest)
#include "foglioslot_test.moc"

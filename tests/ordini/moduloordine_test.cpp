/*
 * Tests the order form's logic. It covers the fixed-day delivery rule, how service check boxes
 * enable and disable each other, turning a stored order into form data and back, the address-book
 * model, and reading and showing decimal fields. An order goes through datiDaOrdine into a
 * DatiModuloOrdine, the test changes some fields, and ordineModificatoDaDati or ordineNuovoDaDati
 * builds the order to send. The assigned flags on that order show which fields would go on the
 * wire. Both builders read the current customer from a TSessionLib, which the FormToBean fixture
 * fills with one logged-in customer.
 */
#include "session/sessionlib.h"
#include "ordini/moduloordine.h"
#include "ordini/rubrica.h"
#include "ordini/verificaspedizione.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using S = TIdServizioSupplemento;

QDate giorno(int anno, int mese, int g)
{
    return QDate(anno, mese, g);
}

// Converts a date to the stored day count, a double counted from 1899-12-30, so 1899-12-31 gives
// 1.0. The expected values are compared in this form with cvDbdata_richiesta_consegna and
// cvDbdata_ordine.
double giorni(const QDate& d)
{
    return double(QDate(1899, 12, 30).daysTo(d));
}

// Appends one supplementary service to the order. The order's list takes ownership through the
// unique_ptr. The parameter is empty unless given, as for CONSPIA in the demo order.
void aggiungiServizio(TBeanSpedizione& o, S id, const QString& parametro = {})
{
    auto s = std::make_unique<TCvDbBeanspedizione_servizio_supplemento>();
    s->setCvDbid_servizio_supplemento(int(id));
    s->setCvDbparametro(parametro);
    o.listServiziSupplementi.push_back(std::move(s));
}

// Builds a complete order: id 41, state 2, courier 1. The sender note holds a CRLF so the tests
// can see it flattened. The requested delivery date of 2020-03-06 is in the past. It carries two
// services, CONSPIA and GIORNSTAB, the latter with parameter "P".
std::unique_ptr<TBeanSpedizione> ordineDemo()
{
    auto o = std::make_unique<TBeanSpedizione>();
    auto& s = o->cvDbBeanSpedizione;
    s.cvDbid_spedizione = 41;
    s.cvDbid_spedizione_stato = 2;
    s.cvDbid_corriere = 1;
    s.cvDbmitt_nome = QStringLiteral("Bottega Artigiana Sant'Agata");
    s.cvDbmitt_indirizzo1 = QStringLiteral("Via dell'Indipendenza 12");
    s.cvDbmitt_cap = QStringLiteral("40121");
    s.cvDbmitt_citta = QStringLiteral("Bologna");
    s.cvDbmitt_provincia = QStringLiteral("BO");
    s.cvDbmitt_nazione = QStringLiteral("IT");
    s.cvDbmitt_note = QStringLiteral("Citofonare\r\nretro");
    s.cvDbdest_nome = QStringLiteral("Niccolò Bianchi");
    s.cvDbdest_indirizzo1 = QStringLiteral("Corso Italia 2");
    s.cvDbdest_cap = QStringLiteral("20121");
    s.cvDbdest_citta = QStringLiteral("Milano");
    s.cvDbdest_provincia = QStringLiteral("MI");
    s.cvDbdest_nazione = QStringLiteral("IT");
    s.cvDbrif_cliente = QStringLiteral("R7");
    s.cvDbrif_ordine_cliente = QStringLiteral("A12");
    s.cvDbn_colli = 2;
    s.cvDbpeso = 2.5;
    s.cvDbvolume = 0.125;
    s.cvDbcontrassegno = 5;
    s.cvDbimporto_contrassegno = 99999.5;
    s.cvDbdata_richiesta_consegna = giorni(giorno(2020, 3, 6));
    aggiungiServizio(*o, S::CONSPIA);
    aggiungiServizio(*o, S::GIORNSTAB, QStringLiteral("P"));
    return o;
}

} // namespace

TEST(GiornoStabilito, NeverBeforeTwoDaysNeverOnWeekends)
{
    // 2026-12-14 is a Monday. Every expected result is at least two days after oggi and moved to
    // the next Monday when it falls on a weekend. In the sixth case, oggi is Thursday, so the
    // earliest day is Saturday, and Friday is pushed to Monday. An invalid date is treated like a
    // past one.
    const QDate lunedi = giorno(2026, 12, 14);
    struct Caso {
        QDate data, oggi, attesa;
    } casi[] = {
        {lunedi.addDays(1), lunedi, lunedi.addDays(2)},            // tomorrow: two days ahead (Wednesday)
        {lunedi.addDays(-3), lunedi, lunedi.addDays(2)},           // past
        {lunedi.addDays(5), lunedi, lunedi.addDays(7)},            // Saturday: Monday
        {lunedi.addDays(6), lunedi, lunedi.addDays(7)},            // Sunday: Monday
        {lunedi.addDays(4), lunedi, lunedi.addDays(4)},            // Friday stays
        {lunedi.addDays(4), lunedi.addDays(3), lunedi.addDays(7)}, // Thursday + 2 = Saturday: Monday
        {QDate(), lunedi, lunedi.addDays(2)},
    };
    // The failing date is printed so the case that broke can be read from the output.
    for (const Caso& c : casi)
        EXPECT_EQ(regolaGiornoStabilito(c.data, c.oggi), c.attesa) << c.data.toString().toStdString();
}

// The boxes: with "Consegna al piano" checked, the 9 o'clock box and the
// scheduled delivery stay usable and the registered letter does not; with
// "Raccomandata", its ADR twin and every delivery box are disabled.
TEST(CaselleServizi, CompatibilityRuleOnTheBoxes)
{
    // Turns a list of service ids into a SpunteServizi, ticking the box that indiceCasella gives
    // for each id.
    auto spunte = [](std::initializer_list<S> servizi) {
        SpunteServizi s{};
        for (S id : servizi)
            s[size_t(indiceCasella(id))] = true;
        return s;
    };
    // Looks a box up by its caption rather than its index. A caption not found is a test failure,
    // not a silent false, so renaming a box cannot make an expectation pass by accident.
    auto abilitata = [](const SpunteServizi& a, const char* didascalia) {
        for (size_t i = 0; i < caselleServizi().size(); ++i)
            if (std::string_view(caselleServizi()[i].didascalia) == didascalia)
                return a[i];
        ADD_FAILURE() << didascalia;
        return false;
    };
    // The second argument 0 is the "another courier" case further down, where only ticked boxes
    // stay usable. With 1, the compatibility rules apply.
    const SpunteServizi piano = caselleAbilitate(spunte({S::CONSPIA}), 1, 1);
    EXPECT_TRUE(abilitata(piano, "Consegna entro le 9"));
    EXPECT_TRUE(abilitata(piano, "Consegna programmata"));
    EXPECT_FALSE(abilitata(piano, "Raccomandata"));
    const SpunteServizi rac = caselleAbilitate(spunte({S::RAC}), 1, 1);
    EXPECT_TRUE(abilitata(rac, "Raccomandata"));
    EXPECT_FALSE(abilitata(rac, "Raccomandata ADR"));
    // From index 4 on, every box must be disabled while "Raccomandata" is ticked. Indices 1 and 3
    // are the "Raccomandata Uno" pair seen in the next test.
    for (size_t i = 4; i < caselleServizi().size(); ++i)
        EXPECT_FALSE(rac[i]) << caselleServizi()[i].didascalia;
    // A Saturday delivery with an appointment still allows delivery to the floor but not evening
    // delivery.
    const SpunteServizi sabato = caselleAbilitate(spunte({S::CONSSAB, S::APPUNT}), 1, 1);
    EXPECT_TRUE(abilitata(sabato, "Consegna al piano"));
    EXPECT_FALSE(abilitata(sabato, "Consegna di sera"));
    // Another courier: only the checked boxes stay usable.
    const SpunteServizi altro = caselleAbilitate(spunte({S::CONSPIA}), 0, 1);
    EXPECT_TRUE(abilitata(altro, "Consegna al piano"));
    EXPECT_FALSE(abilitata(altro, "Consegna entro le 9"));
    // The ids come back in the order the boxes are listed, one per ticked box.
    EXPECT_EQ(GetListServiziSupplementoAttivati(spunte({S::RAC1, S::CONSPIA}), 1),
              (std::vector<int>{int(S::RAC1), int(S::CONSPIA)}));
    // Box 3 alone expands into two services, RAC1 plus ADR. The reverse mapping in datiDaOrdine
    // turns that pair back into box 3.
    SpunteServizi adr{};
    adr[3] = true;
    EXPECT_EQ(GetListServiziSupplementoAttivati(adr, 1), (std::vector<int>{int(S::RAC1), int(S::ADR)}));
    // With the other-courier value, no services are produced at all.
    EXPECT_TRUE(GetListServiziSupplementoAttivati(adr, 0).empty());
}

TEST(DatiModulo, BeanToFormFillsBoxesNotesOnOneLine)
{
    auto o = ordineDemo();
    // Adding RAC1 and ADR must tick only the ADR box (index 3), not the plain one (index 1).
    aggiungiServizio(*o, S::RAC1);
    aggiungiServizio(*o, S::ADR);
    const DatiModuloOrdine d = datiDaOrdine(*o);
    // Each of CR and LF became one space, giving two spaces between the words.
    EXPECT_EQ(d.ritiro.note, QStringLiteral("Citofonare  retro"));
    EXPECT_EQ(d.consegna.nome, QStringLiteral("Niccolò Bianchi"));
    EXPECT_EQ(d.colli, 2);
    EXPECT_EQ(d.peso, 2.5);
    EXPECT_EQ(d.contrassegno, 5);
    EXPECT_TRUE(d.servizi[size_t(indiceCasella(S::CONSPIA))]);
    EXPECT_TRUE(d.servizi[3]);  // "Raccomandata Uno ADR"
    EXPECT_FALSE(d.servizi[1]); // not "Raccomandata Uno"
    // The GIORNSTAB parameter "P" maps to 1. NewOrderSetsEveryFieldTrimmed shows that 0 maps back
    // to "M".
    EXPECT_EQ(d.mattinaPomeriggio, 1);
    EXPECT_EQ(d.giornoStabilito, giorno(2020, 3, 6)); // as stored, even in the past

    // Another courier: still SDA on screen, no services.
    o->cvDbBeanSpedizione.cvDbid_corriere = 3;
    const DatiModuloOrdine altro = datiDaOrdine(*o);
    EXPECT_TRUE(altro.sda);
    EXPECT_EQ(altro.servizi, SpunteServizi{});
}

class FormToBean : public ::testing::Test {
protected:
    // The session gets one user with one customer (id 3, courier account 9) and selects it as
    // current. ordineNuovoDaDati copies these ids into the new order.
    void SetUp() override
    {
        auto utente = std::make_unique<TBeanUtente>();
        auto cliente = std::make_unique<TCvDbBeancliente>();
        cliente->cvDbid_cliente = 3;
        cliente->cvDbcod_cliente = QStringLiteral("ORVALIS");
        cliente->cvDbid_account_corriere = 9;
        utente->listClienti.push_back(std::move(cliente));
        m_session.impostaDatiLogin(std::move(utente), {}, {}, {});
        m_session.indiceClienteCorrente = 0;
    }
    TSessionLib m_session;
};

// Saving without a change sends only the fixed day (and the note whose line
// break became a space); each changed field goes alone, trimmed. Decimals are
// doubles from the order to the wire: a stored 1,2345 kg is not rounded, a
// typed 1,3 is sent as 1.3, not as its single-precision neighbour.
TEST_F(FormToBean, DetailAssignsOnlyChangedFields)
{
    // An untouched form still assigns the note, because flattening changed it, and the requested
    // day. No other field is sent. The id 41 is carried without being marked assigned.
    const auto o = ordineDemo();
    DatiModuloOrdine d = datiDaOrdine(*o);
    auto senza = ordineModificatoDaDati(d, *o, m_session);
    const auto& s = senza->cvDbBeanSpedizione;
    EXPECT_EQ(s.cvDbid_spedizione, 41);
    EXPECT_FALSE(s.assignedid_spedizione);
    EXPECT_FALSE(s.assignedid_spedizione_stato);
    EXPECT_FALSE(s.assignedmitt_nome);
    EXPECT_FALSE(s.assignedpeso);
    EXPECT_FALSE(s.assignedvolume);
    EXPECT_FALSE(s.assignedimporto_contrassegno);
    EXPECT_TRUE(s.assignedmitt_note);              // the line break became spaces
    EXPECT_EQ(s.cvDbmitt_note, QStringLiteral("Citofonare  retro"));
    EXPECT_TRUE(s.assigneddata_richiesta_consegna);
    EXPECT_FALSE(s.assignedid_cliente);
    EXPECT_FALSE(s.assigneddata_ordine);
    ASSERT_EQ(senza->listServiziSupplementi.size(), 2u);
    // Copied services are stamped with the order's id, and their parameter is kept.
    EXPECT_EQ(senza->listServiziSupplementi[0]->cvDbid_spedizione, 41);
    EXPECT_EQ(senza->listServiziSupplementi[1]->cvDbparametro, QStringLiteral("P"));

    // Only the city changes, surrounded by spaces. It is sent trimmed, while the untouched
    // postcode stays unassigned with its stored value.
    d.consegna.citta = QStringLiteral("  Sesto San Giovanni ");
    d.peso = 1.3;
    auto cambiato = ordineModificatoDaDati(d, *o, m_session);
    const auto& c = cambiato->cvDbBeanSpedizione;
    EXPECT_TRUE(c.assigneddest_citta);
    EXPECT_EQ(c.cvDbdest_citta, QStringLiteral("Sesto San Giovanni"));
    EXPECT_FALSE(c.assigneddest_cap);
    EXPECT_EQ(c.cvDbdest_cap, QStringLiteral("20121"));
    EXPECT_TRUE(c.assignedpeso);
    // Compared exactly to the double 1.3, which catches any pass through single precision.
    EXPECT_EQ(c.cvDbpeso, 1.3);
    // The assigned-only check passes on a partial order.
    const TMxEsito e = verificaDatiSpedizione(*cambiato, false, true, m_session, {});
    EXPECT_EQ(e.ResError.contains(QLatin1String("obbligatori")), false);
}

TEST_F(FormToBean, NewOrderSetsEveryFieldTrimmed)
{
    // A new order starts from a default form. Only the fields set below carry values, so the rest
    // show what ordineNuovoDaDati fills in.
    DatiModuloOrdine d;
    d.ritiro.nome = QStringLiteral("  Orvalis ");
    d.ritiro.note = QStringLiteral("  al piano ");
    d.consegna.telefono = QStringLiteral(" 051 123456 ");
    d.rifSpedizione = QStringLiteral(" R1 ");
    d.servizi[size_t(indiceCasella(S::CONSPROG))] = true;
    d.servizi[size_t(indiceCasella(S::GIORNSTAB))] = true;
    d.giornoStabilito = giorno(2030, 1, 7);
    d.mattinaPomeriggio = 0;
    QString errore;
    const auto o = ordineNuovoDaDati(d, m_session, errore);
    ASSERT_TRUE(o);
    const auto& s = o->cvDbBeanSpedizione;
    EXPECT_EQ(s.cvDbmitt_nome, QStringLiteral("Orvalis"));
    // The note and the shipment reference are expected with their spaces kept, while the names and
    // phone numbers are trimmed.
    EXPECT_EQ(s.cvDbmitt_note, QStringLiteral("  al piano "));
    EXPECT_EQ(s.cvDbdest_telefono, QStringLiteral("051 123456"));
    EXPECT_EQ(s.cvDbrif_cliente, QStringLiteral(" R1 "));
    // Fields left empty on a new order are still marked assigned.
    EXPECT_TRUE(s.assigneddest_indirizzo2);
    EXPECT_EQ(s.cvDbid_cliente, 3);
    EXPECT_EQ(s.cvDbid_account_corriere, 9);
    // The new order gets state 1. With colli and peso left at their form defaults, it gets 1
    // parcel and 0.01 kg.
    EXPECT_EQ(s.cvDbid_spedizione_stato, 1);
    EXPECT_EQ(s.cvDbn_colli, 1);
    EXPECT_EQ(s.cvDbpeso, 0.01);
    EXPECT_EQ(s.cvDbdata_richiesta_consegna, giorni(giorno(2030, 1, 7)));
    // The order date is today's day count.
    EXPECT_EQ(s.cvDbdata_ordine, giorni(QDate::currentDate()));
    ASSERT_EQ(o->listServiziSupplementi.size(), 2u);
    // CONSPROG is sent with "11111" and GIORNSTAB with "M" for mattinaPomeriggio 0. Services come
    // in box order.
    EXPECT_EQ(o->listServiziSupplementi[0]->cvDbparametro, QStringLiteral("11111"));
    EXPECT_EQ(o->listServiziSupplementi[1]->cvDbparametro, QStringLiteral("M"));
    // Services of a new order have no shipment id yet.
    EXPECT_FALSE(o->listServiziSupplementi[0]->assignedid_spedizione);

    // With no current customer (index -1), no order is built and the error text is set.
    m_session.indiceClienteCorrente = -1;
    EXPECT_FALSE(ordineNuovoDaDati(d, m_session, errore));
    EXPECT_EQ(errore, QStringLiteral("Cliente non definito"));
}

TEST(Rubrica, ChecksBelongToEntriesAcrossLoads)
{
    RubricaModel m;
    auto voce = [](int id, const char* nome) {
        VoceRubrica v;
        v.id = id;
        v.campi.nome = QLatin1String(nome);
        return v;
    };
    m.setVoci({voce(1, "Alfa"), voce(2, "Beta"), voce(3, "Gamma")});
    // Ticks are toggled by row. idSelezionati returns them in ticking order, so Gamma (3) comes
    // before Alfa (1).
    m.toggleSelezione(2);
    m.toggleSelezione(0);
    EXPECT_EQ(m.idSelezionati(), (std::vector<int32_t>{3, 1}));
    // A new search lists other entries: Gamma stays checked where it now is,
    // Alfa is gone, the new first row is not checked.
    m.setVoci({voce(4, "Gamma bis"), voce(3, "Gamma")});
    EXPECT_EQ(m.idSelezionati(), std::vector<int32_t>{3});
    EXPECT_FALSE(m.isSelezionata(0));
    EXPECT_TRUE(m.isSelezionata(1));
    // selezionaSolo makes row 0 (id 4) the only tick, dropping Gamma. Called again on that row, it
    // clears the selection.
    m.selezionaSolo(0);
    EXPECT_EQ(m.idSelezionati(), std::vector<int32_t>{4});
    m.selezionaSolo(0);
    EXPECT_TRUE(m.idSelezionati().empty());
    EXPECT_EQ(RubricaModel::intestazione(RubricaModel::ColCitta), QStringLiteral("Città"));
    // The model exposes 12 columns, and ColCitta's header is "Città".
    EXPECT_EQ(m.columnCount(), 12);
}

TEST(Rubrica, AtLeastOneField)
{
    LatoIndirizzo vuoto;
    vuoto.nome = QStringLiteral("   ");
    // Fields holding only spaces do not count as filled in.
    EXPECT_FALSE(AlmenoUnCampoValorizzato(vuoto));
    vuoto.note = QStringLiteral("x");
    EXPECT_TRUE(AlmenoUnCampoValorizzato(vuoto));
    VoceRubrica inviata;
    // With default arguments there is no customer, so saving stops with "Cliente non definito".
    const TMxEsito e = SalvaAnagrafica(TipoRubrica::Mittenti, {}, {}, false, 0, inviata);
    EXPECT_EQ(e.ResError, QStringLiteral("Cliente non definito"));
}

// Values the operator did not touch come back as stored, whatever their
// decimals or however single precision would have changed them.
TEST_F(FormToBean, DetailKeepsStoredDecimalsUntouched)
{
    // Each row is a stored peso, volume, contrassegno amount and insured amount. The first row's
    // volume carries single-precision digits, and the third row holds the range limits.
    struct Caso {
        double peso, volume, importo, assicurazione;
    } casi[] = {
        {1.2345, 0.0399999991059303, 12.345, 2582.28},
        {0.04, 0.01, 99999.99, 0.1},
        {1000, 10, 100000, 0},
    };
    for (const Caso& c : casi) {
        auto o = ordineDemo();
        auto& s = o->cvDbBeanSpedizione;
        s.cvDbpeso = c.peso;
        s.cvDbvolume = c.volume;
        s.cvDbimporto_contrassegno = c.importo;
        s.cvDbimporto_assicurazione = c.assicurazione;
        // The round trip form-from-order then order-from-form must assign none of the four
        // decimals, and the stored values must stay bit-for-bit equal.
        const auto inviato = ordineModificatoDaDati(datiDaOrdine(*o), *o, m_session);
        const auto& i = inviato->cvDbBeanSpedizione;
        EXPECT_FALSE(i.assignedpeso || i.assignedvolume || i.assignedimporto_contrassegno
                     || i.assignedimporto_assicurazione)
            << c.peso;
        EXPECT_EQ(i.cvDbpeso, c.peso);
        EXPECT_EQ(i.cvDbvolume, c.volume);
    }
}

// One reading of a decimal for the forms, the grid and the command line:
// "," and "." are both the decimal separator; a text that is not one number
// is refused with a message naming the field, never guessed.
TEST(CampiDecimali, ReadAsTypedOrRefusedNamingTheField)
{
    // Each field gives its caption, range and maximum decimals: peso 0–1000 with 3, volume 0–10,
    // contrassegno with 2, and assicurazione up to 2582,28.
    const CampiDecimaliOrdine& campi = campiDecimaliOrdine();
    struct Caso {
        const CvlFormato::CampoDecimale* campo;
        const char* testo;
        bool valido;
        double atteso;
        const char* errore;
    } casi[] = {
        {&campi.peso, "2.5", true, 2.5, ""},
        {&campi.peso, "2,5", true, 2.5, ""},
        {&campi.peso, " 12,350 ", true, 12.35, ""},
        {&campi.peso, ",5", true, 0.5, ""},
        {&campi.peso, "1000", true, 1000, ""},
        {&campi.peso, "1.250,5", false, 0, "Peso (kg): \"1.250,5\" non è un numero valido"},
        {&campi.peso, "1,250.5", false, 0, "Peso (kg): \"1,250.5\" non è un numero valido"},
        {&campi.peso, "2,5,1", false, 0, "Peso (kg): \"2,5,1\" non è un numero valido"},
        {&campi.peso, "2.5 kg", false, 0, "Peso (kg): \"2.5 kg\" non è un numero valido"},
        {&campi.peso, "1e3", false, 0, "non è un numero valido"},
        {&campi.peso, "", false, 0, "Peso (kg): inserire un numero"},
        {&campi.peso, "1000,001", false, 0, "Peso (kg): il valore deve essere compreso tra 0 e 1000"},
        {&campi.peso, "-1", false, 0, "Peso (kg): il valore deve essere compreso tra 0 e 1000"},
        {&campi.peso, "1,2345", false, 0, "Peso (kg): al massimo 3 decimali"},
        {&campi.volume, "0.04", true, 0.04, ""},
        {&campi.volume, "0,04", true, 0.04, ""},
        {&campi.volume, "10,5", false, 0, "Volume (mc): il valore deve essere compreso tra 0 e 10"},
        {&campi.importoContrassegno, "12.50", true, 12.5, ""},
        {&campi.importoContrassegno, "99999,99", true, 99999.99, ""},
        {&campi.importoContrassegno, "12,505", false, 0, "Importo contr.: al massimo 2 decimali"},
        {&campi.importoContrassegno, "1.234,50", false, 0, "Importo contr.: \"1.234,50\" non è un numero valido"},
        {&campi.importoAssicurazione, "2582.28", true, 2582.28, ""},
        {&campi.importoAssicurazione, "2582,29", false, 0, "Assicurazione: il valore deve essere compreso tra 0 e 2582,28"},
        {&campi.importoAssicurazione, "abc", false, 0, "Assicurazione: \"abc\" non è un numero valido"},
    };
    for (const Caso& c : casi) {
        // v starts at -1 and is checked only for valid texts. For refused texts only the message
        // is checked, by substring, so "1e3" checks just the common tail.
        double v = -1;
        QString errore;
        const bool ok = CvlFormato::leggiDecimale(QString::fromUtf8(c.testo), *c.campo, v, errore);
        EXPECT_EQ(ok, c.valido) << c.testo << " " << errore.toStdString();
        if (c.valido)
            EXPECT_EQ(v, c.atteso) << c.testo;
        else
            EXPECT_TRUE(errore.contains(QString::fromUtf8(c.errore))) << c.testo << ": " << errore.toStdString();
    }
    // What is stored shows as typed: no single-precision digits.
    EXPECT_EQ(CvlFormato::numero(0.04), QStringLiteral("0,04"));
    // numero writes a comma as decimal separator and the shortest digits: 12.35 shows "12,35", and
    // 1000000 shows with no grouping.
    EXPECT_EQ(CvlFormato::numero(12.35), QStringLiteral("12,35"));
    EXPECT_EQ(CvlFormato::numero(0.01), QStringLiteral("0,01"));
    EXPECT_EQ(CvlFormato::numero(1.2345), QStringLiteral("1,2345"));
    EXPECT_EQ(CvlFormato::numero(1000000), QStringLiteral("1000000"));
    EXPECT_EQ(CvlFormato::numero(2582.28), QStringLiteral("2582,28"));
    // Values stored through the old single-precision boxes read as they were typed.
    EXPECT_EQ(CvlFormato::numero(double(0.04f)), QStringLiteral("0,04"));
    // A float widened to double must still show as typed, so numero cannot simply print every
    // double digit.
    EXPECT_EQ(CvlFormato::numero(double(0.01f)), QStringLiteral("0,01"));
    EXPECT_EQ(CvlFormato::numero(double(12.35f)), QStringLiteral("12,35"));
}

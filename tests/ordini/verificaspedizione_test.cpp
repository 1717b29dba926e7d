/*
 * Checks verificaDatiSpedizione on a shipment bean against the province, country and locality
 * lists of a session. Every failed rule adds a line to ResError. A postcode that does not fit its
 * province is instead put to the caller as a question through a callback, and the answer decides
 * the result. The file also covers the lookup helpers it uses, which combinations of supplement
 * services are allowed, the scheduled delivery texts, the move to the next working day and the
 * fallback for the scheduled delivery parameter.
 */
#include "session/sessionlib.h"
#include "ordini/verificaspedizione.h"

#include <QDate>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test gets a new session: provinces MI, BO, RM and SM; countries IT and SM; and one locality
// for each province.
class Verifica : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* sigla : {"MI", "BO", "RM", "SM"}) {
            m_session.listDbBeanprovincia.push_back(std::make_unique<TCvDbBeanprovincia>());
            m_session.listDbBeanprovincia.back()->setCvDbsigla(QLatin1String(sigla));
        }
        for (const char* sigla : {"IT", "SM"}) {
            m_session.listDbBeannazione.push_back(std::make_unique<TCvDbBeannazione>());
            m_session.listDbBeannazione.back()->setCvDbsigla(QLatin1String(sigla));
        }
        const struct {
            const char *cap, *provincia;
        } localita[] = {{"20121", "MI"}, {"40121", "BO "}, {"00184", "RM"}, {"47890", "SM"}};
        for (const auto& l : localita) {
            m_session.listDbBeanlocalita.push_back(std::make_unique<TCvDbBeanlocalita>());
            m_session.listDbBeanlocalita.back()->setCvDbcap(QLatin1String(l.cap));
            m_session.listDbBeanlocalita.back()->setCvDbprovincia(QLatin1String(l.provincia));
        }
    }

    // A complete, valid order: Bologna to Milan.
    static void completa(TBeanSpedizione& o)
    {
        // Sender BO/40121 and recipient MI/20121 match the fixture localities, so a complete order
        // passes with no question asked.
        auto& s = o.cvDbBeanSpedizione;
        s.setCvDbmitt_nome(QStringLiteral("Bottega"));
        s.setCvDbmitt_indirizzo1(QStringLiteral("Via dei Mille 1"));
        s.setCvDbmitt_cap(QStringLiteral("40121"));
        s.setCvDbmitt_citta(QStringLiteral("Bologna"));
        s.setCvDbmitt_provincia(QStringLiteral("BO"));
        s.setCvDbmitt_nazione(QStringLiteral("IT"));
        s.setCvDbdest_nome(QStringLiteral("Rossi"));
        s.setCvDbdest_indirizzo1(QStringLiteral("Corso Italia 2"));
        s.setCvDbdest_cap(QStringLiteral("20121"));
        s.setCvDbdest_citta(QStringLiteral("Milano"));
        s.setCvDbdest_provincia(QStringLiteral("MI"));
        s.setCvDbdest_nazione(QStringLiteral("IT"));
        s.setCvDbrif_cliente(QStringLiteral("ORD-1"));
        s.setCvDbn_colli(1);
        s.setCvDbpeso(2);
    }

    // Clears m_domande so that each call counts only its own questions; the callback records each
    // question and answers with risposta. The defaults check the weight, check every column and
    // answer yes.
    TMxEsito verifica(const TBeanSpedizione& o, bool peso = true, bool soloAssegnati = false, bool risposta = true)
    {
        m_domande.clear();
        return verificaDatiSpedizione(o, peso, soloAssegnati, m_session, [&](const QString& d) {
            m_domande << d;
            return risposta;
        });
    }

    // The service id is stored as an int in a new supplement row.
    static void aggiungiServizio(TBeanSpedizione& o, TIdServizioSupplemento id)
    {
        o.listServiziSupplementi.push_back(std::make_unique<TCvDbBeanspedizione_servizio_supplemento>());
        o.listServiziSupplementi.back()->setCvDbid_servizio_supplemento(int(id));
    }

    TSessionLib m_session;
    QStringList m_domande;
};

// Ends every message with "\n\r", the separator expected between lines in ResError and ResWarning.
QString righe(std::initializer_list<const char*> messaggi)
{
    QString r;
    for (const char* m : messaggi)
        r += QString::fromUtf8(m) + QStringLiteral("\n\r");
    return r;
}

} // namespace

// The 15 messages come in a fixed order: sender fields, recipient fields, reference, parcels,
// weight. No question is asked, so the postcode check is never reached when fields are missing.
TEST_F(Verifica, EmptyOrderListsEveryMissingFieldAndStops)
{
    TBeanSpedizione o;
    const TMxEsito e = verifica(o);
    EXPECT_FALSE(e.isOk);
    EXPECT_EQ(e.ResError,
              righe({"Nome mittente obbligatorio", "Indirizzo mittente obbligatorio", "CAP mittente obbligatorio",
                     "Città mittente obbligatoria", "Provincia mittente obbligatoria", "Nazione mittente obbligatoria",
                     "Nome destinatario obbligatorio", "Indirizzo destinatario obbligatorio",
                     "CAP destinatario obbligatorio", "Città destinatario obbligatoria",
                     "Provincia destinatario obbligatoria", "Nazione destinatario obbligatoria",
                     "Riferimento spedizione obbligatorio", "Numero colli non valido", "Peso spedizione non valido"}));
    EXPECT_TRUE(m_domande.isEmpty());
}

// Each case starts from the complete order and changes one thing. The limits shown are: 1000
// parcels pass and 1001 do not; weight 0 fails only when the weight is checked; a name of one
// space counts as filled; and a lower-case province is accepted.
TEST_F(Verifica, FieldRules)
{
    struct Case {
        const char* what;
        std::function<void(TBeanSpedizione&)> change;
        bool peso;
        QString error;
    } cases[] = {
        {"valid", [](auto&) {}, true, ""},
        {"1000 parcels", [](auto& o) { o.cvDbBeanSpedizione.setCvDbn_colli(1000); }, true, ""},
        {"1001 parcels", [](auto& o) { o.cvDbBeanSpedizione.setCvDbn_colli(1001); }, true, righe({"Numero colli eccessivo"})},
        {"weight 0 unchecked", [](auto& o) { o.cvDbBeanSpedizione.setCvDbpeso(0); }, false, ""},
        {"weight 0 checked", [](auto& o) { o.cvDbBeanSpedizione.setCvDbpeso(0); }, true, righe({"Peso spedizione non valido"})},
        {"blank name is not empty", [](auto& o) { o.cvDbBeanSpedizione.setCvDbdest_nome(QStringLiteral(" ")); }, true, ""},
        {"cash on delivery without amount", [](auto& o) { o.cvDbBeanSpedizione.setCvDbcontrassegno(5); }, true,
         righe({"Importo contrassegno non valido"})},
        {"no cash on delivery, no amount", [](auto& o) { o.cvDbBeanSpedizione.setCvDbcontrassegno(0); }, true, ""},
        {"registered letter, two parcels",
         [](auto& o) {
             o.cvDbBeanSpedizione.setCvDbn_colli(2);
             aggiungiServizio(o, TIdServizioSupplemento::RAC1);
         },
         true, righe({"Servizio raccomandata non disponibile per spedizioni multicollo"})},
        {"pickup SM with IT", [](auto& o) { o.cvDbBeanSpedizione.setCvDbmitt_provincia(QStringLiteral("SM")); }, true,
         righe({"Provincia e nazione di ritiro non coerenti"})},
        {"pickup BO with SM", [](auto& o) { o.cvDbBeanSpedizione.setCvDbmitt_nazione(QStringLiteral("SM")); }, true,
         righe({"Provincia e nazione di ritiro non coerenti"})},
        {"lower-case province", [](auto& o) { o.cvDbBeanSpedizione.setCvDbdest_provincia(QStringLiteral("mi")); }, true, ""},
        {"unknown province stops at the first", 
         [](auto& o) {
             // Both the province and the country are wrong, but only the province error appears,
             // so the lookup checks stop at the first failure.
             o.cvDbBeanSpedizione.setCvDbmitt_provincia(QStringLiteral("XX"));
             o.cvDbBeanSpedizione.setCvDbdest_nazione(QStringLiteral("FR"));
         },
         true, righe({"Provincia di ritiro non valida"})},
        {"unknown country", [](auto& o) { o.cvDbBeanSpedizione.setCvDbdest_nazione(QStringLiteral("FR")); }, true,
         righe({"Nazione di consegna non valida"})},
    };
    for (const auto& c : cases) {
        TBeanSpedizione o;
        completa(o);
        c.change(o);
        const TMxEsito e = verifica(o, c.peso);
        EXPECT_EQ(e.isOk, c.error.isEmpty()) << c.what;
        EXPECT_EQ(e.ResError, c.error) << c.what;
    }
}

// Fields written straight to the members after Pulisci are not checked in this mode, so an empty
// recipient name and a missing weight pass. The single-parcel rule for registered letters, and the
// province lookup, still apply.
TEST_F(Verifica, AssignedOnlyModeChecksOnlyAssignedColumns)
{
    TBeanSpedizione o;
    completa(o);
    o.cvDbBeanSpedizione.Pulisci();
    o.cvDbBeanSpedizione.cvDbdest_nome.clear();
    o.cvDbBeanSpedizione.cvDbn_colli = 2;
    EXPECT_TRUE(verifica(o, false, true).isOk);

    aggiungiServizio(o, TIdServizioSupplemento::RAC);
    EXPECT_EQ(verifica(o, false, true).ResError, righe({"Servizio raccomandata non disponibile per spedizioni multicollo"}));

    TBeanSpedizione vuoto;
    EXPECT_EQ(verifica(vuoto, false, true).ResError, righe({"Provincia di ritiro non valida"}))
        << "provinces are still checked";
}

// The postcode is trimmed before it goes into the question ("(99999)"). Answering no clears isOk,
// leaves ResError empty and records the cause in ResWarning.
TEST_F(Verifica, PostcodeMismatchIsAQuestion)
{
    TBeanSpedizione o;
    completa(o);
    o.cvDbBeanSpedizione.setCvDbdest_cap(QStringLiteral(" 99999 "));

    TMxEsito e = verifica(o, true, false, true);
    EXPECT_TRUE(e.isOk);
    ASSERT_EQ(m_domande.size(), 1);
    EXPECT_EQ(m_domande[0], QStringLiteral("Il CAP (99999) e la provincia (MI) della consegna non sono coerenti. Continuare lo stesso?"));

    e = verifica(o, true, false, false);
    EXPECT_FALSE(e.isOk);
    EXPECT_TRUE(e.ResError.isEmpty()) << "declining ends silently";
    EXPECT_EQ(e.ResWarning, righe({"CAP e provincia di consegna non coerenti"}));

    // With sender postcode 20121 against province BO, the pickup question comes first; the no ends
    // the check, so the delivery question is never asked.
    o.cvDbBeanSpedizione.setCvDbmitt_cap(QStringLiteral("20121"));
    e = verifica(o, true, false, false);
    EXPECT_EQ(e.ResWarning, righe({"CAP e provincia di ritiro non coerenti"})) << "the pickup is asked first";
    EXPECT_EQ(m_domande.size(), 1);
}

// Postcode matching ignores the case and trailing spaces of the province, and an empty postcode is
// always consistent. provinciaDaCap compares the postcode exactly, so " 40121" finds nothing. A
// padded " SM " still counts as San Marino.
TEST_F(Verifica, Lookups)
{
    EXPECT_TRUE(capProvinciaCoerenti(m_session, QStringLiteral("40121"), QStringLiteral("bo")));
    EXPECT_TRUE(capProvinciaCoerenti(m_session, QString(), QStringLiteral("MI")));
    EXPECT_FALSE(capProvinciaCoerenti(m_session, QStringLiteral("40121"), QStringLiteral("MI")));
    EXPECT_EQ(provinciaDaCap(m_session, QStringLiteral("40121")), QStringLiteral("BO "));
    EXPECT_EQ(provinciaDaCap(m_session, QStringLiteral(" 40121")), QString());
    EXPECT_TRUE(provinciaNazioneCoerenti(QStringLiteral("SM"), QStringLiteral(" SM ")));
    EXPECT_TRUE(provinciaNazioneCoerenti(QString(), QStringLiteral("FR")));
    EXPECT_FALSE(provinciaNazioneCoerenti(QStringLiteral("MI"), QStringLiteral("it")));

    TSessionLib vuota;
    // Validity depends only on the session's province list, so an empty session rejects even MI.
    EXPECT_FALSE(provinciaValida(vuota, QStringLiteral("MI")));
}

// Each case lists supplement ids. A duplicate RAC, RAC with CONSPIA or CONS9, and CONSSAB with
// APPUNT and CONSSERA are refused, while APPUNT and CONSSERA with CONSPIA are accepted.
TEST(ServiziSupplemento, CombinationsOfTheCourier)
{
    using S = TIdServizioSupplemento;
    struct Case {
        std::vector<S> servizi;
        bool ok;
    } cases[] = {
        {{}, true},
        {{S::CONSPIA, S::CONS9}, true},
        {{S::CONSPIA, S::CONSPROG}, true},
        {{S::CONSPIA, S::RAC}, false},
        {{S::RAC, S::RAC, S::ADR}, false},
        {{S::RAC, S::ADR}, true},
        {{S::RAC, S::CONS9}, false},
        {{S::CONSSAB, S::APPUNT, S::CONSPIA}, true},
        {{S::CONSSAB, S::APPUNT, S::CONSSERA}, false},
        {{S::APPUNT, S::CONSSERA, S::CONSPIA}, true},
    };
    for (const auto& c : cases) {
        std::vector<int> ids;
        for (S s : c.servizi)
            ids.push_back(int(s));
        EXPECT_EQ(serviziCompatibili(1, ids), c.ok) << ids.size();
    }
    // With 0 as the first argument, even an empty service list is refused.
    EXPECT_FALSE(serviziCompatibili(0, {}));
}

TEST(ServiziSupplemento, TextsAndDates)
{
    // Each of the five digits is a weekday from Monday: 1 gives "-am", 2 gives "-pm", and any
    // other character skips that day. So "20x01" gives "lun-pm ven-am ".
    EXPECT_EQ(testoConsegnaProgrammata(QStringLiteral("11111")), QStringLiteral("lun-am mar-am mer-am gio-am ven-am "));
    EXPECT_EQ(testoConsegnaProgrammata(QStringLiteral("20x01")), QStringLiteral("lun-pm ven-am "));
    EXPECT_EQ(testoConsegnaProgrammata(QString()), QString());
    // Only known codes have a description; 0 and 9 give an empty text.
    EXPECT_EQ(descrizioneTipoContrassegno(2), QStringLiteral("ABS - Ass. Banc. Corriere"));
    EXPECT_EQ(descrizioneTipoContrassegno(0), QString());
    EXPECT_EQ(descrizioneTipoContrassegno(9), QString());

    // The date is a day count from the QDate(1899, 12, 30) base plus 0.75 of a day for the time.
    // This base day is a Friday: adding 1 or 2 (Saturday or Sunday) moves it to +3, Monday, and
    // the fraction is kept.
    const double friday = QDate(1899, 12, 30).daysTo(QDate(2026, 12, 11)) + 0.75;
    EXPECT_EQ(primoGiornoLavorativo(friday), friday);
    EXPECT_EQ(primoGiornoLavorativo(friday + 1), friday + 3) << "Saturday becomes Monday, time kept";
    EXPECT_EQ(primoGiornoLavorativo(friday + 2), friday + 3);
}

// Without a row named consegna_programmata_default in section servizi_supplementi, the value is
// "11111"; with such a row, its value is used.
TEST(ServiziSupplemento, ScheduledDeliveryParameterFallsBack)
{
    TSessionLib session;
    EXPECT_EQ(parametroConsegnaProgrammata(session), QStringLiteral("11111"));
    session.listDbBeanParametro.push_back(std::make_unique<TCvDbBeanparametro>());
    session.listDbBeanParametro.back()->setCvDbsezione(QStringLiteral("servizi_supplementi"));
    session.listDbBeanParametro.back()->setCvDbnome_parametro(QStringLiteral("consegna_programmata_default"));
    session.listDbBeanParametro.back()->setCvDbvalore(QStringLiteral("22222"));
    EXPECT_EQ(parametroConsegnaProgrammata(session), QStringLiteral("22222"));
}

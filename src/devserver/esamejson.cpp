/*
 * Checks a JSON request in one streaming pass, without building a document. The text is fed to
 * nlohmann's SAX parser with TConteggio as handler; compressed text is first Base64-decoded and
 * inflated through TFlussoInflato, one 64 KiB window at a time. TConteggio keeps a stack of open
 * containers to enforce the limits on list length, object count and nesting, and it fills in the
 * credentials from the top object's beanAutenticazione member. esamina turns decoding errors,
 * syntax errors and limit refusals into an Esito. With soloCredenziali the handler stops the
 * parser as soon as the credentials object closes, so the rest is never inflated.
 */
#include "devserver/esamejson.h"

#include "foundation/zlibbase64.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <algorithm>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

namespace {

const QString kNonJson = QStringLiteral("Errore nella decodifica: Error parsing JSON string");

// The inflated text of a compressed request, a window at a time, with the
// same limits as a whole inflation: the size and the compression ratio.
class TFlussoInflato : public std::streambuf {
public:
    // The stream owns the compressed bytes because zlib keeps pointing into them until inflation
    // ends.
    TFlussoInflato(QByteArray compressi, qsizetype massimo) : m_compressi(std::move(compressi)), m_massimo(massimo)
    {
        const int rc = inflateInit(&m_zs);
        if (rc != Z_OK)
            throw CvlDecodeError("decompressione: inizializzazione non riuscita");
        m_zs.next_in = reinterpret_cast<Bytef*>(m_compressi.data());
        m_zs.avail_in = uInt(m_compressi.size());
        m_finestra.resize(kFinestra);
    }
    ~TFlussoInflato() override { inflateEnd(&m_zs); }
    TFlussoInflato(const TFlussoInflato&) = delete;
    TFlussoInflato& operator=(const TFlussoInflato&) = delete;

protected:
    // Each call inflates into the whole window until at least one byte comes out or the stream
    // ends; the size and ratio limits are checked after every round.
    int_type underflow() override
    {
        while (!m_fine) {
            m_zs.next_out = reinterpret_cast<Bytef*>(m_finestra.data());
            m_zs.avail_out = uInt(m_finestra.size());
            const int rc = inflate(&m_zs, Z_NO_FLUSH);
            // Z_BUF_ERROR with input exhausted and no stream end means the data was cut short;
            // with input left it only means no progress this round.
            if (rc == Z_STREAM_END)
                m_fine = true;
            else if (rc == Z_BUF_ERROR && m_zs.avail_in == 0)
                throw CvlDecodeError("decompressione: dati compressi incompleti");
            else if (rc != Z_OK && rc != Z_BUF_ERROR)
                throw CvlDecodeError("decompressione: dati compressi non validi");
            const qsizetype prodotti = qsizetype(m_finestra.size()) - qsizetype(m_zs.avail_out);
            m_totale += prodotti;
            // The message gives the limit in MiB: 64 << 20 bytes reads as 64.
            if (m_totale > m_massimo)
                throw CvlDecodeError("decompressione: dati decompressi troppo grandi (oltre "
                                     + std::to_string(m_massimo >> 20) + " MiB)");
            const qsizetype consumati = m_compressi.size() - qsizetype(m_zs.avail_in);
            // The ratio is bytes produced over bytes consumed, checked only beyond kRatioCheckFrom
            // so that short, highly compressible texts pass; max(…, 1) avoids dividing by zero.
            if (m_totale > kRatioCheckFrom && m_totale / std::max<qsizetype>(consumati, 1) > kMaxCompressionRatio)
                throw CvlDecodeError(
                    "decompressione: rapporto di compressione anomalo (possibile bomba di compressione)");
            // setg exposes only the bytes produced; the first is returned without being consumed,
            // as underflow requires. A round producing nothing simply loops.
            if (prodotti > 0) {
                setg(m_finestra.data(), m_finestra.data(), m_finestra.data() + prodotti);
                return traits_type::to_int_type(m_finestra[0]);
            }
        }
        // Bytes after the end of the zlib stream are never read.
        return traits_type::eof();
    }

private:
    static constexpr size_t kFinestra = 64 << 10;
    QByteArray m_compressi;
    const qsizetype m_massimo;
    z_stream m_zs{};
    std::vector<char> m_finestra;
    qsizetype m_totale = 0;
    bool m_fine = false;
};

using Json = nlohmann::json;

// Counts what the text would build and picks out the credentials; stops at
// the first limit passed (or right after the credentials, when asked).
class TConteggio final : public nlohmann::json_sax<Json> {
public:
    // Returning false from any callback stops the parser; errore keeps the first reason given.
    TConteggio(const TLimitiJson& limiti, bool soloCredenziali) : m_limiti(limiti), m_soloCredenziali(soloCredenziali) {}

    QString errore;
    std::optional<TBeanAutenticazione> credenziali;
    bool fermatoAlleCredenziali = false;

    bool null() override { return valore(); }
    bool boolean(bool) override { return valore(); }
    bool number_integer(number_integer_t) override { return valore(); }
    bool number_unsigned(number_unsigned_t) override { return valore(); }
    bool number_float(number_float_t, const string_t&) override { return valore(); }
    bool binary(binary_t&) override { return valore(); }
    bool string(string_t& s) override
    {
        // Only a string at depth 2, right after one of the three credential keys, is captured.
        if (m_campo && m_pila.size() == 2)
            *m_campo = QString::fromUtf8(s.data(), qsizetype(s.size()));
        return valore();
    }

    bool start_object(std::size_t) override
    {
        if (!contenitore(true))
            return false;
        if (++m_oggetti > m_limiti.oggetti)
            return rifiuta(QStringLiteral("Richiesta troppo complessa: più di %1 oggetti").arg(m_limiti.oggetti));
        // The stack is already 2 deep here, with the new object pushed as the value of the
        // top-level beanAutenticazione key; a second such object is refused.
        if (m_pila.size() == 2 && m_chiaveCredenziali) {
            if (m_credenzialiViste)
                return rifiuta(QStringLiteral("Credenziali ripetute nella richiesta"));
            m_credenzialiViste = true;
            m_inCredenziali = true;
            credenziali.emplace();
        }
        return true;
    }
    bool end_object() override
    {
        // Tested before the pop: a stack 2 deep means the credentials object itself is closing.
        const bool eranoCredenziali = m_inCredenziali && m_pila.size() == 2;
        m_pila.pop_back();
        if (eranoCredenziali) {
            m_inCredenziali = false;
            if (m_soloCredenziali) {
                fermatoAlleCredenziali = true;
                // Stopping here leaves errore empty; fermatoAlleCredenziali tells esamina that
                // this was no failure.
                return false;
            }
        }
        return true;
    }
    bool start_array(std::size_t) override { return contenitore(false); }
    bool end_array() override
    {
        m_pila.pop_back();
        return true;
    }

    bool key(string_t& k) override
    {
        // The key is stored on its level so that a refusal about a list inside it can name the
        // list.
        m_pila.back().chiave = k;
        m_campo = nullptr;
        // At the top level each key resets the flag, so only the value of beanAutenticazione is
        // treated as credentials.
        if (m_pila.size() == 1) {
            m_chiaveCredenziali = k == "beanAutenticazione";
        } else if (m_pila.size() == 2 && m_inCredenziali) {
            // Any other key inside the credentials leaves m_campo null, so its value is ignored.
            if (k == "username")
                m_campo = &credenziali->username;
            else if (k == "password")
                m_campo = &credenziali->password;
            else if (k == "accessKey")
                m_campo = &credenziali->accessKey;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        // Every syntax error gets the same generic message.
        return rifiuta(kNonJson);
    }

private:
    struct Livello {
        bool oggetto;
        size_t elementi = 0;
        std::string chiave;
    };

    // A value inside the current container (or the whole text).
    bool valore()
    {
        if (m_pila.empty())
            return rifiuta(kNonJson); // the text must be an object
        // Only list elements are counted: with a limit of 10000, the 10001st element is refused,
        // and the list is named by its key in the enclosing object, cut to 60 characters.
        if (!m_pila.back().oggetto && ++m_pila.back().elementi > m_limiti.elementiPerLista) {
            const std::string& lista = m_pila.size() > 1 ? m_pila[m_pila.size() - 2].chiave : std::string();
            return rifiuta(QStringLiteral("Troppi elementi in %1: più di %2 (massimo %2)")
                               .arg(QString::fromStdString(lista).left(60))
                               .arg(m_limiti.elementiPerLista));
        }
        // A value of any other kind, or a nested container, after a credential key leaves that
        // field unset.
        m_campo = nullptr;
        return true;
    }
    bool contenitore(bool oggetto)
    {
        // The top-level text must be an object; any inner container counts as one value of its
        // parent.
        if (m_pila.empty() ? !oggetto : !valore())
            return m_pila.empty() ? rifiuta(kNonJson) : false;
        // With annidamento 64 a 64th level is still allowed and the 65th nested container is
        // refused.
        if (int(m_pila.size()) >= m_limiti.annidamento)
            return rifiuta(QStringLiteral("Errore nella decodifica: annidamento dei dati troppo profondo"));
        // An array as the value of a top-level key is never the credentials object.
        if (m_pila.size() == 1 && !oggetto)
            m_chiaveCredenziali = false;
        m_pila.push_back(Livello{oggetto, 0, {}});
        return true;
    }
    bool rifiuta(const QString& motivo)
    {
        // Later refusals never overwrite the first reason.
        if (errore.isEmpty())
            errore = motivo;
        return false;
    }

    const TLimitiJson& m_limiti;
    const bool m_soloCredenziali;
    std::vector<Livello> m_pila;
    size_t m_oggetti = 0;
    QString* m_campo = nullptr;
    bool m_chiaveCredenziali = false;
    bool m_inCredenziali = false;
    bool m_credenzialiViste = false;
};

} // namespace

TEsameJson::Esito TEsameJson::esamina(QByteArrayView testo, bool compresso, bool soloCredenziali,
                                      const TLimitiJson& limiti)
{
    Esito esito;
    TConteggio conteggio(limiti, soloCredenziali);
    bool ok = false;
    try {
        if (compresso) {
            // The stream is declared inside the try block, so a CvlDecodeError raised while
            // inflating reaches the catch below.
            TFlussoInflato flusso(base64DecodeLenient(testo), limiti.decompressi);
            std::istream in(&flusso);
            // A failing stream throws instead of looking like a normal end of input.
            in.exceptions(std::ios::badbit);
            ok = Json::sax_parse(in, &conteggio);
        } else {
            ok = Json::sax_parse(testo.begin(), testo.end(), &conteggio);
        }
    } catch (const CvlDecodeError& e) {
        esito.errore = QStringLiteral("Errore nella decodifica: ") + QString::fromUtf8(e.what());
        return esito;
    } catch (const std::ios::failure&) {
        esito.errore = kNonJson;
        return esito;
    }
    // The credentials are taken before the checks, so they survive an early stop at the
    // credentials.
    esito.credenziali = std::move(conteggio.credenziali);
    // An early stop returns the credentials with completo false and no error, however the unread
    // rest would have fared.
    if (conteggio.fermatoAlleCredenziali)
        return esito;
    if (!ok || !conteggio.errore.isEmpty()) {
        esito.errore = conteggio.errore.isEmpty() ? kNonJson : conteggio.errore;
        // A refused request returns no credentials.
        esito.credenziali.reset();
        return esito;
    }
    esito.completo = true;
    return esito;
}

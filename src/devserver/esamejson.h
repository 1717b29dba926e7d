#pragma once

#include "protocol/beanautenticazione.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <optional>

// What one JSON request may build, checked on its text before any bean exists.
struct TLimitiJson {
    // Elements of any one list (the client never sends more in one call).
    size_t elementiPerLista = 10000;
    // Objects in the whole request: each becomes at least one bean.
    size_t oggetti = 20000;
    // Objects and lists inside one another.
    int annidamento = 64;
    // Bytes the text may expand to when compressed.
    qsizetype decompressi = qsizetype(64) << 20;
};

// A streaming look at a JSON request (`1_`, untagged, or `2_` compressed),
// without a document or a bean: it checks the syntax and the limits and picks
// out the credentials, the member beanAutenticazione of the top object.
// Memory stays within a window of the inflated text whatever the request.
class TEsameJson {
public:
    struct Esito {
        // Empty when the text is sound and within the limits (as far as read);
        // otherwise the refusal's detail.
        QString errore;
        // The credentials, when the top object has them.
        std::optional<TBeanAutenticazione> credenziali;
        // False when the look stopped right after the credentials.
        bool completo = false;
    };

    // `testo` is the text after the tag (Base64 of zlib data when `compresso`).
    // With `soloCredenziali` the look stops as soon as the credentials are
    // read, so that they are checked before the rest is even inflated.
    static Esito esamina(QByteArrayView testo, bool compresso, bool soloCredenziali,
                         const TLimitiJson& limiti = TLimitiJson{});
};

#pragma once

#include <QString>

#include <stdexcept>
#include <string_view>

// The longest text each stored column holds, in UTF-16 code units as the
// client counts them. A row with a longer text is refused whole (code 1, the
// column named), never cut and never stored: an oversized value would
// otherwise make every later list of that customer fail.
namespace limiticolonne {

// A stored text past its column's size.
class TTestoTroppoLungo : public std::runtime_error {
public:
    TTestoTroppoLungo(const QString& messaggio) : std::runtime_error(messaggio.toStdString()), m_messaggio(messaggio) {}
    const QString& messaggio() const { return m_messaggio; }

private:
    QString m_messaggio;
};

// The size of `colonna` in `tabella`.
int lunghezzaMassima(std::string_view tabella, std::string_view colonna);
// Raises TTestoTroppoLungo when `testo` does not fit its column.
void controlla(std::string_view tabella, std::string_view colonna, const QString& testo);

} // namespace limiticolonne

// The lines of an FTP listing, taken apart. Apart from the client so that
// the parser can be driven alone (fuzz/ftp_elenco_fuzz.cpp).

#include "import/ftp.h"

#include <QRegularExpression>

// Splits one FTP listing line into name, folder flag, size and date text. A Unix-style match gives
// the type letter, size, date and name; a DOS-style match gives date, size or <DIR>, and name. Any
// other line becomes the whole name with no size.
TFtpVoceElenco TFtp::leggiVoceElenco(const QString& riga)
{
    static const QRegularExpression unix(QStringLiteral(
        "^([-dlbcps])\\S{9}\\S*\\s+\\d+\\s+\\S+\\s+\\S+\\s+(\\d+)\\s+(\\S{3}\\s+\\d{1,2}\\s+(?:\\d{1,2}:\\d{2}|\\d{4}))\\s(.*)$"));
    static const QRegularExpression dos(
        QStringLiteral("^(\\d{2}-\\d{2}-\\d{2,4}\\s+\\d{1,2}:\\d{2}(?:[AP]M)?)\\s+(<DIR>|\\d+)\\s+(.*)$"),
        QRegularExpression::CaseInsensitiveOption);
    // Gives -1 when the text does not convert, e.g. digits past the qint64 range, so this matches
    // the "size unknown" value.
    auto numero = [](const QString& testo) {
        bool ok = false;
        const qint64 n = testo.toLongLong(&ok);
        return ok ? n : qint64(-1);
    };
    if (const auto m = unix.match(riga); m.hasMatch()) {
        QString nome = m.captured(4);
        // For a symbolic link the name drops its " -> target" part, so "lib -> usr/lib" becomes
        // "lib".
        if (m.captured(1) == QLatin1String("l")) {
            const qsizetype freccia = nome.indexOf(QLatin1String(" -> "));
            if (freccia >= 0)
                nome.truncate(freccia);
        }
        return {nome, m.captured(1) == QLatin1String("d"), numero(m.captured(2)), m.captured(3)};
    }
    if (const auto m = dos.match(riga); m.hasMatch()) {
        const bool cartella = m.captured(2).compare(QLatin1String("<DIR>"), Qt::CaseInsensitive) == 0;
        return {m.captured(3), cartella, cartella ? qint64(-1) : numero(m.captured(2)), m.captured(1)};
    }
    return {riga, false, -1, QString()};
}

#pragma once

#include <QByteArray>
#include <QString>

// The standard PDF fonts are used with WinAnsiEncoding (Windows-1252), which
// holds every Italian accented letter. Qt's converters have no CP1252, hence
// these two small helpers.
namespace WinAnsi {

// Characters without a CP1252 code become '?'; control characters become a
// space, so the result never holds a NUL byte.
QByteArray daTesto(QStringView testo);
QString aTesto(const QByteArray& bytes);
// Whether the character has a CP1252 code (control characters count: they
// become a space). A surrogate never has one.
bool haCodice(char16_t c);

} // namespace WinAnsi

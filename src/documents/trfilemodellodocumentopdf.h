#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

// Raised when a template file cannot be read; the message is for the user.
class TMxErroreFile : public std::runtime_error {
public:
    explicit TMxErroreFile(const QString& messaggio);
    QString messaggio() const { return QString::fromStdString(what()); }
};

// One line of a template file: the 13 columns as read, the numeric ones also
// parsed (0 when they do not parse).
struct TTrRigaModelloDocumentoPdf {
    QString c000_TipoCampo;
    QString c001_CodiceCampo;
    QString c002_x;
    double c002_x_asDouble = 0;
    QString c003_y;
    double c003_y_asDouble = 0;
    QString c004_dx;
    double c004_dx_asDouble = 0;
    QString c005_dy;
    double c005_dy_asDouble = 0;
    QString c006_testo;
    QString c007_allineamento;
    QString c008_size;
    double c008_size_asDouble = 0;
    QString c009_font;
    int32_t c009_font_asInteger = 0;
    QString c010_orientamento;
    QString c011_colore;
    QString c012_symbolSize;
    int32_t c012_symbolSize_asInteger = 0;

    // The 13 text columns in file order.
    QStringList colonne() const;
};

// Reader (and writer) of the tab-separated template files.
class TTrFileModelloDocumentoPdf final {
public:
    std::vector<std::unique_ptr<TTrRigaModelloDocumentoPdf>> righeList;
    QString nomeFileImportato;

    // Throws TMxErroreFile when the file cannot be opened or read.
    void LoadFromFile(const QString& nomeFile);
    // The same parsing on text already in memory (one row per line).
    void LoadFromText(const QString& testo);
    QStringList SaveToStringList_TSV() const;
    QStringList SaveToStringList() const;
    bool SaveToFile(const QString& nomeFile) const;

    // A byte-order mark selects UTF-8 or UTF-16; without one the bytes are
    // UTF-8 when they are valid UTF-8, otherwise Windows-1252 (the ANSI code
    // page the templates were written in).
    static QString decodificaTesto(const QByteArray& bytes);
    // Comma as decimal separator; anything else that does not parse is 0.
    static double numeroConVirgola(const QString& testo, bool* ok = nullptr);
    static int32_t intero(const QString& testo, bool* ok = nullptr);
    static TTrRigaModelloDocumentoPdf analizzaRiga(QStringView riga);
};

#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TMxManagerPdf;
class TMxPdf;

// One drawing instruction of a template block. x and y are relative to the
// block and already scaled; valore is recomputed for every write.
class TMxModelloIstruzioneBasePdf {
public:
    virtual ~TMxModelloIstruzioneBasePdf() = default;

    QString nomeCampo;
    QString valoreTemplate;
    QString valore;
    double x = 0;
    double y = 0;

    // valore from the value list, or from the template text with its
    // placeholders filled in.
    void risolviValore(const QStringList& listaValori, int paginaCorrente, int totalePagine);
    virtual void disegna(TMxPdf& qp, const TMxManagerPdf& manager, double x0, double y0) = 0;
};

class TMxModelloIstruzioneTestoHtmlPdf final : public TMxModelloIstruzioneBasePdf {
public:
    double dx = 0;
    double dy = 0;
    double dimensione = 0;
    QString allineamento;
    int font = 0;
    QString orientamento;
    QString colore;
    void disegna(TMxPdf& qp, const TMxManagerPdf& manager, double x0, double y0) override;
};

class TMxModelloIstruzioneLinePdf final : public TMxModelloIstruzioneBasePdf {
public:
    double dx = 0;
    double dy = 0;
    void disegna(TMxPdf& qp, const TMxManagerPdf& manager, double x0, double y0) override;
};

class TMxModelloIstruzioneBoxPdf final : public TMxModelloIstruzioneBasePdf {
public:
    double dx = 0;
    double dy = 0;
    int spessore = 1;
    QString colore;
    void disegna(TMxPdf& qp, const TMxManagerPdf& manager, double x0, double y0) override;
};

class TMxModelloIstruzioneImagePdf final : public TMxModelloIstruzioneBasePdf {
public:
    double dx = 0;
    double dy = 0;
    void disegna(TMxPdf& qp, const TMxManagerPdf& manager, double x0, double y0) override;
};

class TMxModelloIstruzioneBarcode128Pdf final : public TMxModelloIstruzioneBasePdf {
public:
    double dx = 0;
    double dy = 0;
    QString orientamento;
    void disegna(TMxPdf& qp, const TMxManagerPdf& manager, double x0, double y0) override;
};

class TMxModelloIstruzioneDataMatrixPdf final : public TMxModelloIstruzioneBasePdf {
public:
    double dimensionePixel = 0;
    int symbolSize = 0;
    void disegna(TMxPdf& qp, const TMxManagerPdf& manager, double x0, double y0) override;
};

class TMxModelloBloccoPdf final {
public:
    double x = 0;
    double y = 0;
    double dx = 0;
    double dy = 0;
    int ncol = 0;
    std::vector<std::unique_ptr<TMxModelloIstruzioneBasePdf>> listaIstruzioni;
};

class TMxModelloPdf final {
public:
    double xBloccoCorrente = 0;
    double yBloccoCorrente = 0;
    int nColCorrente = 0;
    int nPaginaCorrente = 0;
    int DocumentoOrigine = 0;
    int DocumentoUnitaMisura = 0;
    double DocumentoScala = 0;
    std::unique_ptr<TMxModelloBloccoPdf> headerPagina = std::make_unique<TMxModelloBloccoPdf>();
    std::unique_ptr<TMxModelloBloccoPdf> footerPagina = std::make_unique<TMxModelloBloccoPdf>();
    std::unique_ptr<TMxModelloBloccoPdf> headerSezione = std::make_unique<TMxModelloBloccoPdf>();
    std::unique_ptr<TMxModelloBloccoPdf> footerSezione = std::make_unique<TMxModelloBloccoPdf>();
    std::unique_ptr<TMxModelloBloccoPdf> body = std::make_unique<TMxModelloBloccoPdf>();
    // Column headings of the bodies ("HEADER BODY"), drawn before the first
    // body of every page; a template without it draws none.
    std::unique_ptr<TMxModelloBloccoPdf> headerBody = std::make_unique<TMxModelloBloccoPdf>();
    bool headerBodyDaScrivere = true;
};

// Value lists are "name=value" lines; names compare without regard to case
// and the first line of a name wins.
namespace ListaValori {
bool contiene(const QStringList& lista, QStringView nome);
QString valore(const QStringList& lista, QStringView nome);
} // namespace ListaValori

// "#RRGGBB" (the # optional) to three components in 0..1; a missing or
// non-hexadecimal pair gives 0.
struct TMxColore {
    double r = 0, g = 0, b = 0;
    static TMxColore daTesto(const QString& colore);
};

// "vertical", "verticale" or "v", in any letter case.
bool orientamentoVerticale(const QString& orientamento);

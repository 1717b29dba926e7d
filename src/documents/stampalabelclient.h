#pragma once

#include "documents/cartellatemplate.h"
#include "documents/impostazionidocumenti.h"
#include "documents/sdautil.h"
#include "foundation/cvlcostanti.h"

#include <QStringList>

class TMxManagerPdf;

// SDA labels for a list of orders, one per parcel: one PDF of A4 sheets (four
// labels a landscape sheet, or one label three times on a portrait sheet) or
// one ZPL file per parcel. Generators never show messages; callers do.
class TStampaLabelClient {
public:
    // In the format, folder and printer of `impostazioni`; `print` sends ZPL
    // labels to the printer (a PDF is opened by the caller).
    TMxEsito generaEtichetteSpedizioni(const std::vector<TBeanSpedizione*>& orders,
                                       const ImpostazioniDocumenti& impostazioni, bool print);
    // `slotOccupati`: the first slots of the first sheet left blank (used
    // by an earlier print); out of the sheet's range the file is not written.
    TMxEsito generaEtichetteA4_4(const std::vector<TBeanSpedizione*>& orders, const QString& fileName,
                                 const QString& cartellaTemplate = CartellaTemplate::cartella(), int slotOccupati = 0);
    TMxEsito generaEtichetteA4_1x3(const std::vector<TBeanSpedizione*>& orders, const QString& fileName,
                                   const QString& cartellaTemplate = CartellaTemplate::cartella(),
                                   int slotOccupati = 0);
    TMxEsito salvaEtichetta(TMxManagerPdf& manager, const QString& fileName);

private:
    TMxEsito generaEtichetteA4(const std::vector<TBeanSpedizione*>& orders, const QString& fileName, bool treVolte,
                               const QString& cartellaTemplate, int slotOccupati);
};

// The value list ("name=value" lines) of one parcel's label.
QStringList valorizzaTemplateA4_4(const TBeanSpedizione& order, const TCvDbBeancollo& collo, int numeroCollo);
QStringList valorizzaTemplateA4_1x3(const TBeanSpedizione& order, const TCvDbBeancollo& collo, int numeroCollo);

#pragma once

#include "documents/verificaetichette.h"
#include "foundation/cvlcostanti.h"
#include "model/beanspedizione.h"

#include <vector>

// What the label check expects of the labels our layout code makes: for each
// parcel's label its place on the sheet and the values of its barcodes.
namespace VerificaEtichette {

// The shipment as the operator knows it: the shop's reference, else its number.
QString nomeSpedizione(const TBeanSpedizione& order);

// The labels of the A4 sheet (A4_4 or A4_1x3) that TStampaLabelClient makes of
// these orders, in the order they are drawn (A4_1x3: each parcel's three
// copies), the first `slotOccupati` slots of the first sheet left blank.
// Raises std::runtime_error when the template cannot be read.
std::vector<EtichettaAttesa> etichetteA4(const std::vector<TBeanSpedizione*>& orders, TFormatoStampaEtichetta format,
                                         int slotOccupati = 0);

// One parcel's ZPL label: its Code 128 values and its DataMatrix.
EtichettaAttesa etichettaZpl(const TBeanSpedizione& order, const TCvDbBeancollo& collo, int numeroCollo);

} // namespace VerificaEtichette

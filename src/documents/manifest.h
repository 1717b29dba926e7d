#pragma once

#include "foundation/mxesito.h"
#include "model/beanspedizione.h"

#include <QStringList>

// The pickup manifest handed to the courier with the parcels: the pickup
// address, one line per shipment or per parcel, and the totals.

TMxEsito generaManifestPerSpedizione(const std::vector<TBeanSpedizione*>& orders,
                                     const TCvDbBeananagrafica_mittente& sender, const QString& fileName);
TMxEsito generaManifestPerCollo(const std::vector<TBeanSpedizione*>& orders,
                                const TCvDbBeananagrafica_mittente& sender, const QString& fileName);

QStringList valorizzaHeaderSezioneTemplateManifestPerSpedizione(const TCvDbBeananagrafica_mittente& sender);
QStringList valorizzaHeaderSezioneTemplateManifestPerCollo(const TCvDbBeananagrafica_mittente& sender);
QStringList valorizzaBodyTemplateManifestPerSpedizione(const TBeanSpedizione& order);
QStringList valorizzaBodyTemplateManifestPerCollo(const TBeanSpedizione& order, const TCvDbBeancollo& collo,
                                                  int numeroCollo);
QStringList valorizzaFooterSezioneTemplateManifestPerSpedizione(const std::vector<TBeanSpedizione*>& orders);
QStringList valorizzaFooterSezioneTemplateManifestPerCollo(const std::vector<TBeanSpedizione*>& orders);

// "<folder>/yyyymmdd_hhnnss_manifest_<waybill of the first order>.pdf"; when
// that file exists already (a manifest made in the same second), the first of
// "…_2.pdf", "…_3.pdf", … that does not.
QString nomeFileManifest(const QString& cartella, const std::vector<TBeanSpedizione*>& orders);

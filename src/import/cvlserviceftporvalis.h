#pragma once

#include "foundation/mxesito.h"
#include "model/beanspedizione.h"

#include <QString>

class ProgressoImportazione;

// The order feed of the customer ORVALIS: its shop drops CSV files on its FTP
// server; the feed downloads them into the local working folder, archives
// each on the server once its local copy is safe, then parses and inserts the
// orders of every local file, deleting a file only once its orders are stored.
// A file that fails stays local and is tried again at the next run.
namespace CvlServiceFtpOrvalis {

inline constexpr const char* kCodiceCliente = "ORVALIS";

// Download, then import when the whole download succeeded.
TMxEsito ImportaOrdiniDaFtpOrvalis(ProgressoImportazione* progresso = nullptr);
TMxEsito ScaricaFileOrdiniDaFtp(ProgressoImportazione* progresso = nullptr);
TMxEsito ImportaFileOrdiniScaricati(ProgressoImportazione* progresso = nullptr);
// insertspedizioni with the whole list.
TMxEsito InserisciOrdini(CvBeanList<TBeanSpedizione>& listBeanSpedizione);

// "[documenti]/Corvane/tmp/", resolved.
QString cartellaLavoro();

} // namespace CvlServiceFtpOrvalis

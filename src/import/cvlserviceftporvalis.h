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
//
// Only files whose size and time are the same in two listings a moment apart
// (and whose download has the size listed) are taken: one still being
// written waits on the server. A local file is read as a stream and its
// orders are sent in batches; a file with a line that is not an order is not
// imported at all and stays for the operator, its lines named. What was sent
// of a file is recorded beside it ("<file>.stato"), so that a retry sends
// again only what the server may lack, checked by the order references.
namespace CvlServiceFtpOrvalis {

inline constexpr const char* kCodiceCliente = "ORVALIS";
// Orders sent in one insertspedizioni: well within the 10,000 elements the
// server accepts in a list, and a bounded amount of memory.
inline constexpr size_t kOrdiniPerLotto = 1000;

// Download, then import when the whole download succeeded.
TMxEsito ImportaOrdiniDaFtpOrvalis(ProgressoImportazione* progresso = nullptr);
TMxEsito ScaricaFileOrdiniDaFtp(ProgressoImportazione* progresso = nullptr);
TMxEsito ImportaFileOrdiniScaricati(ProgressoImportazione* progresso = nullptr);
// insertspedizioni with the whole list.
TMxEsito InserisciOrdini(CvBeanList<TBeanSpedizione>& listBeanSpedizione);

// "[documenti]/Corvane/tmp/", resolved.
QString cartellaLavoro();

} // namespace CvlServiceFtpOrvalis

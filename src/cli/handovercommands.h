#pragma once

#include <QStringList>

#include <cstdio>

// The parcels handed to the courier, checked against the shipments:
//   corvane handover ID... < codes
// reads the scanned codes from standard input, one a line (blank lines ignored), prints
// the count and the missing, doubled, foreign and unknown codes, writes the
// handover note (PDF) in the manifest folder and prints its path. Exit code 0
// only when every parcel was scanned exactly once and no parcel of another
// shipment was; 3 when the handover is not complete; 1 or 2 on errors.
int runHandoverCommand(const QString& verb, const QStringList& args, FILE* out, FILE* err);

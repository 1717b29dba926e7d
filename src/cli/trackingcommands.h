#pragma once

#include <QStringList>

#include <cstdio>

// The tracking pages from the command line, with the window's filter, rows
// and file formats:
//   corvane tracking list [--state inserite|transito|consegnate] [--from D --to D] [--json]
//   corvane tracking export --csv FILE | --xlsx FILE   (same filter options)
//   corvane tracking event ID --stato transito|consegnata [--hub H] [--firma F]
// Dates are yyyy-mm-dd or dd/mm/yyyy; the range defaults to the last 90 days.
// Returns the process exit code.
// `verb` is list, export or event.
int runTrackingCommand(const QString& verb, const QStringList& args, FILE* out, FILE* err);

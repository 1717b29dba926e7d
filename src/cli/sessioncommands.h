#pragma once

#include <QStringList>

#include <cstdio>

// `corvane login`, `corvane orders list [--state N]` and `corvane params`:
// the server's view of an account from the command line. Each returns the
// process exit code (1 after printing the error on `err`).
int runLoginCommand(const QStringList& args, FILE* out, FILE* err);
int runOrdersCommand(const QStringList& args, FILE* out, FILE* err);
int runParamsCommand(const QStringList& args, FILE* out, FILE* err);

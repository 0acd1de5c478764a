// The summary quarrow-cli prints after the log of a run: per cue sheet its output directory,
// the tracks made, failed (with their numbers) and not reached, in update mode the tracks kept,
// made anew and replaced, and the CRC verdict; then the totals, the wall time and the realtime
// factor (seconds of audio made per second of wall time). It is counted from the run's log tree and
// what the receiver kept (SummariseRun).
#pragma once

#include "cli/cliverbosity.h"
#include "frontend/runsummary.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdio>

class TCliReceiver;

// The summary's lines, failures in colour when colour is set.
QString RunSummaryText(const QList<TCueSummary> &cues, double wallSeconds, bool colour,
                       TCliVerbosity verbosity);

// Prints the summary of the receiver's run after its log, in colour when out is a terminal that
// takes it.
void PrintRunSummary(const TCliReceiver &receiver, double wallSeconds, std::FILE *out);

// Seconds with one decimal, for the summaries.
QString SecondsText(double seconds);

#pragma once

// One workstation of the load benchmark, in a process of its own: on its own
// connection it opens department ledgers, edits cards, applies for and
// approves transfers, writes and edits repair orders and imports small
// sheets, in a random mix, for a fixed time, and writes down every call and
// what it believes it wrote (see WorkstationLog.h).

#include <QString>

namespace Workstations {

struct WorkerOptions
{
    QString connection;
    int index = 0; // 1 ... N; names the operator and tags every value written
    int seconds = 20;
    int thinkMs = 20; // at most this long between reading a record and saving it
    int hotItems = 16; // half of the edits go to the first items of the ledger
    unsigned seed = 1;
    QString logPath;
};

// Connects, reads what it picks from, prints "ready" and waits for a line
// on standard input; then works until the time is up and writes its log.
// Answers the process's exit code.
int runWorker(const WorkerOptions &options);

} // namespace Workstations

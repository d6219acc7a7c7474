#pragma once

#include "proj/Upgrade.h"

#include <QString>
#include <QStringList>
#include <functional>

// The start-up of the program in its fixed order: settings, facade, splash,
// connection, loading, shared module, main window, login, message loop,
// shutdown. Answers the process's exit code.
int RunProgram(int argc, char **argv);

// Names the program and its version (settings, --version). It sets no
// display name, so window titles are exactly the windows' own.
void NameApplication();

// Connects GDatabase to the embedded default database of the data folder,
// creating it (schema and initial rows; with demo set, also sample data)
// when it does not exist yet.
bool ConnectDefaultDatabase(bool demo);

// Connects GDatabase as cfg.ini says, showing the connection dialog after
// each failure until a connection opens or the user cancels. With askFirst
// ("chengheng --db-config") the dialog comes once before the first attempt;
// cancelling it keeps the settings as they are. Answers whether connected.
bool ConnectDatabase(bool askFirst = false);

// Ends the program and starts it again with the same arguments (less
// --db-config and --demo), so that it opens the database the connection
// settings now name. When a window refuses to close, the program goes on.
void RestartProgram();
// The same after the data was cleared: the program starts again on the
// database it has open now (a sample database stays the sample database).
void RestartOnSameDatabase();
// Replaces what RestartProgram does (tests); answers the previous function,
// an empty function restores the real restart.
using RestartFunction = std::function<void()>;
RestartFunction SetRestartFunction(RestartFunction restart);

// The arguments a restarted program gets; with sameDatabase it keeps --demo,
// so that it opens the database it had open.
QStringList RestartArguments(const QStringList &arguments, bool sameDatabase = false);

// The backup the upgrade of an older database offers first: the database
// copied into a file as the backup and restore dialog makes it. Empty while
// the program has no such backup; the upgrade then offers none.
TBackupFunction UpgradeBackup();

// "从旧版本升级...": brings the open database up to date after the offer
// (backup first, then the steps in one transaction), or says that it is
// current already.
void UpgradeDatabase();

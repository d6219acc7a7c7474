#pragma once

#include <QString>
#include <QStringList>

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
// each failure until a connection opens or the user cancels. Answers whether
// connected.
bool ConnectDatabase();

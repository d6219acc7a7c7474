#pragma once

#include <functional>

class QDialog;

// Every modal window is shown through here. Tests install a hook that fills
// the dialog and presses its buttons instead of running a modal loop.
using ExecModalHook = std::function<int(QDialog *)>;

int ExecModal(QDialog *dialog);
// Installs a hook (an empty function removes it); answers the previous one.
ExecModalHook SetExecModalHook(ExecModalHook hook);

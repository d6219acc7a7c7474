/*
 * Runs each modal dialog through the installed hook when set, else its own loop, after installing
 * accessible names.
 */
#include "ExecModal.h"

#include "AccessibleNames.h"

#include <QDialog>

namespace {
ExecModalHook g_hook;
}

int ExecModal(QDialog *dialog)
{
    InstallAccessibleNames();
    if (g_hook)
        return g_hook(dialog);
    return dialog->exec();
}

ExecModalHook SetExecModalHook(ExecModalHook hook)
{
    ExecModalHook old = std::move(g_hook);
    g_hook = std::move(hook);
    return old;
}

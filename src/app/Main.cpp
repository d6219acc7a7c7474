#include "Main.h"

#include "proj/Options.h"

TMainty *MainFacade = nullptr;

TMain::TMain(QObject *owner)
    : QObject(owner)
{
}

void TMain::Init()
{
    if (!GOptions)
        GOptions = new TOptions();
}

bool TMain::Login()
{
    // Operators and their login arrive with the operator management; until
    // then the program works as the built-in administrator.
    return true;
}

TMainty::TMainty(QObject *owner)
    : TMain(owner)
{
}

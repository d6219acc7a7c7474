/*
 * Defines the global MainFacade pointer and TMain's steps. Init loads the company, creates
 * GOptions if it is missing, loads the option labels and opens the departments if they exist.
 * Login runs the login dialog and, on success only, sets up the operator's code rights.
 */
#include "Main.h"

#include "LoginFrm.h"
#include "ledger/CodeRight.h"
#include "ledger/Dept.h"
#include "proj/Company.h"
#include "proj/Operator.h"
#include "proj/OptionLabels.h"
#include "proj/Options.h"

TMainty *MainFacade = nullptr;

TMain::TMain(QObject *owner)
    : QObject(owner)
{ }

void TMain::Init()
{
    LoadCompany(*GCompany);
    if (!GOptions)
        GOptions = new TOptions();
    LoadOptionLabels(*GOptions);
    if (GDeptSet)
        GDeptSet->Open();
}

bool TMain::Login()
{
    if (!RunLogin())
        return false;
    SetupCurrentCodeRight(*CurrentOperator);
    return true;
}

TMainty::TMainty(QObject *owner)
    : TMain(owner)
{ }

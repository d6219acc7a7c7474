/*
 * Creates the shared department set once, and frees it and the code right.
 */
#include "LedgerUnit.h"

#include "CodeRight.h"
#include "Dept.h"

void InitLedgerUnit()
{
    if (!GDeptSet)
        GDeptSet = new TDeptSet();
}

void DoneLedgerUnit()
{
    delete CurrentCodeRight;
    CurrentCodeRight = nullptr;
    delete GDeptSet;
    GDeptSet = nullptr;
}

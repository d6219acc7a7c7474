#include "LedgerUnit.h"

#include "Dept.h"

void InitLedgerUnit()
{
    if (!GDeptSet)
        GDeptSet = new TDeptSet();
}

void DoneLedgerUnit()
{
    delete GDeptSet;
    GDeptSet = nullptr;
}

/*
 * Holds the installed rights check; Check does nothing until SetCheck installs one.
 */
#include "GridTypes.h"

namespace GridRights {

namespace {
CheckFunc g_check;
}

void SetCheck(CheckFunc check)
{
    g_check = std::move(check);
}

void Check(int right)
{
    if (g_check)
        g_check(right);
}

} // namespace GridRights

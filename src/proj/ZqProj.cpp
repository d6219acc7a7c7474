#include "ZqProj.h"

#include "Company.h"
#include "Configer.h"
#include "KeyValue.h"
#include "Operator.h"
#include "Options.h"
#include "PickListSet.h"

#include <QLocale>

namespace ZqProj {

QString MainCaption()
{
    return QStringLiteral("%1 - %2").arg(AppTitle, VersionText);
}

void InitProjUnit()
{
    // Dates are always written and read in the system's fixed formats (see
    // ZqDate); the default locale only names months and days in Chinese.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    if (!GCompany)
        GCompany = new TCompany();
    if (!GKeyValue)
        GKeyValue = new TKeyValue2();
    if (!GPickLists)
        GPickLists = new TPickListSet();
    if (!CurrentOperator)
        CurrentOperator = new TOperator();
    TConfiger::InstallAliasResolver();
}

void DoneProjUnit()
{
    delete GOptions;
    GOptions = nullptr;
    delete CurrentOperator;
    CurrentOperator = nullptr;
    delete GPickLists;
    GPickLists = nullptr;
    delete GKeyValue;
    GKeyValue = nullptr;
    delete GCompany;
    GCompany = nullptr;
}

} // namespace ZqProj

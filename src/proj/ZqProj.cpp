#include "ZqProj.h"

#include "KeyValue.h"
#include "Options.h"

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
    if (!GKeyValue)
        GKeyValue = new TKeyValue2();
}

void DoneProjUnit()
{
    delete GOptions;
    GOptions = nullptr;
    delete GKeyValue;
    GKeyValue = nullptr;
}

} // namespace ZqProj

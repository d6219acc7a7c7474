#pragma once

#include <QString>

// Identity of the program and the process-wide objects of the project
// services.
namespace ZqProj {

inline const QString AppTitle = QStringLiteral("澄衡设备管理系统");
inline const QString VersionText = QStringLiteral("通用版 3.5.131101");
inline const QString HelpFile = QStringLiteral("zqbase.chm");

// "title - version", the main window's caption.
QString MainCaption();

// Creates the shared objects (empty, not yet opened) and fixes the date
// formats; frees them in reverse order.
void InitProjUnit();
void DoneProjUnit();

} // namespace ZqProj

#pragma once

#include <QList>
#include <QString>

class TDataSet;

// The columns a grid shows under a layout text ("FieldName=True75" lines),
// as field indexes in the order the user sees them. Without a layout every
// visible field shows in field order; with one, unnamed fields are hidden
// (unless hideUnnamed is off), the named ones follow their lines, and a
// width that is no number ends the reading there, as the grids apply it.
QList<int> LayoutVisibleFields(const TDataSet &ds, const QString &layout, bool hideUnnamed = true);

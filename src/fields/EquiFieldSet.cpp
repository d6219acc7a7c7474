/*
 * Ties the field set to the equipment extension table and, on each open, adds the three system
 * fields it needs when they are missing.
 */
#include "EquiFieldSet.h"

TEquiFieldSet::TEquiFieldSet(TDatabase *db)
    : TFieldSet(db)
{
    SetTable(RTable { TableId, TableName, Caption });
}

int TEquiFieldSet::Open()
{
    SetTable(RTable { TableId, TableName, Caption });
    TFieldSet::Open();
    EnsureSystemField(FieldTypes::Integer, StyleIdName, false, true);
    EnsureSystemField(FieldTypes::Text, StyleNameName, false, false);
    EnsureSystemField(FieldTypes::Integer, BoxIdName, false, false);
    return RecordCount();
}

#pragma once

#include "FieldSet.h"

// The field definitions of the equipment extension (table number 1,
// "equipmentsx"). Opening it also makes sure the three system fields the
// extension needs are defined: StyleId (the style a record was saved with, a
// column of equipmentsx), StyleName and BoxId (read from the style through a
// join, no columns of their own).
class TEquiFieldSet : public TFieldSet
{
public:
    static constexpr int TableId = 1;
    static inline const QString TableName = QStringLiteral("equipmentsx");
    static inline const QString StyleIdName = QStringLiteral("StyleId");
    static inline const QString StyleNameName = QStringLiteral("StyleName");
    static inline const QString BoxIdName = QStringLiteral("BoxId");
    // What the user calls the table.
    static inline const QString Caption = QStringLiteral("设备扩展");

    explicit TEquiFieldSet(TDatabase *db = nullptr);

    int Open() override;
};

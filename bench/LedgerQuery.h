/*
 * Holds the ledger's full SELECT, which timeSqliteShell runs in the sqlite3 shell, and
 * LedgerBenchSet, a query set whose constructor declares the ledger's columns with their types,
 * sizes and visibility. The column list mirrors the names the SELECT produces, including its
 * aliases.
 */
#pragma once

#include "data/RecordSet.h"

#include <QString>

// The ledger's SELECT with all its joins, as the main window opens it for an
// operator without restrictions, and a set with the ledger's declared fields.
inline QString LedgerSelect()
{
    // The left joins keep every equipment row even when its category, department or status is
    // missing; "where 1=1" matches every row, and the order by e.Id fixes the row order.
    return QStringLiteral(
        "select e.*, e.PartNo as PartNo1, e.Manufactory as Manufactory1, e.OriginalValue as OriginalValue1, "
        "k.BoxId, k.Code as CataCode, k.Name as CataName, d.Code as UseDeptCode, d.Name as UseDeptName, "
        "a.Name as Status, a.IsGood as StatusIsGood, a.ForceColor as StatusColor from (((equipments e left join "
        "equicatas k on e.CataId=k.Id) left join department d on e.UseDeptId=d.Id) left join equistatus a on "
        "e.StatusId=a.Id) where 1=1  order by e.Id");
}

class LedgerBenchSet : public TQuerySet
{
public:
    explicit LedgerBenchSet(TDatabase *db)
        : TQuerySet(db)
    {
        using T = TFieldType;
        // A local table of declarations, walked once by the loop below.
        const struct
        {
            T type;
            const char16_t *name;
            // -1 for every type without a length; each WideString carries its width.
            int size;
            // Where a column also has an alias in the SELECT (PartNo and PartNo1, Manufactory and
            // Manufactory1, OriginalValue and OriginalValue1), the plain column is hidden and the
            // alias shown.
            bool visible;
        } fields[] = {
            { T::Integer, u"Id", -1, true },
            { T::Integer, u"CataId", -1, false },
            { T::WideString, u"CataCode", 50, false },
            { T::WideString, u"CataName", 50, true },
            { T::Integer, u"BoxId", -1, false },
            { T::WideString, u"Code", 30, true },
            { T::WideString, u"EqiName", 50, true },
            { T::WideString, u"PartNo", 50, false },
            { T::WideString, u"PartNo1", 50, true },
            { T::WideString, u"MainCode", 50, true },
            { T::WideString, u"Manufactory", 50, false },
            { T::WideString, u"Manufactory1", 50, true },
            { T::WideString, u"AbcKind", 30, true },
            { T::Integer, u"DurableYears", -1, true },
            { T::DateTime, u"BuyDate", -1, true },
            { T::WideString, u"ChkAcpt", 20, true },
            { T::Integer, u"StatusId", -1, false },
            { T::WideString, u"Status", 20, true },
            { T::Boolean, u"StatusIsGood", -1, true },
            { T::WideString, u"StatusColor", 30, true },
            { T::Integer, u"UseDeptId", -1, false },
            { T::WideString, u"UseDeptCode", 50, false },
            { T::WideString, u"UseDeptName", 50, true },
            { T::WideString, u"FixPlace", 50, true },
            { T::DateTime, u"FactoryDate", -1, true },
            { T::WideString, u"FactoryCode", 50, true },
            { T::DateTime, u"UseDate", -1, true },
            { T::WideString, u"FundSource", 50, true },
            { T::WideString, u"Functionary", 20, true },
            { T::Float, u"OriginalValue", -1, false },
            { T::Float, u"OriginalValue1", -1, true },
            { T::Memo, u"Remark", -1, false },
            { T::Memo, u"Kinds", -1, true },
            { T::WideString, u"FinanceType", 20, true },
            { T::WideString, u"DepreciationYears", 20, true },
            { T::WideString, u"Addman", 30, true },
            { T::DateTime, u"AddTime", -1, true },
        };
        // Fields are declared in the order of the table above.
        for (const auto &f : fields)
            DeclareField(f.type, QString::fromUtf16(f.name), f.size, f.visible);
    }
};

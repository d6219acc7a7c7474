#pragma once

#include "data/CustomWhere.h"
#include "data/RecordSet.h"
#include "ledger/AssetWhere.h" // TAssetIdArray
#include "ledger/CodeRight.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// What every kind of change record (transfers, status changes, discards,
// rentals) has in common: a table keyed by Id whose rows name one item of
// equipment, a list that reads the item's code, name and model beside each
// row, and a filter on the key and the item.

// One column of a change set, as the set declares it.
struct TChangeColumn
{
    TFieldType Type;
    QString Name;
    int Size = -1; // -1: the class's default size
    bool Visible = true;
    QString Label;
    bool Stored = true; // false: a display value the list reads through a join
};
using TChangeColumns = QList<TChangeColumn>;

// A display value of the list, not a column of the kind's table.
inline TChangeColumn Joined(TChangeColumn column)
{
    column.Stored = false;
    return column;
}

// One kind of change record: its table and key, the SELECT of its list and
// the columns its set declares, all in one place for the list and for the
// statements that read and write single rows.
struct TChangeTable
{
    QString Name;
    // The list's SELECT up to its conditions, which follow its FROM part.
    QString ListSql;
    // Every column of the set, in the order the set declares them.
    TChangeColumns Columns;
    // The column of the item's department code in the list, for the
    // operator's department limit.
    QString DeptCode;
    QString Key = QStringLiteral("Id");

    // The columns of the table itself (display values left out), in order.
    QStringList StoredColumns() const;
};

// The values every change record carries. Id 0 or less: never saved.
struct TChangeData
{
    int Id = 0;
    int AssetId = 0;
    QString AssetCode;
    QString AssetName;
    QString AssetPartno;
    int RowVer = 0; // the row's version when it was read (see RowVersion)
};

// Base of the filters of the change lists. The key, the item and the item's
// code are criteria of every kind; a kind declares its own criteria after
// them, opens the row, and says in which order the criteria become
// conditions.
class TChangeWhere : public TCustomWhere
{
public:
    TField *IdFld;
    TField *AssetIdFld;
    TField *AssetCodeFld;

    // The conditions of the filled criteria in the kind's fixed order, after
    // the values still pending in bound controls were taken.
    TConditionBuilder Conditions();

protected:
    TChangeWhere();
    virtual void AddConditions(TConditionBuilder &c) const = 0;
};

// Base of the change sets: declares the kind's columns, owns its filter and
// opens the list the filter lets through (no order of its own: the grid
// orders it). Each kind publishes its filter as Where and reads its rows
// into its own value record. What the operator may see of the equipment
// ledger narrows every list: rows of equipment outside the operator's code
// prefix or departments do not list, and the model reads masked (and its
// column concealed) where the operator may not see it.
class TChangeSet : public TQuerySet
{
public:
    ~TChangeSet() override;

    TField *IdFld;
    TField *AssetIdFld;
    TField *AssetCodeFld;
    TField *AssetNameFld;
    TField *AssetPartnoFld;
    TField *RowVerFld;

    const TChangeTable &Table() const { return m_table; }
    // The logged-in operator's limits apply unless the owner sets others.
    void SetCodeRight(const TCodeRightData &right) { m_codeRight = right; }
    const TCodeRightData &CodeRight() const { return m_codeRight; }
    // The kind's filter, as its base.
    TChangeWhere *Filter() const { return m_where.get(); }

    // Reads the rows the filter lets through; answers the record count.
    int Open();
    // One row back (forward); false, with the id untouched, when the set is
    // closed or empty or the cursor already stood on the first (last) row.
    bool PriorId(int &id) { return step(false, id); }
    bool NextId(int &id) { return step(true, id); }
    // After a delete in the editor: when done is set, drops the cached row
    // holding the key (the database row is already gone); answers done.
    bool RemoveRow(int id, bool done);

    // The key, the item and the item's code, name and model: the first
    // columns of every kind.
    static TChangeColumns AssetColumns();
    // The row's version, its writer and the time of its last change, hidden:
    // the columns every table of the system ends with.
    static TChangeColumns VersionColumns();
    // The model's column in every list's SELECT, replaced by the mask where
    // the operator may not see it.
    static QString AssetPartnoSql();

protected:
    TChangeSet(const TChangeTable &table, std::unique_ptr<TChangeWhere> where, TDatabase *db);

    // A column the kind declared; throws when it has none of that name.
    TField *Column(const QString &name) const { return FieldByName(name); }
    // The list's SELECT before its conditions, with the model masked where
    // the operator may not see it; the operator's code prefix and
    // departments are added to c after the filter's conditions.
    virtual QString ListSelect(TConditionBuilder &c);
    // The logged-in operator's masks without the limits on rows: a single
    // record opened by its key reads whatever its item, masked as in the
    // list, so that stepping through the keys never lands on a gap.
    static TCodeRightData SingleRecordRight();
    // The filter as the kind made it.
    template<class TWhere> TWhere *WhereAs() const { return static_cast<TWhere *>(m_where.get()); }

    // Reads the shared values of the current row; false, with the record
    // untouched, when the set is closed.
    bool ReadChange(TChangeData &d) const;
    // The item of every row, in row order: one entry per row. The cursor
    // stays where it was; an empty list when the set is closed.
    TAssetIdArray RowAssetIds() const;

    // Values of the current row for value records: Null stays Null, anything
    // else becomes the field's own kind of value.
    static QVariant NullableInt(const TField *f);
    static QVariant NullableFloat(const TField *f);
    static QVariant NullableDateTime(const TField *f);

private:
    bool step(bool forward, int &id);

    const TChangeTable &m_table;
    std::unique_ptr<TChangeWhere> m_where;
    TCodeRightData m_codeRight;
};

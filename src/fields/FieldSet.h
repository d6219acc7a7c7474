#pragma once

#include "FieldRecords.h"
#include "data/RecordSet.h"

#include <QString>

// The field definitions (table fields) of one data table. A user field is a
// definition plus a real column "fld<Id>" of the data table; saving a new one
// adds the column and deleting it drops the column with all its values, each
// in one transaction with the definition row. System fields belong to the
// schema and are never added, dropped or deleted here.
//
// The set also keeps which fields are ticked (for choosing the fields of a
// field box); system fields count as always ticked.
class TFieldSet : public TQuerySet
{
public:
    explicit TFieldSet(TDatabase *db = nullptr);

    // Opens the definitions of Table() in FldIndex order; answers the count.
    virtual int Open();

    const RTable &Table() const { return m_table; }
    void SetTable(const RTable &table) { m_table = table; }

    TField *IdFld() const { return m_id; }
    TField *FldNameFld() const { return m_fldName; }
    TField *CheckBoxFld() const { return m_checkBox; }

    // The current row as a record (an empty record when there is none).
    RField AsData() const;
    // Sets every column of the row being edited or inserted; TabId from Table().
    void SetAsData(const RField &field);

    // Writes a definition: an update when it has an Id, else an insert with the
    // next Id and FldIndex (a user field also gets its column). Answers whether
    // one row was written; then the record carries the stored Id, FldName and
    // FldIndex and the open set shows it. An existing field keeps its column
    // name and system flag; changing the type of an existing user field is
    // refused. Errors roll everything back and are raised again.
    bool Save(RField &field);
    // Deletes a user field: its column with all values, its places in field
    // boxes and its definition. False when the Id is not in the open set;
    // a system field is refused with an error.
    bool Delete(const RField &field);
    // Swap the field with its neighbour in FldIndex order; false (nothing
    // changed) for the first field moving up, the last moving down, or a field
    // not found. The caller reopens the set afterwards.
    bool MoveUp(const RField &field);
    bool MoveDown(const RField &field);
    // Adds a system field definition when no row of the open set has that name.
    void EnsureSystemField(int type, const QString &name, bool visible, bool physical);
    // "alter table <table> add <column> <type>" for a user field column; true
    // when it ran. Refuses any column name that is not "fld<Id>".
    bool AddColumn(const QString &tableName, const QString &columnName, int type);

    // Ticks. A system field reads as ticked whatever was set.
    bool RowChecked() const;
    void SetRowChecked(bool checked);
    // The ticked fields in row order; writing ticks exactly the given fields
    // that are in the set.
    RFields CheckedFields() const;
    void SetCheckedFields(const RFields &fields);
    // The ticked ids, each between commas (",3,,5,").
    const QString &CheckedIds() const { return m_checkedIds; }

    // The one place a user field's column name is made: "fld" and the Id.
    static QString ColumnNameOf(int fieldId);
    // Answers the name when it is a user field column name ("fld" and a
    // positive Id in plain decimal); anything else raises an error.
    static QString CheckColumnName(const QString &name);
    // Answers the name when it is a plain identifier (letters, digits and
    // underscores, not starting with a digit); anything else raises an error.
    static QString CheckIdentifier(const QString &name);
    // Portable column type of a type code (rendered per engine by the dialect).
    static QString ColumnType(int typeCode);
    // Whether the table has the column (letter case ignored).
    bool ColumnExists(const QString &tableName, const QString &columnName) const;

private:
    bool moveField(const RField &field, int step);
    bool rowChecked(qint64 physicalRow) const;
    RField rowData(qint64 physicalRow) const;
    void dropColumn(const QString &tableName, const QString &columnName);
    void putIntoSet(const RField &field);

    RTable m_table;
    QString m_checkedIds;

    TField *m_checkBox = nullptr;
    TField *m_id = nullptr;
    TField *m_tabId = nullptr;
    TField *m_fldName = nullptr;
    TField *m_fldType = nullptr;
    TField *m_fldLabel = nullptr;
    TField *m_fldIndex = nullptr;
    TField *m_fldNote = nullptr;
    TField *m_isSystem = nullptr;
    TField *m_isPhysic = nullptr;
    TField *m_isVisible = nullptr;
    TField *m_pickId = nullptr;
    TField *m_decimals = nullptr;
    TField *m_pickOnly = nullptr;
};

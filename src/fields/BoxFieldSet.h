#pragma once

#include "FieldRecords.h"
#include "data/RecordSet.h"

#include <QList>
#include <QString>
#include <QVariant>

// The fields placed in field boxes (table boxfields) together with their
// definitions and drop-down lists, for all boxes of one data table at once;
// SelectBox narrows the set to one box. The class operations load and save one
// box and write the values of a record's box fields into its data table.
class TBoxFieldSet : public TQuerySet
{
public:
    explicit TBoxFieldSet(TDatabase *db = nullptr);

    // Opens the box fields of every box of the data table, by box and row id.
    int Open(int tableId);
    // Shows only the fields of one box; without allFields only the visible ones.
    void SelectBox(int boxId, bool allFields);
    // One entry per row in view, in row order, each with a null Value.
    RBoxFields GetFields() const;

    // The fields of one box (Open, SelectBox and GetFields on a set of its own).
    static RBoxFields LoadBox(int tableId, int boxId, bool allFields);
    // Stores the fields of a box: rows of entries with an id are updated,
    // entries without one are inserted, stored rows not among the entries are
    // deleted. All or nothing; false when a row was not written.
    static bool SaveBoxFields(int boxId, const RBoxFields &fields);
    // Places every system field of the table in the box at (10, 10).
    static bool AddSystemFields(int tableId, int boxId);

    // Write the values of the physical fields of a record: an insert of the
    // key and the values, or an update of the values by the key. The key entry
    // names the key column in Field.FldName and carries its value in Value.
    // Columns come from the field ids ("fld<Id>" for user fields, the stored
    // name for system fields), never from texts of the entries; every value is
    // bound. True when exactly one row was written; UpdateValues without a
    // physical field runs nothing and answers false.
    static bool InsertValues(const QString &tableName, const RBoxFields &fields, const RBoxField &key);
    static bool UpdateValues(const QString &tableName, const RBoxFields &fields, const RBoxField &key);
    // The same update of a row read earlier at version: written only while
    // the row is unchanged (see RowVersion::Update, which throws EStaleRow
    // otherwise); answers the row's new version. Without a physical field
    // only the version moves.
    static int UpdateValues(const QString &tableName, const RBoxFields &fields, const RBoxField &key, int version);
    // The value written for an entry: a non-null value that reads as an empty
    // text becomes null for numbers, dates, Booleans and integers; texts and
    // memos keep the empty text.
    static QVariant ParamValue(const RBoxField &entry);

private:
    struct TValueColumn
    {
        QString Name;
        QVariant Value;
    };
    static QList<TValueColumn> valueColumns(const RBoxFields &fields, const QString &keyColumn);
    static QString systemColumn(int fieldId);

    TField *m_id = nullptr;
    TField *m_boxId = nullptr;
    TField *m_fldId = nullptr;
    TField *m_fldName = nullptr;
    TField *m_fldType = nullptr;
    TField *m_fldLabel = nullptr;
    TField *m_fldIndex = nullptr;
    TField *m_fldNote = nullptr;
    TField *m_isSystem = nullptr;
    TField *m_isPhysic = nullptr;
    TField *m_isVisible = nullptr;
    TField *m_pickId = nullptr;
    TField *m_pickItem = nullptr;
    TField *m_decimals = nullptr;
    TField *m_pickOnly = nullptr;
    TField *m_posTop = nullptr;
    TField *m_posLeft = nullptr;
    TField *m_labelTop = nullptr;
    TField *m_labelLeft = nullptr;
};

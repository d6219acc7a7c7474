#pragma once

#include "ChoiceSet.h"
#include "Dept.h"

#include <QList>
#include <QString>
#include <QVariant>

// One equipment status as it travels between windows and record sets.
struct TEquiStateData
{
    QVariant Id; // integer; null for none
    QString Name;
    bool IsGood = false;
    QString ForceColor; // a colour name or number, as ColorFromText reads it
    int RowVer = 0; // the version of the row as read (0 for a new one)

    // The key as an integer, 0 for none.
    int IdValue() const { return Id.isNull() ? 0 : Id.toInt(); }

    bool operator==(const TEquiStateData &) const = default;
};
using REquiStatus = QList<TEquiStateData>;

// The statuses of table equistatus, with a choice of rows for the pickers.
class TEquiStatusSet : public TChoiceSetOf<TEquiStateData>
{
public:
    // Widths of the text columns in the table.
    static constexpr int NameWidth = 50;
    static constexpr int ForceColorWidth = 50;

    explicit TEquiStatusSet(TDatabase *db = nullptr);

    TField *StatusFld; // the Name column
    TField *IsGoodFld;
    TField *ForceColorFld;
    TField *RowVerFld;

    // The current row; an empty record when there is none.
    TEquiStateData AsData() const { return CurrentData(); }
    // Overwrites the cached current row (nothing is written to the table).
    void SetAsData(const TEquiStateData &data);
    // Per row: the id as text (Code) and the name.
    RStats CodeNames() const;

    // The chosen rows in row order.
    REquiStatus Checkeds() const;
    // Chooses exactly the rows whose ids are given; ids without a row are
    // ignored.
    void SetCheckeds(const REquiStatus &statuses);

    // Saves the list an editor read (read: the rows as it read them, with
    // their versions) as it is now, writing only what changed, in one
    // transaction (see ListChangesOf): a status left out is deleted on the
    // version read, and only then does its equipment lose it (StatusId
    // becomes Null); a changed one is updated on the version read; a new one
    // (no id) is inserted with a key from TNewKeys; an unchanged one is not
    // written, nor is a status added elsewhere. A status changed or deleted
    // elsewhere that the save would write refuses the whole save (EStaleRow,
    // nothing written). Texts longer than their columns are cut, with a
    // message. Answers false (and leaves the table as it was) when a
    // statement did not affect its one row; a statement error rolls back and
    // is raised again. Only a committed save writes the new ids, versions and
    // cut texts back into the list.
    static bool SaveAll(REquiStatus &statuses, const REquiStatus &read);

private:
    TEquiStateData RowData(int row) const override;
};

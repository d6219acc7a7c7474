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

    // The key as an integer, 0 for none.
    int IdValue() const { return Id.isNull() ? 0 : Id.toInt(); }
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

    // Replaces the table by the list in one transaction: rows with an id are
    // updated, rows without get fresh ids above the largest one and are
    // inserted, rows whose ids are not in the list are deleted. Texts longer
    // than their columns are cut, with a message. Answers false (and leaves
    // the table as it was) when a statement did not affect its one row; a
    // statement error rolls back and is raised again. Only a committed save
    // writes the new ids and cut texts back into the list. Equipment that had
    // a removed status loses it (StatusId becomes Null).
    static bool SaveAll(REquiStatus &statuses);

private:
    TEquiStateData RowData(int row) const override;
};

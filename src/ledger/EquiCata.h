#pragma once

#include "Dept.h"
#include "data/RecordSet.h"

#include <QList>
#include <QString>

// One equipment category (table equicatas): a tree like the departments, each
// category owning a field box of the extension table (BoxId).
struct TEquiCataData
{
    int Id = 0;
    QString Code;
    QString Name;
    QString Note;
    int SlfId = 0;
    int PrtId = 0;
    int BoxId = 0;
    int RowVer = 0; // the version of the row as read (0 for a new one)

    bool operator==(const TEquiCataData &) const = default;
};
using TEquiCataDatas = QList<TEquiCataData>;

// The categories in tree order.
class TEquiCataSet : public TQuerySet
{
public:
    explicit TEquiCataSet(TDatabase *db = nullptr);

    TField *IdFld;
    TField *CodeFld;
    TField *NameFld;
    TField *NoteFld;
    TField *SlfIdFld;
    TField *PrtIdFld;
    TField *BoxIdFld;
    TField *RowVerFld;

    // "select * from equicatas order by SlfId"; answers the record count.
    int Open();
    // The current row.
    TEquiCataData GetData() const;
    // Code and name of every row in row order; the current row is kept.
    void CodeNames(RStats &stats) const;
    // Every row with its parent, for the navigation tree.
    TCodeNodes CodeNodes() const;

    // Saves the tree an editor read (read: the rows as it read them, with
    // their versions) as it is now (catas: display order, already
    // renumbered), writing only what changed, in one transaction, as
    // TDeptSet::SaveTree does: a category left out is deleted on the version
    // read, and only then go its field box and the category of its
    // equipment; a changed one is updated on the version read (its box
    // stays); a new one (Id 0) gets a key from TNewKeys and a new field box of
    // the extension table; an unchanged one is not written. A category
    // changed or deleted elsewhere that the save would write or keep, or one
    // added elsewhere, refuses the whole save (EStaleRow, nothing written).
    // Texts longer than their column are cut, with a message. The list
    // receives ids, boxes, versions and cut texts only when the save went
    // through; any failure rolls everything back and is raised again
    // ("保存失败, 没有返回成功值." when a step did not succeed). Answers true.
    static bool SaveTree(TEquiCataDatas &catas, const TEquiCataDatas &read);
};

// Table number of the extension table whose boxes the categories own.
constexpr int EquipmentExtTableId = 1;

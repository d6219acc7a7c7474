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

    // "select * from equicatas order by SlfId"; answers the record count.
    int Open();
    // The current row.
    TEquiCataData GetData() const;
    // Code and name of every row in row order; the current row is kept.
    void CodeNames(RStats &stats) const;
    // Every row with its parent, for the navigation tree.
    TCodeNodes CodeNodes() const;

    // Replaces the table by the list (display order, already renumbered), in
    // one transaction: a removed category loses its field box, its equipment
    // loses the category and its row is deleted; an existing one is written as
    // it is (its box stays); a new one (Id 0) gets the next id above the
    // largest and a new field box of the extension table. Texts longer than
    // their column are cut, with a message. The list receives ids, boxes and
    // cut texts only when the save went through; on failure everything is
    // rolled back and the error raised again ("保存失败, 没有返回成功值." when
    // a step did not succeed). Answers true.
    static bool SaveTree(TEquiCataDatas &catas);
};

// Table number of the extension table whose boxes the categories own.
constexpr int EquipmentExtTableId = 1;

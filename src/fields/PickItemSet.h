#pragma once

#include "FieldRecords.h"
#include "data/RecordSet.h"

// The named drop-down lists a field definition can offer (table pickitems).
class TPickItemSet : public TQuerySet
{
public:
    explicit TPickItemSet(TDatabase *db = nullptr);

    TField *IdFld() const { return m_id; }
    TField *LabelFld() const { return m_label; }
    TField *ItemsFld() const { return m_items; }

    // Every stored list in id order, with its version.
    static RPickItems LoadAll();
    // Saves the lists an editor read (read: as it read them, with their
    // versions) as they are now, writing only what changed, in one
    // transaction: a list read and no longer given is deleted on the version
    // read, and only then do the fields offering it offer none; a list whose
    // name or entries differ from the ones read is updated on the version
    // read; a new one (Id 0) is inserted with a key from TNewKeys; an
    // unchanged one is not written, nor is a list added elsewhere. A list
    // changed or deleted elsewhere that the save would write refuses the
    // whole save (EStaleRow, nothing written), as does an entry whose id was
    // not read. New ids and versions are written back into the entries once
    // everything is stored. False, with nothing changed, when an entry was
    // not written.
    static bool SaveAll(RPickItems &items, const RPickItems &read);

private:
    TField *m_id = nullptr;
    TField *m_label = nullptr;
    TField *m_items = nullptr;
    TField *m_rowVer = nullptr;
};

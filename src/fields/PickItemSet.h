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

    // Every stored list in id order.
    static RPickItems LoadAll();
    // Makes the stored lists exactly the given ones, in one transaction: lists
    // not given are deleted (fields offering them then offer none), entries
    // with an id are updated, the others inserted with new ids, which are
    // written back into the entries once everything is stored. False, with
    // nothing changed, when an entry was not written.
    static bool SaveAll(RPickItems &items);

private:
    TField *m_id = nullptr;
    TField *m_label = nullptr;
    TField *m_items = nullptr;
};

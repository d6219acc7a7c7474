#pragma once

#include "data/RecordSet.h"

#include <QString>
#include <QVariant>
#include <memory>

// One dated note of a piece of equipment (table eqievents).
struct TEqiEventData
{
    int Id = 0; // 0 or less: not saved yet
    int EqiId = 0;
    QVariant EvnDate; // a date-time, null when empty
    QString Details;
    int RowVer = 0; // the row's version when it was read
};

// The event notes of a piece of equipment.
class TEqiEventSet : public TQuerySet
{
public:
    // The layout key under which the notes grid keeps its columns.
    static constexpr int LayoutKey = 121;

    explicit TEqiEventSet(TDatabase *db = nullptr);

    TField *IdFld;
    TField *EqiIdFld;
    TField *EvnDateFld;
    TField *DetailsFld;
    TField *RowVerFld;

    // The notes of the equipment, in key order; answers the record count.
    int Open(int assetId);

    // The current row; an empty record when the set is closed or empty.
    TEqiEventData AsData() const;

    // The cached row with the record's Id takes its values, or a row is added
    // for it; posted locally only.
    void PutRow(const TEqiEventData &data);
    // Removes the cached row with the Id, when there is one.
    void RemoveRow(int id);

    // Updates a saved note or inserts a new one, whose new Id is written
    // back. A saved note is written only while its row is unchanged since it
    // was read (its version then moves on in the record); a new one only
    // while its equipment is still there. Otherwise nothing is written and
    // EStaleRow says what happened.
    static bool SaveData(TEqiEventData &data);
    // Deletes the row while it is unchanged since it was read: false when it
    // is gone already, EStaleRow when it was changed.
    static bool DeleteData(int id, int version);
};

// The notes of the equipment card's window: the set with the rights checks
// (aborting) and the delete confirmation around its class operations.
class TAssetEventList
{
public:
    TAssetEventList();
    ~TAssetEventList();
    TAssetEventList(const TAssetEventList &) = delete;
    TAssetEventList &operator=(const TAssetEventList &) = delete;

    TEqiEventSet *Set() const { return m_set.get(); }
    TDataSet *DataSet() const { return m_set->DataSet(); }
    TField *IdFld() const { return m_set->IdFld; }

    int OpenFor(int assetId) { return m_set->Open(assetId); }

    // Right 127, the save and on success the cached row.
    bool Save(TEqiEventData &data);
    // Right 127, the confirmation, the delete of the current row and on
    // success its cached row. False for an empty list. A row deleted
    // elsewhere meanwhile leaves the list with a message; one changed
    // elsewhere is kept (EStaleRow).
    bool Delete();

    // Right 136: reading the notes.
    static bool CanView();
    // Right 127: writing them.
    static bool CanEdit();
    // Whether the operator holds right 127, without a message.
    static bool MayEdit();

private:
    std::unique_ptr<TEqiEventSet> m_set;
};

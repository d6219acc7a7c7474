#pragma once

#include "AssetWhere.h"
#include "CodeRight.h"
#include "data/RecordSet.h"

#include <QString>
#include <QVariant>
#include <memory>

// One accessory of a piece of equipment as it travels between the window,
// the list object and the set. The numbers are null when empty.
struct TAccessoryData
{
    int Id = 0; // 0 or less: not saved yet
    int EqiId = 0;
    QString ProductName;
    QString PartNo;
    QString Madein;
    QString Unit;
    QString ClassA;
    QString S1;
    QString S2;
    QString S3;
    QVariant F1;
    QVariant F2;
    QVariant F3;
    QString Remark;
    int RowVer = 0; // the row's version when it was read
};

// The accessories (table accessories) with the values of the equipment they
// belong to. The captions of S1 to S3 and F1 to F3 are the accessory labels
// as they stand when the set is created. The item's model and maker follow
// the operator's access record as it stands then: a value he may not see
// reads as the mask and its field is concealed.
class TAccessoriesSet : public TQuerySet
{
    std::unique_ptr<TAccessoriesWhere> m_where;
    TCodeRightData m_codeRight;

public:
    // The layout key under which the accessories grid keeps its columns.
    static constexpr int LayoutKey = 107;

    explicit TAccessoriesSet(TDatabase *db = nullptr);
    ~TAccessoriesSet() override;

    TAccessoriesWhere *const Where;

    TField *IdFld;
    TField *AssetIdFld; // EqiId
    TField *ProductNameFld;
    TField *PartNoFld;
    TField *MadeinFld;
    TField *UnitFld;
    TField *ClassAFld;
    TField *S1Fld;
    TField *S2Fld;
    TField *S3Fld;
    TField *F1Fld;
    TField *F2Fld;
    TField *F3Fld;
    TField *RemarkFld;

    // Reads the accessories the filter lets through, in key order; answers
    // the record count.
    int Open();

    // The current row; an empty record when the set is closed or empty.
    TAccessoryData AsData() const;

    // The cached row with the record's Id takes its values, or a row is added
    // for it (with the values of its equipment); posted locally only.
    void PutRow(const TAccessoryData &data);
    // Removes the cached row with the Id, when there is one.
    void RemoveRow(int id);

    // Updates a saved accessory or inserts a new one, whose new Id is written
    // back. A text longer than its column is refused (EZqError) before
    // anything is written. A saved accessory is written only while its row
    // is unchanged since it was read (its version then moves on in the
    // record); a new one only while its equipment is still there. Otherwise
    // nothing is written and EStaleRow says what happened.
    static bool SaveData(TAccessoryData &data);
    // Deletes the row while it is unchanged since it was read: false when it
    // is gone already, EStaleRow when it was changed.
    static bool DeleteData(int id, int version);
    // Refuses (EZqError) a text longer than its column.
    static void CheckWidths(const TAccessoryData &data);

private:
    void setAssetColumns(int eqiId);

    TField *m_assetCode;
    TField *m_assetName;
    TField *m_assetPartno;
    TField *m_assetManufactory;
    TField *m_assetUseDept;
    TField *m_assetFixplace;
    TField *m_assetFunctionary;
    TField *m_assetStatus;
    TField *m_assetChkacpt;
    TField *m_rowVer;
};

// The accessories of the equipment card's window: the set with the rights
// checks (aborting) and the delete confirmation around its class operations.
class TAssetAcsList
{
public:
    TAssetAcsList();
    ~TAssetAcsList();
    TAssetAcsList(const TAssetAcsList &) = delete;
    TAssetAcsList &operator=(const TAssetAcsList &) = delete;

    TAccessoriesSet *Set() const { return m_set.get(); }
    TDataSet *DataSet() const { return m_set->DataSet(); }
    TField *IdFld() const { return m_set->IdFld; }

    // The accessories of one piece of equipment; answers the record count.
    int OpenFor(int assetId);

    // Right 119 for a saved accessory, 118 for a new one; then the save, and
    // on success the cached row.
    bool Save(TAccessoryData &data);
    // Right 120, the confirmation, the delete of the current row and on
    // success its cached row. False for an empty list. A row deleted
    // elsewhere meanwhile leaves the list with a message; one changed
    // elsewhere is kept (EStaleRow).
    bool Delete();

    static bool CanAdd();
    static bool CanEdit();

private:
    std::unique_ptr<TAccessoriesSet> m_set;
};

#pragma once

#include "AssetWhere.h"
#include "EquiStatus.h"
#include "data/RecordSet.h"
#include "ledger/CodeRight.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>

class TDbCommand;
class TNewKeys;

// One piece of equipment as it travels between windows and the ledger.
// Nullable dates and numbers are variants (null for empty).
struct TAssetData
{
    int Id = 0; // 0 or less: not saved yet
    QString Code;
    QString EqiName;
    QString PartNo;
    QString Manufactory;
    QVariant FactoryDate;
    QString FactoryCode;
    QString MainCode;
    QString AbcKind;
    QVariant CataId;
    QString CataName;
    QVariant BuyDate;
    QVariant UseDate;
    QString ChkAcpt;
    QVariant UseDeptId;
    QString UseDeptName;
    QString Functionary;
    QString FixPlace;
    TEquiStateData Status;
    QString FundSource;
    QVariant OriginalValue;
    QString Remark;
    QVariant DurableYears;
    QString FinanceType;
    QVariant DepreciationYears;
    QString Kinds; // the names of the equipment's marks, one per line
    QString Addman;
    QDateTime AddTime;
    int RowVer = 0; // the row's version when it was read
};

// The equipment ledger (table equipments with its category, department and
// status). The list honours the access record it holds: the code prefix and
// the departments narrow it, and the model, maker and value the operator may
// not see are blanked in the display copies PartNo1, Manufactory1 and
// OriginalValue1 while the hidden fields keep the true values.
class TAssetSet : public TQuerySet
{
    std::unique_ptr<TAssetWhere> m_where;

public:
    // The layout key under which the ledger grid keeps its columns.
    static constexpr int LayoutKey = 1;

    explicit TAssetSet(TDatabase *db = nullptr);
    ~TAssetSet() override;

    TAssetWhere *const Where;

    TField *IdFld;
    TField *CataCodeFld;
    TField *CataNameFld;
    TField *CodeFld;
    TField *EqiNameFld;
    TField *PartNoFld;
    TField *MainCodeFld;
    TField *ManufactoryFld;
    TField *AbcKindFld;
    TField *DurableYearsFld;
    TField *BuyDateFld;
    TField *ChkAcptFld;
    TField *StatusIdFld;
    TField *StatusFld;
    TField *StatusIsGoodFld;
    TField *StatusColorFld;
    TField *UseDeptCodeFld;
    TField *UseDeptNameFld;
    TField *FixPlaceFld;
    TField *FactoryDateFld;
    TField *FactoryCodeFld;
    TField *UseDateFld;
    TField *FundSourceFld;
    TField *FunctionaryFld;
    TField *OriginalValueFld;
    TField *RemarkFld;
    TField *KindsFld;
    TField *FinanceTypeFld;
    TField *DepreciationYearsFld;
    TField *AddmanFld;
    TField *AddTimeFld;

    // Directions of SeekId.
    static constexpr int SeekFirst = 0, SeekPrior = 1, SeekNext = 2, SeekLast = 3;

    // The access record in use; a new set takes the logged-in operator's.
    const TCodeRightData &CodeRight() const { return m_codeRight; }
    // Takes effect at the next Open.
    void SetCodeRight(const TCodeRightData &right);

    // Reads the whole ledger as the filter and the access record allow.
    void Open();

    // The current row; the model, maker and value come from the hidden fields.
    TAssetData AsData() const;
    // Writes the record into the row being edited or inserted (the caller has
    // started the edit); nothing reaches the database.
    void SetAsData(const TAssetData &data);

    // The cached row with the record's Id is overwritten, or a row is added
    // when there is none; posted locally only. Answers true.
    bool PutRow(const TAssetData &data);
    // One row back (or forward) and that row's Id; false when the cursor
    // already was on the first (last) row.
    bool PriorId(int &id);
    bool NextId(int &id);
    // Removes the cached row with the Id, when there is one. Answers true.
    bool RemoveRow(int id);

    // One piece of equipment through a private set (the access record of
    // the logged-in operator applies). The record is read even when no row
    // came back (then it is empty); true when exactly one row did.
    static bool LoadData(int id, TAssetData &data);
    // Updates a saved record or inserts a new one, whose new Id is written
    // back. An empty code and a category or department of 0 or less are
    // stored as null. True when exactly one row was written. A saved record
    // is written only while its row is unchanged since it was read (its
    // version then moves on in the record); otherwise nothing is written
    // and EStaleRow says who changed it.
    static bool SaveData(TAssetData &data);
    // Deletes the equipment with its files, photos, accessories, logs,
    // inspection records and event notes in one transaction. True when the
    // equipment row itself was deleted; an error is rolled back and shown.
    // With a version (0 or more), only while the row is still at it: an item
    // changed elsewhere since it was read throws EStaleRow, nothing deleted.
    static bool DeleteData(int id, int version = -1);
    // The neighbouring Id in the whole table (0 when there is none).
    static bool SeekId(int &id, int direction);

private:
    TField *m_cataId;
    TField *m_boxId;
    TField *m_partNo1;
    TField *m_manufactory1;
    TField *m_useDeptId;
    TField *m_originalValue1;
    TField *m_rowVer;
    TCodeRightData m_codeRight;
};

// Stores many new records one after the other through one prepared
// statement, each under the next key of keys: the save of an import, inside
// the caller's transaction.
class TAssetInserter
{
public:
    TAssetInserter(TDatabase *db, TNewKeys &keys);
    ~TAssetInserter();
    TAssetInserter(const TAssetInserter &) = delete;
    TAssetInserter &operator=(const TAssetInserter &) = delete;
    // Inserts the record as SaveData inserts a new one and writes the new Id
    // back; true when one row was written.
    bool Insert(TAssetData &data);

private:
    TNewKeys &m_keys;
    std::unique_ptr<TDbCommand> m_command;
};

// The business side of the ledger: rights, confirmations and the code rule
// around the set's class operations.
class TAsset
{
public:
    // Right 119 for a saved record, 118 for a new one (aborting); a category
    // or department of 0 or less becomes null; a code that does not begin
    // with the operator's prefix is refused with a message. Then SaveData.
    static bool Save(TAssetData &data);
    // Right 120 (aborting), then the confirmation; DeleteData on OK.
    static bool Delete(const TAssetData &data);
    static bool Seek(int &id, int direction);

    static bool CanClassify();
    static bool CanAdd();
    // With abort a refusal abandons the command, without it only answers.
    static bool CanEdit(bool abort);
    static bool CanDelete();
    // Right 159: printing the card of one piece of equipment.
    static bool CanPrint();
    static bool CanCustomize();
};

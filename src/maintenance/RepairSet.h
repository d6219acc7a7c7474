#pragma once

#include "data/CustomWhere.h"
#include "data/RecordSet.h"
#include "ledger/CodeRight.h"
#include "proj/Approval.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// One spare-part line of a repair order (table repairspt).
struct TRepairsptData
{
    int Id = 0;
    int RepairId = 0;
    int PartId = 0;
};
using TRepairsptDatas = QList<TRepairsptData>;

// One repair order with its source (what it was raised from) and the
// equipment reached through that source. Id 0 or less: never saved.
struct TRepairData
{
    int SourceKind = 0; // 0 to 5, see TRepairSet::SourceKindNames
    QString SourceName;
    int SourceId = 0; // key of the source record
    QString SourceCode; // number of the source record
    int Id = 0;
    QString Code;
    int AssetId = 0;
    QString AssetCode;
    QString AssetName;
    QString AssetPartno;
    QString AssetManufactory;
    QString AssetUseDept;
    QString AssetFixplace;
    QString AssetFunctionary;
    QDateTime RepairDate;
    QString Trouble;
    QString Handman; // applicant
    QString Acpman; // who accepted the work
    QVariant FinishDate; // date-time; Null while the repair is unfinished
    QVariant AcpDate;
    QString RepairFactory;
    QString Repairmans;
    QString RepairDetails;
    QVariant RepairCost; // numbers; Null when empty
    QVariant Partcost;
    QVariant RepairHours;
    QString Remark;
    QString Billman;
    QString Checkman;
    QString CheckLogin; // the approver's login; empty for old approvals
    QVariant BillTime; // date-times; Null when empty
    QVariant CheckTime;
    int RowVer = 0; // the row's version when it was read (see RowVersion)
    TRepairsptDatas Parts; // never read from or written to the set's rows

    Approval::TStamp Stamp() const { return { Checkman, CheckLogin, CheckTime }; }
    void SetStamp(const Approval::TStamp &stamp);
};

// Criteria of the repair-order list. The department code matches the
// department with its sub-departments; the spare part is carried for the
// windows but narrows nothing.
class TRepairWhere : public TCustomWhere
{
public:
    TRepairWhere();

    TField *IdFld;
    TField *AssetIdFld;
    TField *AssetCodeFld;
    TField *AssetUseDeptIdFld; // the department itself, without sub-departments
    TField *AssetUseDeptCodeFld;
    TField *RepairDate1Fld;
    TField *RepairDate2Fld;
    TField *FinishDate1Fld;
    TField *FinishDate2Fld;
    TField *RepairFactoryFld;
    TField *PartIdFld;
    TField *HandmanFld;
    TField *AcpmanFld;
    TField *KeywordFld; // fault, work done or remarks
    TField *IsFinishFld; // "已完成", "未完成"; any other text: both
    TField *SourceKindFld; // one repair kind, or Null for all six
    TField *CheckmanFld; // who approved the order

    // The conditions common to all six kinds, in their fixed order, each
    // starting with " and "; the values still pending in bound controls are
    // taken first.
    TConditionBuilder Conditions();
    // " and 1=2" for a kind the filter leaves out, empty otherwise. Read it
    // after Conditions, which takes the pending values.
    QString KindRestriction(int kind) const;
};

// The repair orders of all six kinds in one list: one SELECT per kind joins
// the order to its source and through it to the equipment and its
// department; each SELECT carries the same conditions. An order with more
// than one source is listed once, under the first of its kinds. Ordered by
// the order's key. What the operator may see of the equipment ledger narrows
// the list: orders of equipment outside the operator's code prefix or
// departments do not list, and the model and the maker read masked (their
// columns concealed) where the operator may not see them.
class TRepairSet : public TQuerySet
{
    std::unique_ptr<TRepairWhere> m_where;
    TCodeRightData m_codeRight;

public:
    static constexpr int KindCount = 6;
    // The kind of the orders raised for an item itself ("其他维修").
    static constexpr int AccidentKind = 4;
    static constexpr int OtherKind = 5;
    // The names of the repair kinds, in kind order ("点检问题" ... "其他维修").
    static QStringList SourceKindNames();

    explicit TRepairSet(TDatabase *db = nullptr);
    ~TRepairSet() override;

    TRepairWhere *const Where;

    TField *IdFld;
    TField *AssetIdFld;
    TField *RepairDateFld;
    TField *RepairTroubleFld;
    TField *FinishDateFld;
    TField *RepairFactoryFld;
    TField *RepairmansFld;
    TField *RepairDetailsFld;
    TField *RepairCostFld;
    TField *PartcostFld;
    TField *RepairHoursFld;
    TField *RepairHandmanFld;
    TField *AcpmanFld;
    TField *AcpDateFld;
    TField *RepairRemarkFld;

    // The logged-in operator's limits apply unless the owner sets others.
    void SetCodeRight(const TCodeRightData &right) { m_codeRight = right; }
    const TCodeRightData &CodeRight() const { return m_codeRight; }

    // Reads the orders the filter lets through; answers the record count.
    int Open();

    // The current row (without spare-part lines); an empty record when the
    // set is closed.
    TRepairData Repair() const;
    // Copies the record into the current row, which the caller has put into
    // edit or insert state; nothing reaches the database.
    void SetRepair(const TRepairData &data);

    // One order with its source and equipment; true when it was found (else
    // the record is empty), whatever its item; the model and the maker read
    // masked where the operator may not see them.
    static bool LoadData(int id, TRepairData &d);
    // Inserts (Id 0 or less) or updates the order, never its approval stamp.
    // A new order is one of the item itself (kind OtherKind, the item as its
    // source), or raised from an accident (kind AccidentKind with the
    // accident's key as SourceId), and gets its key and its number "WX"
    // followed by the server's time stamp, unique among the orders; Id, Code
    // and the source then hold them. A new order without an item is refused
    // (false, nothing written); one whose item or accident was deleted
    // meanwhile throws EZqError. An update keeps the source, except that an
    // order of the item itself follows its AssetId; it is written only while
    // the order is pending and unchanged since it was read (else EStaleRow,
    // see Approval::UpdatePending). RowVer then holds the row's version.
    static bool SaveData(TRepairData &d);
    // True when one order was deleted; false when there was none. An
    // approved order stays and throws EZqError, one changed since it was read
    // at version throws EStaleRow (see Approval::DeletePending).
    static bool DeleteData(int id, int version);
    // Writes the approval (next approved) or its revocation (next pending)
    // of the order as d was read, only while the stored order is still as
    // read: at its version, pending or approved by the same login at the
    // same time (else EStaleRow). True when it was written; d then carries
    // next and the new version.
    static bool CheckData(TRepairData &d, const Approval::TStamp &next);
    // The neighbouring key in the whole table (see SeekTableId).
    static bool SeekId(int &id, int direction);
    // The words for a new order raised from an accident deleted meanwhile.
    static QString AccidentGoneText();

private:
    TField *m_codeFld;
    TField *m_assetCodeFld;
    TField *m_assetNameFld;
    TField *m_assetPartnoFld;
    TField *m_assetManufactoryFld;
    TField *m_assetUseDeptFld;
    TField *m_assetFixplaceFld;
    TField *m_assetFunctionaryFld;
    TField *m_billmanFld;
    TField *m_billTimeFld;
    TField *m_checkmanFld;
    TField *m_checkTimeFld;
    TField *m_checkLoginFld;
    TField *m_rowVerFld;
    TField *m_sourceKindFld;
    TField *m_sourceNameFld;
    TField *m_sourceCodeFld;
    TField *m_sourceIdFld;
};

// The rules around the repair orders' class operations: rights, the
// confirmation of a delete and the approver's stamp.
class TRepair
{
public:
    static bool Load(int id, TRepairData &d) { return TRepairSet::LoadData(id, d); }
    // Right 103; a new order without an item is refused with a message.
    static bool Save(TRepairData &d);
    // Right 103; an approved order is refused before the question.
    static bool Delete(const TRepairData &d);
    // Right 141; approves a pending order, revokes an approved one (its
    // approver only, "sa" included). On failure the record is as it was.
    static bool Check(TRepairData &d);
    static bool Seek(int &id, int direction) { return TRepairSet::SeekId(id, direction); }

    // Right 132: opening an order.
    static bool CanOpen();
    // Right 189: printing an order.
    static bool CanPrint();
};

#pragma once

#include "data/CustomWhere.h"
#include "data/RecordSet.h"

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
    QVariant BillTime; // date-times; Null when empty
    QVariant CheckTime;
    TRepairsptDatas Parts; // never read from or written to the set's rows
};

// Criteria of the repair-order list. The department code and the spare part
// are carried for the windows but narrow nothing.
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
// department; each SELECT carries the same conditions. Ordered by the
// order's key.
class TRepairSet : public TQuerySet
{
    std::unique_ptr<TRepairWhere> m_where;

public:
    static constexpr int KindCount = 6;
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

    // Reads the orders the filter lets through; answers the record count.
    int Open();

    // The current row (without spare-part lines); an empty record when the
    // set is closed.
    TRepairData Repair() const;
    // Copies the record into the current row, which the caller has put into
    // edit or insert state; nothing reaches the database.
    void SetRepair(const TRepairData &data);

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
    TField *m_sourceKindFld;
    TField *m_sourceNameFld;
    TField *m_sourceCodeFld;
    TField *m_sourceIdFld;
};

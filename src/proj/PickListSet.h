#pragma once

#include "data/RecordSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class TKeyValue2;

// Slots of the key-value store that hold the users' drop-down lists, one
// entry per line.
namespace PickListSlot {
constexpr int FundSource = 101; // 资金来源
constexpr int AcceptState = 102; // 验收状态
constexpr int DocKind = 103; // 文档类别
constexpr int RepairKind = 104; // 维修类别
constexpr int RepairVendor = 105; // 维修厂家
constexpr int Unit = 106; // 计量单位
constexpr int AttachKind = 108; // 附件分类
constexpr int AccidentGrade = 110; // 事故级别
constexpr int AccidentNature = 111; // 事故性质
constexpr int Employee = 114; // 职工
constexpr int AbcClass = 122; // ABC分类
constexpr int InspectionType = 123; // 特种设备检验类别 (not edited in the pick-list dialog)
} // namespace PickListSlot

// One list the pick-list dialog edits: its slot, the group it is shown
// under and its name.
struct TPickListItem
{
    int Key;
    QString Group;
    QString Name;
};

// The groups of the dialog in their order ("设备台账", "公共").
const QStringList &PickListGroups();
// The lists of the dialog, group by group, in the dialog's order.
const QList<TPickListItem> &PickListItems();

// The entries a drop-down box gets from a list text: one per line, an empty
// line included; a line break at the very end adds no entry.
QStringList PickListLines(const QString &text);
// The entries of the list kept in a slot of GKeyValue.
QStringList PickListOf(int key);

// One list of a slot as an editor read it: the slot, the text and the
// version of the slot's row (the whole list is that one row).
struct TPickListText
{
    int Key = 0;
    QString Text;
    int RowVer = 0;
};
using TPickListTexts = QList<TPickListText>;

// The lists of the slots as they are stored now, each with its row's version,
// in the order of the keys; a slot without a row gets one (an empty list).
// The store's cached rows are read afresh.
TPickListTexts ReadPickLists(TKeyValue2 &store, const QList<int> &keys);

// Writes the lists into their slots of the store, all in one transaction,
// each only while its row still has the version it was read at: a list
// that another workstation (or a typed statement) changed since refuses the
// whole save with EStaleRow, the list's name first where it is one of the
// dialog's; a list stored as it is is not written. A statement error is
// raised again. Either way nothing is written
// and the store's cached rows are read afresh. After a save the lists hold
// their new versions. Answers true.
bool SavePickLists(TKeyValue2 &store, TPickListTexts &lists);

// The older form of pick lists: the rows of table options. It reads the
// table only when first used.
class TPickListSet : public TRecordSet
{
public:
    explicit TPickListSet(TDatabase *db = nullptr);

    TField *KeyField;
    TField *LabelField;
    TField *ListField;

    // Opens the set when it is not open and answers its row count.
    int Count();
    // Appends rows with fresh keys (largest key plus one, counting up) and an
    // empty list until the count is reached; a count not above the current
    // one changes nothing. The rows are written in one transaction and added
    // to the cached rows only when it committed.
    void SetCount(int count);

private:
    void openIfClosed();
};

extern TPickListSet *GPickLists;

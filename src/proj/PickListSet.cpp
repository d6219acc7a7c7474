/*
 * Keeps the pick lists. Each list is one multi-line text in a key-value slot. ReadPickLists
 * returns each text with its row version. SavePickLists writes changed texts in one transaction,
 * and each write passes only while the row holds the version that was read. TPickListSet reads the
 * options table in key order and can add rows to it.
 */
#include "PickListSet.h"

#include "KeyValue.h"
#include "data/ControlsGuard.h"
#include "data/Errors.h"
#include "data/NewKeys.h"
#include "data/RowVersion.h"

#include <QHash>

using namespace Qt::StringLiterals;

TPickListSet *GPickLists = nullptr;

const QStringList &PickListGroups()
{
    static const QStringList groups { u"设备台账"_s, u"公共"_s };
    return groups;
}

const QList<TPickListItem> &PickListItems()
{
    static const QList<TPickListItem> items {
        { PickListSlot::FundSource, u"设备台账"_s, u"资金来源"_s },
        { PickListSlot::AbcClass, u"设备台账"_s, u"ABC分类"_s },
        { PickListSlot::AcceptState, u"设备台账"_s, u"验收状态"_s },
        { PickListSlot::DocKind, u"设备台账"_s, u"文档类别"_s },
        { PickListSlot::AttachKind, u"设备台账"_s, u"附件分类"_s },
        { PickListSlot::RepairKind, u"设备台账"_s, u"维修类别"_s },
        { PickListSlot::RepairVendor, u"设备台账"_s, u"维修厂家"_s },
        { PickListSlot::AccidentGrade, u"设备台账"_s, u"事故级别"_s },
        { PickListSlot::AccidentNature, u"设备台账"_s, u"事故性质"_s },
        { PickListSlot::Unit, u"公共"_s, u"计量单位"_s },
        { PickListSlot::Employee, u"公共"_s, u"职工"_s },
    };
    return items;
}

// "a\r\nb\rc\n" gives "a", "b", "c". "a\n\nb" keeps the empty middle line. A line break at the
// very end adds no empty line.
QStringList PickListLines(const QString &text)
{
    // CR LF, a lone CR and a lone LF each end a line
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines << line;
            line.clear();
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

QStringList PickListOf(int key)
{
    if (!GKeyValue)
        return {};
    return PickListLines(GKeyValue->GetStr(key));
}

TPickListTexts ReadPickLists(TKeyValue2 &store, const QList<int> &keys)
{
    TDatabase *db = store.Database();
    // Refreshing first lets EnsureKey see the rows other workstations added.
    store.Refresh();
    for (const int key : keys)
        store.EnsureKey(key); // a slot never written gets its row here
    TRecordSet rows(db);
    // Read straight from the table, so each text comes with its stored RowVer.
    rows.OpenSql(u"select KeyId, Vstr, RowVer from keyvalue"_s);
    QHash<int, std::pair<QString, int>> stored;
    const TDataSet *ds = rows.DataSet();
    for (int i = 0; i < ds->RecordCount(); ++i)
        stored.insert(ds->CellValue(i, 0).toInt(), { ds->CellValue(i, 1).toString(), ds->CellValue(i, 2).toInt() });
    TPickListTexts out;
    for (const int key : keys) {
        // A key without a row gets an empty text and version 0.
        const auto row = stored.value(key);
        out << TPickListText { key, row.first, row.second };
    }
    return out;
}

bool SavePickLists(TKeyValue2 &store, TPickListTexts &lists)
{
    // An empty list returns true without opening a transaction.
    if (lists.isEmpty())
        return true;
    const auto nameOf = [](int key) {
        for (const TPickListItem &item : PickListItems())
            if (item.Key == key)
                return item.Name;
        return QString();
    };
    // Work is done on a copy. The caller's versions change only after the commit, so after a
    // failure they still hold what was read.
    TPickListTexts saved = lists;
    try {
        TDatabase *db = store.Database();
        TTransaction transaction(db);
        for (TPickListText &list : saved) {
            TRecordSet stored(db);
            stored.OpenSql(u"select Vstr, RowVer from keyvalue where KeyId=:KeyId"_s, { Param(u"KeyId"_s, list.Key) });
            const TDataSet *row = stored.DataSet();
            // A row that holds the same text and version is skipped, and its version does not
            // move.
            if (row->RecordCount() == 1 && row->CellValue(0, 1).toInt() == list.RowVer
                && row->CellValue(0, 0).toString() == list.Text)
                continue; // stored as it is: nothing to write
            // the values a text slot holds besides its text, as TKeyValue2::SetStr writes them
            const TDBParameters params { Param(u"Vstr"_s, list.Text), Param(u"Vint"_s, 0), Param(u"Vfloat"_s, 0.0),
                                         Param(u"Vbool"_s, true) };
            try {
                list.RowVer
                    = RowVersion::Update(db, u"keyvalue"_s, u"Vstr=:Vstr, Vint=:Vint, Vfloat=:Vfloat, Vbool=:Vbool"_s,
                                         params, u"KeyId"_s, list.Key, list.RowVer);
            } catch (const EStaleRow &e) {
                const QString name = nameOf(list.Key);
                // the list can always be read again, even when its row has gone
                throw EStaleRow(name.isEmpty() ? e.Message() : u"\"%1\" "_s.arg(name) + e.Message(), false);
            }
        }
        transaction.Commit();
    } catch (const EZqError &) {
        // a write that was taken back must not stay in the cached rows
        try {
            // An error from this refresh is dropped, so the caller gets the original error.
            store.Refresh();
        } catch (const EZqError &) { }
        throw;
    }
    lists = saved;
    // The cached store picks up the committed texts.
    store.Refresh();
    return true;
}

// ---------------------------------------------------------------------------

TPickListSet::TPickListSet(TDatabase *db)
    : TRecordSet(db)
{
    KeyField = DeclareField(TFieldType::Integer, u"Key"_s, -1, true);
    LabelField = DeclareField(TFieldType::WideString, u"Label"_s, 50, true);
    ListField = DeclareField(TFieldType::Memo, u"List"_s, -1, true);
}

void TPickListSet::openIfClosed()
{
    if (!Active())
        OpenSql(u"select * from options order by [Key]"_s);
}

int TPickListSet::Count()
{
    openIfClosed();
    return RecordCount();
}

void TPickListSet::SetCount(int count)
{
    openIfClosed();
    const int have = RecordCount();
    // Only grows the table: a count at or below the present one does nothing.
    if (count <= have)
        return;
    TDatabase *db = Database();
    QList<int> keys;
    {
        TTransaction transaction(db);
        TNewKeys newKeys(db, u"options"_s, u"[Key]"_s);
        for (int i = have; i < count; ++i) {
            const int key = newKeys.Next();
            // The new row's List is stored as a null string.
            db->ExecCommand(u"insert into options([Key], List) values (:Key, :List)"_s,
                            { Param(u"Key"_s, key), Param(u"List"_s, QVariant(QMetaType(QMetaType::QString))) });
            keys << key;
        }
        transaction.Commit();
    }
    // Cached rows are appended after the commit, with only their key set.
    TDataSet *ds = DataSet();
    TControlsGuard quiet(*ds);
    for (int key : keys) {
        ds->Append();
        KeyField->SetAsInteger(key);
        ds->Post();
    }
}

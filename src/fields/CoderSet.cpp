/*
 * Keeps the coding rules in a filtered local cache and writes them back in one pass. Open reads
 * the rules, and rememberCounters records each stored rule as read in m_read. MarkDeleted hides a
 * row by clearing its marker. NextNumber takes a number from the stored counter and moves both the
 * cache row and m_read on to it, so SaveAll does not see the counter as a user change. SaveAll
 * compares each row with m_read, through versionToWrite, to decide what to write, and MakeCode
 * calls NextNumber segment by segment. The read hook is one slot for the whole process, shared by
 * every set.
 */
#include "CoderSet.h"

#include "data/ColumnWidth.h"
#include "data/ControlsGuard.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Field.h"
#include "data/NewKeys.h"
#include "data/RowVersion.h"

#include <QList>
#include <QVariant>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

TCoderSet::ReadHook &readHook()
{
    // A function-local static, so the hook exists before first use; it starts empty, and an empty
    // hook is never called.
    static TCoderSet::ReadHook hook;
    return hook;
}

// A counter as the table holds it: no value counts as 0.
qint64 counterOf(const QVariant &v)
{
    return v.isNull() ? 0 : v.toLongLong();
}

// A value of a rule as the user sees it: no value and an empty text alike.
QString textOf(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

// Turns the filter off while rows are written, and on again afterwards, also
// when the writing fails.
class TFilterOff
{
public:
    // Turning the filter off lets SaveAll walk the rows marked deleted too, which the filter
    // otherwise hides.
    explicit TFilterOff(TDataSet &ds)
        : m_ds(ds)
    {
        m_ds.SetFiltered(false);
    }
    // The destructor runs on every way out of the enclosing scope, including an exception thrown
    // by a write.
    ~TFilterOff() { m_ds.SetFiltered(true); }
    TFilterOff(const TFilterOff &) = delete;
    TFilterOff &operator=(const TFilterOff &) = delete;

private:
    TDataSet &m_ds;
};

} // namespace

TCoderSet::TCoderSet(TDatabase *db)
    : TQuerySet(db)
{
    m_deleId = DeclareField(TFieldType::Integer, u"DeleId"_s, -1, false);
    m_id = DeclareField(TFieldType::Integer, u"Id"_s, -1, true, u"Id"_s);
    m_kind = DeclareField(TFieldType::WideString, u"Kind"_s, 50, true, u"段名"_s);
    m_label = DeclareField(TFieldType::WideString, u"Label"_s, 50, true, u"项目"_s);
    m_code = DeclareField(TFieldType::WideString, u"Code"_s, 50, true, u"代码"_s);
    m_maxId = DeclareField(TFieldType::Integer, u"MaxId"_s, -1, true, u"编数"_s);
    m_digit = DeclareField(TFieldType::Integer, u"Digit"_s, -1, true, u"位数"_s);
    m_rowVer = DeclareField(TFieldType::Integer, RowVersion::Column, -1, false);

    TField *deleId = m_deleId;
    TField *id = m_id;
    m_dataSet->OnNewRecord = [deleId, id](TDataSet &) {
        deleId->SetAsInteger(1);
        id->SetAsInteger(0);
    };
    // The filter is on from the start, so a row loses its place in the view as soon as its marker
    // is cleared.
    showMarkedOnly();
}

void TCoderSet::SetReadHook(ReadHook hook)
{
    readHook() = std::move(hook);
}

int TCoderSet::Open()
{
    const int count = OpenSql(u"select d.*, d.Id AS DeleId from codes d order by Kind,Label"_s);
    // The baseline is taken again after every open, so SaveAll compares the rows with what this
    // read showed.
    rememberCounters();
    return count;
}

void TCoderSet::rememberCounters()
{
    m_read.clear();
    const TDataSet *ds = DataSet();
    if (!ds->Active())
        return;
    for (int i = 0; i < ds->RecordCount(); ++i) {
        const qint64 row = ds->PhysicalRow(i);
        const int id = ds->RowValue(row, m_id->Index()).toInt();
        // Appended rows carry Id 0 and have nothing stored to remember.
        if (id <= 0)
            continue;
        const auto value = [ds, row](const TField *f) { return ds->RowValue(row, f->Index()); };
        m_read.insert(id,
                      { textOf(value(m_kind)), textOf(value(m_label)), textOf(value(m_code)), textOf(value(m_digit)),
                        counterOf(value(m_maxId)), value(m_rowVer).toInt() });
    }
}

int TCoderSet::versionToWrite(TDatabase *db, int id, const TReadRule &read, bool counterChanged) const
{
    TRecordSet now(db);
    now.OpenSql(u"select Kind, Label, Code, Digit, MaxId, RowVer from codes where Id=:Id"_s, { Param(u"Id"_s, id) });
    const TDataSet *ds = now.DataSet();
    // The rule was deleted elsewhere; the true flag marks it as gone rather than changed, and
    // SaveAll's delete loop relies on that.
    if (ds->IsEmpty())
        throw EStaleRow(RowVersion::GoneText(), true);
    // Column 5 is RowVer, in the order of the select above.
    const int stored = ds->CellValue(0, 5).toInt();
    if (stored == read.RowVer)
        return stored;
    // numbers taken from the rule meanwhile change nothing the user sees
    // here; a counter the user set goes only over the one read
    const bool onlyCounted = textOf(ds->CellValue(0, 0)) == read.Kind && textOf(ds->CellValue(0, 1)) == read.Label
        && textOf(ds->CellValue(0, 2)) == read.Code && textOf(ds->CellValue(0, 3)) == read.Digit;
    // Example: the rule was read at version 3 with counter 10 and is now at version 4 with counter
    // 12, all texts equal. Without a counter change the answer is 4; with one, 12 differs from 10
    // and the row is stale.
    if (onlyCounted && (!counterChanged || counterOf(ds->CellValue(0, 4)) == read.Counter))
        return stored;
    throw EStaleRow(RowVersion::StaleText(db, u"codes"_s, u"Id"_s, id), false);
}

void TCoderSet::showMarkedOnly()
{
    TDataSet *ds = DataSet();
    const int marker = m_deleId->Index();
    ds->SetFilter([ds, marker](qint64 row) {
        const QVariant v = ds->RowValue(row, marker);
        // A null marker or one of 0 or less hides the row; stored rows carry their Id and appended
        // rows carry 1.
        return !v.isNull() && v.toInt() > 0;
    });
    ds->SetFiltered(true);
}

void TCoderSet::MarkDeleted()
{
    TDataSet *ds = DataSet();
    // Pending editor input is taken into the row first, so the post below does not lose it.
    FlushEdits();
    if (ds->IsEmpty())
        return;
    // A row already in edit or insert state stays in it; only browsing needs Edit before the
    // marker is cleared.
    if (ds->State() == TDataSet::dsBrowse)
        ds->Edit();
    m_deleId->Clear();
    ds->Post();
    // a post keeps the row in view; the filter is what hides it
    showMarkedOnly();
}

bool TCoderSet::codeUsed(TDatabase *db, const QString &code) const
{
    TRecordSet used(db);
    // Matches by prefix: with code "AB007", Len is 5, and any equipment code whose first five
    // characters are AB007 counts as a use.
    used.OpenSql(u"select count(*) from equipments where substr(Code,1,:Len)=:Code"_s,
                 { Param(u"Len"_s, int(code.size())), Param(u"Code"_s, code) });
    return !used.DataSet()->IsEmpty() && used.DataSet()->CellValue(0, 0).toLongLong() > 0;
}

QString TCoderSet::NextNumber(const QString &prefix)
{
    TDataSet *ds = DataSet();
    // A null digit count reads as 0, so the item has no running number and no counter is touched.
    const int digit = m_digit->IsNull() ? 0 : m_digit->AsInteger();
    if (digit <= 0)
        return QString();

    TDatabase *db = Database();
    // Appended rows have Id 0, so no stored counter is read and the number comes from the cache
    // only.
    const int id = m_id->IsNull() ? 0 : m_id->AsInteger();
    const QString code = prefix + m_code->AsString();
    qint64 number = 0;
    QString text;
    for (;;) {
        bool stored = false;
        // The cache's counter is the fallback, and a stored row replaces it on each pass of the
        // loop.
        qint64 read = counterOf(m_maxId->Value());
        if (id > 0) {
            TRecordSet counter(db);
            counter.OpenSql(u"select MaxId from codes where Id=:Id"_s, { Param(u"Id"_s, id) });
            if (!counter.DataSet()->IsEmpty()) {
                stored = true;
                read = counterOf(counter.DataSet()->CellValue(0, 0));
            }
        }
        if (stored && readHook())
            readHook()(*db);

        number = read;
        // Example with Digit 3 and a read of 7: 8 becomes "008"; if prefix, code and 008 is used,
        // 009 is tried. A read of 999 gives "1000", wider than 3, and the call throws before
        // anything is written.
        do {
            ++number;
            text = QString::number(number);
            if (text.size() > digit)
                throw EZqError(u"编号越位"_s + text);
            text = text.rightJustified(digit, u'0');
        } while (codeUsed(db, code + text));

        if (!stored)
            break;
        // taken only while nobody else has taken one since it was read
        const int rows = db->ExecSql(u"update codes set MaxId=:MaxId where Id=:Id and coalesce(MaxId,0)=:Read"_s,
                                     { Param(u"MaxId"_s, number), Param(u"Id"_s, id), Param(u"Read"_s, read) });
        // Any other count means another workstation moved the counter after the read, so the loop
        // reads it again and counts on from there.
        if (rows == 1)
            break;
    }

    // The number goes into the cache row; a row already being edited keeps its edit open, and one
    // being browsed is edited and posted at once.
    const bool browsing = ds->State() == TDataSet::dsBrowse;
    if (browsing)
        ds->Edit();
    m_maxId->SetValue(number);
    if (browsing)
        ds->Post();
    // Moving the remembered counter as well keeps SaveAll from counting this number as a change
    // the user made, so it is not written back.
    if (const auto read = m_read.find(id); read != m_read.end())
        read->Counter = number;
    return text;
}

bool TCoderSet::SaveAll()
{
    TDataSet *ds = DataSet();
    // Pending edits are posted first, so every row is read from its stored values.
    FlushAndPost();
    TControlsGuard quiet(*ds);
    TFilterOff all(*ds);

    auto value = [ds](qint64 row, const TField *f) { return ds->RowValue(row, f->Index()); };
    auto kept = [&](qint64 row) {
        const QVariant marker = value(row, m_deleId);
        return !marker.isNull() && marker.toInt() > 0;
    };
    // refused before anything is written
    for (int i = 0; i < ds->RecordCount(); ++i) {
        const qint64 row = ds->PhysicalRow(i);
        if (!kept(row))
            continue;
        // The width check runs for kept rows only; rows marked deleted are never written, so their
        // texts do not matter.
        for (const TField *f : { m_kind, m_label, m_code })
            ColumnWidth::Check(f->DisplayLabel(), textOf(value(row, f)), 50);
    }

    TDatabase *db = Database();
    TTransaction transaction(db);
    TNewKeys keys(db, u"codes"_s);

    // new ids are taken before any rule is deleted: an id of a deleted rule
    // given to a new one would let a generator still holding the old rule
    // count on the new one
    QHash<qint64, int> newIds;
    for (int i = 0; i < ds->RecordCount(); ++i) {
        const qint64 row = ds->PhysicalRow(i);
        if (kept(row) && value(row, m_id).toInt() == 0)
            newIds.insert(row, keys.Next());
    }
    // The current row is remembered by id, so the cursor can return to it after Reopen; a new
    // row's id is known only after the insert.
    int currentId = m_id->IsNull() ? 0 : m_id->AsInteger();
    const qint64 currentRow = ds->CurrentRow();
    for (int i = 0; i < ds->RecordCount(); ++i) {
        const qint64 row = ds->PhysicalRow(i);
        const int id = value(row, m_id).toInt();
        const auto read = m_read.constFind(id);
        if (!kept(row)) {
            // a rule deleted elsewhere meanwhile is gone as asked
            if (id != 0 && read != m_read.constEnd()) {
                try {
                    RowVersion::Delete(db, u"codes"_s, u"Id"_s, id, versionToWrite(db, id, read.value(), false));
                } catch (const EStaleRow &e) {
                    // Only a rule that is gone is passed over; a rule changed elsewhere stops the
                    // save.
                    if (!e.Gone())
                        throw;
                }
            }
            continue;
        }
        const TDBParameters rule { Param(u"Kind"_s, value(row, m_kind)), Param(u"Label"_s, value(row, m_label)),
                                   Param(u"Code"_s, value(row, m_code)), Param(u"Digit"_s, value(row, m_digit)) };
        if (id == 0) {
            const int newId = newIds.value(row);
            db->ExecSql(u"insert into codes( Id, Kind, Label, Code, MaxId, Digit )"
                        u"values(:Id,:Kind,:Label,:Code,:MaxId,:Digit )"_s,
                        rule + TDBParameters { Param(u"Id"_s, newId), Param(u"MaxId"_s, value(row, m_maxId)) });
            if (row == currentRow)
                currentId = newId;
            continue;
        }
        if (read == m_read.constEnd())
            continue; // every stored rule was read with the set
        // only what the user changed is written
        const bool ruleChanged = textOf(value(row, m_kind)) != read->Kind || textOf(value(row, m_label)) != read->Label
            || textOf(value(row, m_code)) != read->Code || textOf(value(row, m_digit)) != read->Digit;
        // the counter moves with every number taken anywhere: it is written
        // only when the user set it, and only over the value the user saw
        const bool counterChanged = counterOf(value(row, m_maxId)) != read->Counter;
        if (!ruleChanged && !counterChanged)
            continue;
        const int version = versionToWrite(db, id, read.value(), counterChanged);
        RowVersion::Update(db, u"codes"_s,
                           u"Kind=:Kind, Label=:Label, Code=:Code, Digit=:Digit"_s
                               + (counterChanged ? u", MaxId=:MaxId"_s : QString()),
                           counterChanged ? rule + TDBParameters { Param(u"MaxId"_s, value(row, m_maxId)) } : rule,
                           u"Id"_s, id, version);
    }
    keys.Commit();
    transaction.Commit();

    // Reopen and rememberCounters start a new baseline, so a later save compares with the rows
    // just written.
    Reopen();
    rememberCounters();
    if (currentId > 0)
        ds->Locate(m_id->FieldName(), currentId);
    return true;
}

QStringList TCoderSet::Segments() const
{
    QStringList out;
    const TDataSet *ds = DataSet();
    if (!ds->Active())
        return out;
    for (int i = 0; i < ds->RecordCount(); ++i) {
        // Reads rows in view order, which is the Kind, Label order of Open; rows marked deleted
        // are left out by the filter.
        const QString kind = ds->CellValue(i, m_kind->Index()).toString();
        if (!out.contains(kind))
            out << kind;
    }
    return out;
}

QStringList TCoderSet::Items(const QString &kind) const
{
    QStringList out;
    const TDataSet *ds = DataSet();
    if (!ds->Active())
        return out;
    for (int i = 0; i < ds->RecordCount(); ++i)
        if (ds->CellValue(i, m_kind->Index()).toString() == kind)
            out << ds->CellValue(i, m_label->Index()).toString();
    return out;
}

QString TCoderSet::MakeCode(const QMap<QString, QString> &chosen)
{
    TDataSet *ds = DataSet();
    QString code;
    for (const QString &kind : Segments()) {
        const auto choice = chosen.constFind(kind);
        if (choice == chosen.constEnd())
            continue;
        // Locate makes the matching rule the current row, and m_code and NextNumber act on the
        // current row.
        if (!ds->Locate(m_kind->FieldName() + u';' + m_label->FieldName(), { kind, choice.value() }))
            continue;
        const QString before = code;
        // Example: the first segment's rule has code "A" and gives "A001"; the next rule, code
        // "B", is passed "A001" as its prefix and yields "B05", making "A001B05".
        code += m_code->AsString() + NextNumber(before);
    }
    return code;
}

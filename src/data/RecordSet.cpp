/*
 * TSqlSet owns a TDataSet, runs statements into it through a TDatabase, and remembers the last
 * statement and parameters so Reopen can repeat them. Declared fields fix the set's layout;
 * without them the fields are rebuilt from each result. TRecordSet adds refreshing and deleting,
 * TQuerySet refreshing at a key and flushing edits. InitDataUnit creates the global database and
 * record set that SeekTableId uses, and DoneDataUnit deletes them.
 */
#include "RecordSet.h"

#include "ControlsGuard.h"
#include "Errors.h"
#include "ZqLib.h"

using namespace Qt::StringLiterals;

TSqlSet::TSqlSet(TDatabase *db)
    : m_dataSet(std::make_unique<TDataSet>())
    , m_db(db)
{ }

TSqlSet::~TSqlSet() = default;

TField *TSqlSet::DeclareField(TFieldType type, const QString &name, int size, bool visible, const QString &label)
{
    // Once any field is declared, OpenSql stops clearing fields, so the declared layout survives
    // every reopen.
    m_declared = true;
    TField *f = m_dataSet->AddField(type, name, 0, visible, label);
    if (size >= 0)
        f->SetSize(size);
    return f;
}

TField *TSqlSet::DeclareCalcField(TFieldType type, const QString &name, TField::CalcFunc calc, bool visible,
                                  const QString &label)
{
    m_declared = true;
    return m_dataSet->AddCalcField(type, name, std::move(calc), visible, label);
}

int TSqlSet::OpenSql(const QString &sql, const TDBParameters &params)
{
    TDatabase *db = Database();
    if (!db)
        throw EDatabaseError(u"数据库没有连接"_s);
    m_sql = sql;
    m_params = params;
    m_dataSet->Close();
    // Without declared fields the old fields are dropped so the new result can define its own.
    if (!m_declared)
        m_dataSet->ClearFields();
    try {
        db->Query(sql, params, *m_dataSet);
    } catch (const EDatabaseBusy &) {
        // no statement fault: the user sees only that the database is busy
        if (!m_declared)
            m_dataSet->ClearFields();
        m_dataSet->Close();
        throw;
    } catch (const EZqError &e) {
        if (!m_declared)
            m_dataSet->ClearFields();
        m_dataSet->Close();
        QString engineMessage = e.Message();
        // Engine messages end with "\r\n" and the statement; cutting it off keeps the statement
        // from being shown twice.
        const qsizetype cut = engineMessage.lastIndexOf(u"\r\n"_s + sql);
        if (cut >= 0)
            engineMessage.truncate(cut);
        // The statement and the message are shown to the user before the exception leaves, which a
        // busy database does not get.
        ShowInfo(u"SQL语句错误,原文如下:\r\n"_s + sql + u"\r\n\r\n错误提示:\r\n"_s + engineMessage);
        throw EDatabaseError(u"数据集没有打开: "_s + engineMessage);
    }
    return m_dataSet->RecordCount();
}

void TSqlSet::Reopen()
{
    if (m_sql.isEmpty())
        return;
    const QString sql = m_sql;
    const TDBParameters params = m_params;
    OpenSql(sql, params);
}

QString TSqlSet::JoinValues(TField *field, const QString &separator) const
{
    TDataSet *ds = m_dataSet.get();
    if (!ds->Active() || ds->IsEmpty())
        return QString();
    // The cursor is moved and left at the end. Values 1, 2 and 3 joined with ", " give "1, 2, 3".
    ds->First();
    QString out = field->AsString();
    ds->Next();
    while (!ds->Eof()) {
        out += separator + field->AsString();
        ds->Next();
    }
    return out;
}

// ---------------------------------------------------------------------------

TRecordSet::TRecordSet(TDatabase *db)
    : TSqlSet(db)
{ }

void TRecordSet::Refresh()
{
    if (!Active())
        return;
    TControlsGuard quiet(*m_dataSet);
    Reopen();
}

void TRecordSet::DeleteCurrent()
{
    if (Active() && !m_dataSet->IsEmpty())
        m_dataSet->Delete();
}

void TRecordSet::DeleteAll()
{
    if (!Active())
        return;
    TControlsGuard quiet(*m_dataSet);
    // Deletes the first record until none is left, so the count must drop with each Delete.
    while (m_dataSet->RecordCount() > 0) {
        m_dataSet->First();
        m_dataSet->Delete();
    }
}

// ---------------------------------------------------------------------------

TQuerySet::TQuerySet(TDatabase *db)
    : TSqlSet(db)
{ }

TField *TQuerySet::DeclareField(TFieldType type, const QString &name, int size, bool visible, const QString &label)
{
    TField *f = TSqlSet::DeclareField(type, name, size, visible, label);
    f->SetDisplayWidth(75);
    return f;
}

void TQuerySet::RefreshAt(TField *keyField)
{
    // The key is read before reopening, since reopening moves the cursor.
    QVariant key;
    if (keyField && Active())
        key = keyField->Value();
    if (Active()) {
        TControlsGuard quiet(*m_dataSet);
        Reopen();
    }
    if (keyField && Active() && !key.isNull()) {
        // A key no longer found puts the cursor on the first record; a Null key leaves it where
        // reopening left it.
        if (!m_dataSet->Locate(keyField->FieldName(), key))
            m_dataSet->First();
    }
}

void TQuerySet::FlushEdits()
{
    const auto s = m_dataSet->State();
    if (s == TDataSet::dsEdit || s == TDataSet::dsInsert)
        m_dataSet->UpdateRecord();
}

void TQuerySet::FlushAndPost()
{
    // Pending edits are written into the record first so Post stores them.
    FlushEdits();
    const auto s = m_dataSet->State();
    if (s == TDataSet::dsEdit || s == TDataSet::dsInsert)
        m_dataSet->Post();
}

TRecordSet *GRecordSet = nullptr;

void InitDataUnit()
{
    if (!GDatabase)
        GDatabase = new TDatabase();
    if (!GRecordSet)
        GRecordSet = new TRecordSet();
}

void DoneDataUnit()
{
    delete GRecordSet;
    GRecordSet = nullptr;
    delete GDatabase;
    GDatabase = nullptr;
}

// direction 0 seeks the smallest Id, 3 the largest, 1 the next smaller than id and 2 the next
// larger; any other answers false without a query. id changes only when a row comes back.
bool SeekTableId(const QString &table, int &id, int direction)
{
    QString sql;
    TDBParameters params;
    switch (direction) {
    case 0:
        sql = u"select min(Id) from %1"_s;
        break;
    case 1:
        sql = u"select max(Id) from %1 where Id<:Id"_s;
        params << Param(u"Id"_s, id);
        break;
    case 2:
        sql = u"select min(Id) from %1 where Id>:Id"_s;
        params << Param(u"Id"_s, id);
        break;
    case 3:
        sql = u"select max(Id) from %1"_s;
        break;
    default:
        return false;
    }
    // The table name is spliced into the text while Id is bound; GRecordSet must exist, so
    // InitDataUnit has to run first, and its previous contents are replaced.
    GRecordSet->OpenSql(sql.arg(table), params);
    const TDataSet *ds = GRecordSet->DataSet();
    if (ds->IsEmpty())
        return false;
    id = ds->Field(0)->AsInteger();
    return true;
}

/*
 * Caches the options table in key order and reads and writes its rows by 0-based position. A
 * position becomes record number position + 1 in the cache, and the key equal to the position when
 * saved.
 */
#include "Options.h"

using namespace Qt::StringLiterals;

TOptions *GOptions = nullptr;

TOptions::TOptions(TDatabase *db)
    : TRecordSet(db)
{
    KeyField = DeclareField(TFieldType::Integer, u"Key"_s, -1, true, u"Key"_s);
    ListField = DeclareField(TFieldType::Memo, u"List"_s, -1, true, u"List"_s);
    OpenSql(u"select * from options order by [Key]"_s);
}

QString TOptions::GetText(int position)
{
    // An out-of-range position returns an empty text without moving the cursor.
    if (position < 0 || position >= RecordCount())
        return QString();
    DataSet()->SetRecNo(position + 1);
    return ListField->AsString();
}

void TOptions::SetText(int position, const QString &text)
{
    if (position < 0 || position >= RecordCount())
        return;
    TDataSet *ds = DataSet();
    ds->SetRecNo(position + 1);
    ds->Edit();
    ListField->SetAsString(text);
    ds->Post();
}

void TOptions::SaveRows(const QList<int> &positions)
{
    TDataSet *ds = DataSet();
    const int list = ListField->Index();
    for (int i : positions) {
        if (i < 0 || i >= ds->RecordCount())
            continue;
        // Positions outside the cache are skipped. Each text is written to the row whose key
        // equals its position.
        Database()->ExecCommand(u"update options set List=:List where [Key]=:Id"_s,
                                { Param(u"List"_s, ds->CellValue(i, list)), Param(u"Id"_s, i) });
    }
}

void TOptions::SaveAll()
{
    TDataSet *ds = DataSet();
    const int list = ListField->Index();
    for (int i = 0; i < ds->RecordCount(); ++i) {
        // the row's position is its key: rows are numbered 0, 1, 2 ... without gaps
        Database()->ExecCommand(u"update options set List=:List where [Key]=:Id"_s,
                                { Param(u"List"_s, ds->CellValue(i, list)), Param(u"Id"_s, i) });
    }
}

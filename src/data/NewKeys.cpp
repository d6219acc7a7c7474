#include "NewKeys.h"

#include "Database.h"
#include "Errors.h"
#include "RecordSet.h"

#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {

std::atomic<bool> g_protected { true };
TNewKeys::ReadHook g_readHook;

// First half of the advisory lock keys of the new-key locks, so that they
// cannot meet an advisory lock that another program takes on the same server.
constexpr int KeyLockSpace = 0x5A51;

} // namespace

void TNewKeys::SetProtected(bool on)
{
    g_protected = on;
}

bool TNewKeys::Protected()
{
    return g_protected;
}

void TNewKeys::SetReadHook(ReadHook hook)
{
    g_readHook = std::move(hook);
}

TNewKeys::TNewKeys(TDatabase *db, const QString &table, const QString &keyColumn, int first)
    : m_db(db ? db : GDatabase)
    , m_table(table)
    , m_keyColumn(keyColumn)
    , m_first(first)
{
    if (!m_db)
        throw EDatabaseError(u"数据库没有连接"_s);
    if (!Protected())
        return;
    if (!m_db->InTransaction())
        m_own = std::make_unique<TTransaction>(m_db);
    // SQLite: the transaction already holds the write lock (see BeginTrans)
    if (m_db->Dialect().IsPostgres())
        m_db->ExecSql(u"select pg_advisory_xact_lock(:Space, cast(cast(cast(:Table as regclass) as oid) as integer))"_s,
                      { Param(u"Space"_s, KeyLockSpace), Param(u"Table"_s, m_table) });
}

TNewKeys::~TNewKeys()
{
    // Joined to an outer transaction: the mark goes with it. (A transaction of
    // its own that was not committed rolls back, and the keys with it.)
    if (m_own || m_recorded >= m_next - 1)
        return;
    try {
        record();
    } catch (...) {
        // the outer transaction fails on its own error
    }
}

int TNewKeys::Next()
{
    if (!m_read) {
        TRecordSet largest(m_db);
        largest.OpenSql(u"select max(%1) from %2"_s.arg(m_keyColumn, m_table));
        int last = largest.DataSet()->Field(0)->AsInteger();
        m_marks = Protected() && m_db->TableExists(u"keyseq"_s);
        if (m_marks)
            last = std::max(last, LastGiven(*m_db, m_table));
        m_next = std::max(last + 1, m_first);
        m_recorded = m_next - 1;
        m_read = true;
        if (g_readHook)
            g_readHook(*m_db, m_table);
    }
    return m_next++;
}

void TNewKeys::record()
{
    if (!m_marks || m_recorded >= m_next - 1)
        return;
    RaiseMark(*m_db, m_table, m_next - 1);
    m_recorded = m_next - 1;
}

void TNewKeys::Commit()
{
    record();
    if (!m_own)
        return;
    m_own->Commit();
    m_own.reset();
}

int TNewKeys::LastGiven(TDatabase &db, const QString &table)
{
    TRecordSet mark(&db);
    mark.OpenSql(u"select LastKey from keyseq where TableName=:TableName"_s,
                 { Param(u"TableName"_s, table.toLower()) });
    return mark.DataSet()->RecordCount() > 0 ? mark.DataSet()->Field(0)->AsInteger() : 0;
}

void TNewKeys::RaiseMark(TDatabase &db, const QString &table, int key)
{
    db.ExecSql(u"insert into keyseq (TableName, LastKey) values (:TableName, :LastKey) on conflict (TableName) do "
               u"update set LastKey=excluded.LastKey where keyseq.LastKey < excluded.LastKey"_s,
               { Param(u"TableName"_s, table.toLower()), Param(u"LastKey"_s, key) });
}

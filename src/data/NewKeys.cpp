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

TNewKeys::~TNewKeys() = default;

int TNewKeys::Next()
{
    if (!m_read) {
        TRecordSet largest(m_db);
        largest.OpenSql(u"select max(%1) from %2"_s.arg(m_keyColumn, m_table));
        m_next = std::max(largest.DataSet()->Field(0)->AsInteger() + 1, m_first);
        m_read = true;
        if (g_readHook)
            g_readHook(*m_db, m_table);
    }
    return m_next++;
}

void TNewKeys::Commit()
{
    if (!m_own)
        return;
    m_own->Commit();
    m_own.reset();
}

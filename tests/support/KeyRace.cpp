/*
 * Installs a TNewKeys read hook that fires on this workstation's first read of the named table and
 * starts a second thread with its own connection to run the insert. The reading thread then blocks
 * until that insert has finished or the hold has passed. Finish joins the thread and removes the
 * hook, and the destructor calls Finish, so the thread is joined before the object goes.
 */
#include "KeyRace.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/NewKeys.h"

using namespace Qt::StringLiterals;

KeyRace::KeyRace(TDatabase &mine, const QString &connection, const QString &table, Insert insert,
                 std::chrono::milliseconds hold)
    : m_mine(&mine)
    , m_connection(connection)
    , m_table(table)
    , m_insert(std::move(insert))
    , m_hold(hold)
{
    TNewKeys::SetReadHook([this](TDatabase &db, const QString &read) {
        // only this workstation's first read: the other one reads too
        if (&db != m_mine || read != m_table || m_started)
            return;
        // Set before the thread starts, so later reads that pass through this hook return at once
        // and only one thread is ever started.
        m_started = true;
        m_other = std::thread([this] {
            try {
                // a connection is used only on the thread that made it
                TDatabase other;
                if (other.Connect(m_connection))
                    m_insert(other);
                else
                    m_error = u"no connection"_s;
            } catch (const EZqError &e) {
                // The error is written on the other thread but read only by Finish after the join.
                m_error = e.Message();
            } catch (const std::exception &e) {
                m_error = QString::fromUtf8(e.what());
            }
            m_done.set_value();
        });
        // ready only when set_value ran within m_hold; on timeout the thread runs on, this read
        // continues and OtherFirst stays false.
        m_otherFirst = m_done.get_future().wait_for(m_hold) == std::future_status::ready;
    });
}

KeyRace::~KeyRace()
{
    Finish();
}

QString KeyRace::Finish()
{
    if (m_other.joinable())
        m_other.join();
    TNewKeys::SetReadHook({});
    return m_error;
}

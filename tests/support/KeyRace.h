#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

class TDatabase;

// Another workstation on the same database that adds a row to a table at the
// moment this workstation has read the table's largest key and not yet used
// it: on its own thread, with a connection of its own. This workstation goes
// on when the other has finished or when hold has passed, whichever is first.
class KeyRace
{
public:
    // The other workstation's insert, on its own connection.
    using Insert = std::function<void(TDatabase &db)>;

    KeyRace(TDatabase &mine, const QString &connection, const QString &table, Insert insert,
            std::chrono::milliseconds hold);
    // Waits for the other workstation.
    ~KeyRace();
    KeyRace(const KeyRace &) = delete;
    KeyRace &operator=(const KeyRace &) = delete;

    // Waits for the other workstation; answers its error, empty when none.
    QString Finish();
    // The other workstation was started (this one read the largest key).
    bool Started() const { return m_started; }
    // The other workstation finished while this one held the key it read.
    bool OtherFirst() const { return m_otherFirst; }

private:
    TDatabase *m_mine;
    QString m_connection;
    QString m_table;
    Insert m_insert;
    std::chrono::milliseconds m_hold;
    bool m_started = false;
    bool m_otherFirst = false;
    QString m_error;
    std::promise<void> m_done;
    std::thread m_other;
};

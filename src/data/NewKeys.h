#pragma once

#include <QString>
#include <functional>
#include <memory>

class TDatabase;
class TTransaction;

// New keys of a table: one above the largest key the table ever gave out.
// Every insert that takes such
// a key takes it from here, so that two workstations adding rows to one table
// at the same moment never read the same largest key: from the moment the
// largest key is read until the transaction ends, a second workstation that
// wants new keys of the table waits.
//
//   TNewKeys keys(db, u"equipments"_s);
//   const int id = keys.Next();
//   db->ExecSql(u"insert into equipments(..., Id)values(..., :Id)"_s, ...);
//   keys.Commit();
//
// Outside a transaction it opens one of its own, which Commit ends (without
// Commit it is rolled back). Inside an open transaction it joins it and the
// table stays held until that transaction ends; a save that changes and adds
// many rows makes it once, before it changes anything, and takes a key for
// every new row.
//
// SQLite: every transaction of TDatabase begins with the database's write
// lock (begin immediate), so a second writer waits at its begin, within the
// busy timeout, before it reads anything. PostgreSQL: a lock of the
// transaction on the table's key (an advisory lock on the table's oid), taken
// before the largest key is read and released at commit or rollback; the
// next statement of a read-committed transaction sees the rows the previous
// holder committed. Writes to other rows of the table are not held up.
class TNewKeys
{
public:
    // Holds the new keys of table (key column keyColumn); the first key
    // handed out is never below first.
    TNewKeys(TDatabase *db, const QString &table, const QString &keyColumn = QStringLiteral("Id"), int first = 1);
    ~TNewKeys();
    TNewKeys(const TNewKeys &) = delete;
    TNewKeys &operator=(const TNewKeys &) = delete;

    // The next new key: at the first call one above the larger of the
    // table's largest key and the mark of keys given out (at least first),
    // then one more at every call. Rows added meanwhile take their keys from
    // here too.
    int Next();
    // Records the keys given out and commits the transaction of its own;
    // inside an outer transaction the outer commit ends it.
    void Commit();

    // The mark of the keys given out of table (0 when none is kept).
    static int LastGiven(TDatabase &db, const QString &table);
    // Raises the mark of table to key (never lowers it).
    static void RaiseMark(TDatabase &db, const QString &table, int key);

    // Protection on (the default) or off. Off, there is no transaction of its
    // own and no lock: the largest key plus one as read at that moment, which
    // collides when another workstation inserts at once. Only tests switch it
    // off, to show that they can see that fault.
    static void SetProtected(bool on);
    static bool Protected();

    // For tests: called on the thread of Next right after the largest key was
    // read and before the first key is handed out, so that a test can let
    // another workstation insert at exactly that moment. Empty: none.
    using ReadHook = std::function<void(TDatabase &db, const QString &table)>;
    static void SetReadHook(ReadHook hook);

private:
    TDatabase *m_db;
    QString m_table;
    QString m_keyColumn;
    int m_first;
    std::unique_ptr<TTransaction> m_own;
    bool m_read = false;
    bool m_marks = false; // whether the database keeps the marks
    int m_next = 0;
    int m_recorded = 0; // the largest key whose mark is written

    void record();
};

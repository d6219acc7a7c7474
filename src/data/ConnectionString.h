#pragma once

#include <QList>
#include <QString>
#include <utility>

// A connection string: key=value pairs separated by semicolons, such as
//   Provider=SQLite;Data Source=/home/a/zqbase.db;
//   Provider=PostgreSQL;Data Source=HOST;Port=N;Initial Catalog=DB;User ID=U;Password=P;
//
// Keys are compared whole and without regard to case; blanks around a key do
// not count. A value runs to the next semicolon, or is quoted with " or ' and
// then may hold semicolons, equal signs and blanks (the quote doubled inside
// stands for one). A value whose quote is not closed is read as written, the
// way strings were saved before values were quoted. Every string the system
// builds is written here, so a path or a password can hold any character.
class TConnectionString
{
public:
    using Pair = std::pair<QString, QString>;

    TConnectionString() = default;
    explicit TConnectionString(const QString &text);

    // The value of a key, empty when the key is absent; of a key given twice
    // the last one counts.
    QString Value(const QString &key) const;
    bool Contains(const QString &key) const;
    // Replaces the value of a key where it stands, or adds the key at the end.
    TConnectionString &Set(const QString &key, const QString &value);
    const QList<Pair> &Pairs() const { return m_pairs; }

    // "Key=Value;" for every pair, a value quoted only where it needs it, so a
    // plain string reads back byte for byte as it was written before.
    QString ToString() const;
    static QString QuoteValue(const QString &value);

    // The string of the embedded engine for a database file.
    static QString SQLiteFile(const QString &path);

private:
    qsizetype indexOf(const QString &key) const;

    QList<Pair> m_pairs;
};

#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// What differs between the two engines. Statements are written once, in the
// system's own style (bracket quoting "[Key]", "select top N", named
// parameters ":Name"); the dialect turns them into the engine's SQL with
// positional "?" placeholders and adapts the values bound to them.
class SqlDialect
{
public:
    enum class Engine { SQLite, PostgreSQL };

    virtual ~SqlDialect() = default;
    virtual Engine Kind() const = 0;
    bool IsPostgres() const { return Kind() == Engine::PostgreSQL; }

    struct Prepared
    {
        QString sql; // engine SQL with "?" placeholders
        QStringList names; // parameter name of each placeholder, in order
    };
    // Translates a statement. Text inside string literals is left alone.
    Prepared Prepare(const QString &sql) const;

    // Null, an invalid variant or a null text: bound as SQL NULL.
    static bool IsNullValue(const QVariant &v);
    // The value bound for a parameter: dates become the engine's date text.
    virtual QVariant BindValue(const QVariant &v) const;
    // The date as an SQL literal ('yyyy-mm-dd'); the time of day is dropped.
    virtual QString DateLiteral(const QDate &d) const;
    // The condition that two expressions are the same value, two Nulls
    // included (plain "=" never holds for a Null).
    QString SameValue(const QString &left, const QString &right) const;
    // A SELECT that returns the server's current local date and time.
    virtual QString NowSql() const = 0;
    // The expression that quotes an identifier that is a reserved word.
    virtual QString QuoteIdentifier(const QString &name) const = 0;
    // Column type names of the portable schema rendered for this engine.
    virtual QString RenderSchema(const QString &portableSql) const = 0;

    static std::unique_ptr<SqlDialect> Create(Engine e);

protected:
    virtual bool CaseInsensitiveLike() const { return false; }
};

#pragma once

#include "ClientDataSet.h"
#include "Database.h"

#include <QStringList>

// A like-pattern takes user text literally: its wildcard characters are
// escaped, and the statement names the escape character after the pattern.
QString EscapeLike(const QString &text);
inline const QString LikeEscape = QStringLiteral(" escape '\\'");

// Collects the conditions of a filter in order. Every value is bound as a
// parameter; only the structure (columns, operators) becomes SQL text.
class TConditionBuilder
{
public:
    // " and COLUMN=:p" for a filled integer criterion.
    void Equal(const QString &column, const TField *criterion);
    void Equal(const QString &column, const QVariant &value);
    // " and COLUMN like :p" with the value between percent signs.
    void Contains(const QString &column, const TField *criterion);
    void Contains(const QString &column, const QString &text);
    // " and COLUMN like :p" with the value followed by a percent sign.
    void StartsWith(const QString &column, const QString &text);
    // " and (c1 like :p or c2 like :p ...)" for a keyword over several columns.
    void Keyword(const QStringList &columns, const TField *criterion);
    void Keyword(const QStringList &columns, const QString &text);
    // Date range bounds; the time of day of the criterion is dropped.
    void DateFrom(const QString &column, const TField *criterion);
    void DateTo(const QString &column, const TField *criterion);
    // Three-state flag: true " and (not COLUMN is null)", false " and COLUMN is null".
    void Flag(const QString &column, const TField *criterion);
    // A fragment of structure (it must start with " and ") with its own values.
    void Raw(const QString &fragment, const TDBParameters &params = {});
    // A value for a placeholder the caller writes itself; answers ":name".
    QString Bind(const QVariant &value);

    bool IsEmpty() const { return m_text.isEmpty(); }
    // The conditions, each starting with " and ".
    const QString &Text() const { return m_text; }
    // The conditions with the first " and " turned into " where ".
    QString WhereText() const;
    const TDBParameters &Params() const { return m_params; }

private:
    static bool isEmptyCriterion(const TField *f);

    QString m_text;
    TDBParameters m_params;
};

// Base of the filter objects: a one-row in-memory table whose fields are the
// criteria. The row stays in insert state for the object's life; an empty
// criterion (Null or empty text) places no restriction.
class TCustomWhere : public TZqClientDataSet
{
public:
    TCustomWhere();
    // Descendants call this after declaring their criteria.
    void Open();
    // Every criterion becomes empty.
    virtual void Clear();
    // Copies the values still pending in bound controls into the row.
    void FlushEdits();
};

/*
 * Builds the where clause of a filter from criterion fields. Each condition method appends a
 * fragment that starts with " and " and binds its value as a numbered parameter. Most of them skip
 * a criterion that is null or holds empty text. WhereText turns the first connector into " where
 * ", so fragments can be added in any order. TCustomWhere keeps the criteria in a one-row
 * in-memory data set: Open creates it, Clear replaces the row, and FlushEdits writes pending
 * control values into it before the criteria are read.
 */
#include "CustomWhere.h"

#include "DateUtils.h"

using namespace Qt::StringLiterals;

// Puts a backslash before every backslash, percent sign and underscore, which matches the escape
// character that LikeEscape declares. For example, 50%_off becomes 50\%\_off.
QString EscapeLike(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

bool TConditionBuilder::isEmptyCriterion(const TField *f)
{
    const QVariant v = f->Value();
    // Null, invalid and empty-string values mean no criterion; zero and false still restrict.
    if (v.isNull() || !v.isValid())
        return true;
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        return true;
    return false;
}

QString TConditionBuilder::Bind(const QVariant &value)
{
    // Names run w1, w2 and so on from the size of the parameter list, so parameters added by Raw
    // take up numbers too.
    const QString name = u"w%1"_s.arg(m_params.size() + 1);
    m_params << Param(name, value);
    return u':' + name;
}

void TConditionBuilder::Equal(const QString &column, const TField *criterion)
{
    if (isEmptyCriterion(criterion))
        return;
    Equal(column, criterion->Value());
}

void TConditionBuilder::Equal(const QString &column, const QVariant &value)
{
    m_text += u" and "_s + column + u'=' + Bind(value);
}

void TConditionBuilder::Contains(const QString &column, const TField *criterion)
{
    if (isEmptyCriterion(criterion))
        return;
    Contains(column, criterion->AsString());
}

void TConditionBuilder::Contains(const QString &column, const QString &text)
{
    if (text.isEmpty())
        return;
    m_text += u" and "_s + column + u" like "_s + Bind(QString(u'%' + EscapeLike(text) + u'%')) + LikeEscape;
}

void TConditionBuilder::StartsWith(const QString &column, const QString &text)
{
    // Unlike Contains, this does not skip empty text: an empty prefix binds just "%", which
    // matches every non-null value.
    m_text += u" and "_s + column + u" like "_s + Bind(QString(EscapeLike(text) + u'%')) + LikeEscape;
}

void TConditionBuilder::Keyword(const QStringList &columns, const TField *criterion)
{
    if (isEmptyCriterion(criterion))
        return;
    Keyword(columns, criterion->AsString());
}

void TConditionBuilder::Keyword(const QStringList &columns, const QString &text)
{
    if (text.isEmpty() || columns.isEmpty())
        return;
    // One parameter serves every column. The or-group is in parentheses so that it acts as one
    // term beside the other and-conditions.
    const QString p = Bind(QString(u'%' + EscapeLike(text) + u'%'));
    QStringList parts;
    for (const QString &c : columns)
        parts << c + u" like "_s + p + LikeEscape;
    m_text += u" and ("_s + parts.join(u" or "_s) + u')';
}

void TConditionBuilder::DateFrom(const QString &column, const TField *criterion)
{
    if (isEmptyCriterion(criterion))
        return;
    // A criterion that does not convert to a valid date-time adds nothing, and only its date part
    // is bound.
    const QDateTime dt = criterion->AsDateTime();
    if (!dt.isValid())
        return;
    m_text += u" and "_s + column + u">="_s + Bind(QVariant(dt.date()));
}

void TConditionBuilder::DateTo(const QString &column, const TField *criterion)
{
    if (isEmptyCriterion(criterion))
        return;
    const QDateTime dt = criterion->AsDateTime();
    if (!dt.isValid())
        return;
    m_text += u" and "_s + column + u"<="_s + Bind(QVariant(dt.date()));
}

void TConditionBuilder::Flag(const QString &column, const TField *criterion)
{
    // This tests IsNull rather than isEmptyCriterion: null places no restriction, and the boolean
    // chooses between filled and empty.
    if (criterion->IsNull())
        return;
    if (criterion->AsBoolean())
        m_text += u" and (not "_s + column + u" is null)"_s;
    else
        m_text += u" and "_s + column + u" is null"_s;
}

void TConditionBuilder::Raw(const QString &fragment, const TDBParameters &params)
{
    // The fragment is appended as given, so it must bring its own leading " and ".
    m_text += fragment;
    m_params += params;
}

QString TConditionBuilder::WhereText() const
{
    QString s = m_text;
    // Only the first " and " is replaced. An empty builder yields empty text, so the statement
    // gets no where clause.
    const qsizetype at = s.indexOf(u" and "_s);
    if (at >= 0)
        s.replace(at, 5, u" where "_s);
    return s;
}

// ---------------------------------------------------------------------------

TCustomWhere::TCustomWhere() = default;

void TCustomWhere::Open()
{
    // CreateDataSet opens the table empty; the appended row becomes the single criteria record.
    CreateDataSet();
    m_dataSet->Append();
}

void TCustomWhere::Clear()
{
    // Clear on a closed object opens it instead. Otherwise Cancel drops the inserted row with its
    // values, and Append starts a fresh row with every field null.
    if (!m_dataSet->Active()) {
        Open();
        return;
    }
    m_dataSet->Cancel();
    m_dataSet->Append();
}

void TCustomWhere::FlushEdits()
{
    // In browse state nothing is pending, so UpdateRecord is asked only while the row is being
    // edited or inserted.
    const auto s = m_dataSet->State();
    if (s == TDataSet::dsEdit || s == TDataSet::dsInsert)
        m_dataSet->UpdateRecord();
}

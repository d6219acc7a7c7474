#include "ReportTemplate.h"

#include "Company.h"
#include "data/DataSet.h"
#include "data/DateUtils.h"
#include "data/Errors.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <cmath>
#include <kainjow/mustache.hpp>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;
namespace mu = kainjow::mustache;

namespace {

std::string utf8(const QString &s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), std::size_t(b.size()));
}

QString fromUtf8(const std::string &s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

bool isNumeric(TFieldType t)
{
    return t == TFieldType::Integer || t == TFieldType::LargeInt || t == TFieldType::Float;
}

// The fields a template may show: those the grids show, without a concealed
// value (a masked column is shown through its display copy).
std::vector<const TField *> shownFields(const TDataSet &ds)
{
    std::vector<const TField *> fields;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TField *f = ds.Field(i);
        if (f->Visible() && !f->Concealed() && f->DataType() != TFieldType::Blob)
            fields.push_back(f);
    }
    return fields;
}

// The engine's setters copy what they are given; these move it in, so that
// the rows of a long list are held once.
void moveInto(mu::data &object, const std::string &name, mu::data &&value)
{
    object.set(name, mu::data(false));
    *const_cast<mu::data *>(object.get(name)) = std::move(value);
}

void moveBack(mu::data &list, mu::data &&value)
{
    const_cast<mu::list &>(list.list_value()).push_back(std::move(value));
}

// The names a template's tags use, each part of a dotted name on its own.
// Rows carry only the fields named here: a ledger's every column for every
// row would hold far more memory than the report prints.
struct TUsedNames
{
    QSet<QString> names;
    bool all = false; // the template changes its tag delimiters

    explicit TUsedNames(const QString &templateText)
    {
        if (templateText.contains(u"{{="_s)) {
            all = true;
            return;
        }
        static const QRegularExpression tag(u"\\{\\{(.*?)\\}\\}"_s, QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression separator(u"[\\s.#^/&{}!>]+"_s);
        for (auto it = tag.globalMatch(templateText); it.hasNext();)
            for (const QString &part : it.next().captured(1).split(separator, Qt::SkipEmptyParts))
                names.insert(part);
    }
    bool Uses(const QString &name) const { return all || names.contains(name); }
};

mu::data dataSetData(const TDataSet &ds, const TUsedNames &used)
{
    mu::data set;
    mu::data rows { mu::data::type::list };
    mu::data fieldList { mu::data::type::list };
    const std::vector<const TField *> fields = shownFields(ds);
    std::vector<std::string> names;
    std::vector<std::string> shownNames;
    std::vector<bool> named;
    std::vector<bool> summed;
    for (const TField *f : fields) {
        names.push_back(utf8(f->FieldName()));
        shownNames.push_back(utf8(TReportTemplate::EscapeHtml(f->FieldName())));
        named.push_back(used.Uses(f->FieldName()));
        summed.push_back(isNumeric(f->DataType()) && used.Uses(u"sum_"_s + f->FieldName()));
        mu::data item;
        item.set("name", shownNames.back());
        item.set("label", utf8(TReportTemplate::EscapeHtml(f->DisplayLabel())));
        item.set("numeric", isNumeric(f->DataType()));
        fieldList.push_back(item);
    }
    // a yes/no value reads as the grids' check mark would: 是 or 否 (a
    // field with display values of its own shows those)
    const auto text = [&ds](qint64 row, const TField *f) {
        if (f->DataType() == TFieldType::Boolean && f->DisplayValues().isEmpty()) {
            const QVariant v = ds.RowValue(row, f->Index());
            return v.isNull() ? QString() : v.toBool() ? u"是"_s : u"否"_s;
        }
        return ds.RowText(row, f->Index());
    };
    const bool withCells = used.Uses(u"cells"_s);
    const int count = ds.Active() ? ds.RecordCount() : 0;
    std::vector<double> sums(fields.size(), 0.0);
    std::vector<qint64> intSums(fields.size(), 0);
    for (int r = 0; r < count; ++r) {
        const qint64 row = ds.PhysicalRow(r);
        mu::data item;
        mu::data cells { mu::data::type::list };
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const TField *f = fields[i];
            if (named[i] || withCells || r == 0) {
                const std::string shown = utf8(TReportTemplate::EscapeHtml(text(row, f)));
                // an empty value of the first row is left out, so that a
                // section on it ({{#d1.Name}}…{{/d1.Name}}) shows only when
                // the value is there
                if (r == 0 && !shown.empty())
                    set.set(names[i], shown);
                if (named[i])
                    item.set(names[i], shown);
                if (withCells) {
                    mu::data cell;
                    cell.set("value", shown);
                    cell.set("name", shownNames[i]);
                    cell.set("numeric", isNumeric(f->DataType()));
                    cell.set("first", i == 0);
                    moveBack(cells, std::move(cell));
                }
            }
            if (!summed[i])
                continue;
            if (f->DataType() == TFieldType::Float)
                sums[i] += ds.RowValue(row, f->Index()).toDouble();
            else if (IsIntType(f->DataType()))
                intSums[i] += ds.RowValue(row, f->Index()).toLongLong();
        }
        if (withCells)
            moveInto(item, "cells", std::move(cells));
        moveBack(rows, std::move(item));
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TField *f = fields[i];
        if (!summed[i])
            continue;
        const QString total
            = f->DataType() == TFieldType::Float ? f->FormatValue(QVariant(sums[i])) : QString::number(intSums[i]);
        set.set(utf8(u"sum_"_s + f->FieldName()), utf8(TReportTemplate::EscapeHtml(total)));
    }
    moveInto(set, "rows", std::move(rows));
    set.set("fields", fieldList);
    set.set("count", std::to_string(count));
    return set;
}

// The names of a render: the engine's own lookup, and for a name of the user
// set "u" that it does not hold, the name itself ({{u.Anything}} gives
// "Anything"), so a template names a value the system does not supply
// visibly rather than as a gap.
class TReportContext : public mu::context<std::string>
{
public:
    using mu::context<std::string>::context;

    const mu::data *get(const std::string &name) const override
    {
        if (const mu::data *found = mu::context<std::string>::get(name))
            return found;
        if (name.size() <= 2 || name.compare(0, 2, "u.") != 0)
            return nullptr;
        auto it = m_ownNames.find(name);
        if (it == m_ownNames.end()) {
            const std::string shown = utf8(TReportTemplate::EscapeHtml(fromUtf8(name.substr(2))));
            it = m_ownNames.emplace(name, std::make_unique<mu::data>(shown)).first;
        }
        return it->second.get();
    }

private:
    mutable std::map<std::string, std::unique_ptr<mu::data>> m_ownNames;
};

// The money section: the expanded text, a number, with two decimals and
// thousands separators; a number followed by a count in brackets keeps the
// count ("1234.5(3)" gives "1,234.50(3)"); any other text stays as it is.
mu::data moneySection()
{
    return mu::lambda2 { [](const std::string &text, const mu::renderer &render) {
        return utf8(TReportTemplate::MoneyText(fromUtf8(render(text, false))));
    } };
}

mu::data codeSection(const QString &scheme)
{
    return mu::lambda2 { [scheme](const std::string &text, const mu::renderer &render) {
        const QString shown = fromUtf8(render(text, false));
        return utf8(u"<img src=\""_s + TReportTemplate::CodeReference(scheme, TReportTemplate::UnescapeHtml(shown))
                    + u"\">"_s);
    } };
}

} // namespace

TReportTemplate::TReportTemplate() = default;
TReportTemplate::~TReportTemplate() = default;

void TReportTemplate::AddVariable(const QString &name, const QString &value)
{
    if (name.isEmpty())
        return;
    const QString stored = value.isEmpty() ? u" "_s : value;
    for (auto &v : m_variables) {
        if (v.first == name) {
            v.second = stored;
            return;
        }
    }
    m_variables.emplace_back(name, stored);
}

void TReportTemplate::AddStandardVariables(const TCompany &company, const QString &operatorName, const QString &login,
                                           const QDateTime &now)
{
    AddVariable(u"u_Company"_s, company.CompanyName);
    AddVariable(u"u_Tel"_s, company.Tel);
    AddVariable(u"u_Fax"_s, company.Fax);
    AddVariable(u"u_Address"_s, company.Address);
    AddVariable(u"u_Zip"_s, company.Zip);
    // an operator without a name is shown by the login name
    AddVariable(u"u_Operator"_s, operatorName.isEmpty() ? login : operatorName);
    AddVariable(u"u_Login"_s, login);
    AddVariable(u"u_Date"_s, now.date().toString(ZqDate::ShortDateFormat));
    AddVariable(u"u_Time"_s, now.time().toString(ZqDate::TimeFormat));
}

QString TReportTemplate::Variable(const QString &name) const
{
    for (const auto &v : m_variables)
        if (v.first == name)
            return v.second;
    return QString();
}

void TReportTemplate::AddDataSet(const QString &name, const TDataSet *dataSet)
{
    if (name.isEmpty() || !dataSet)
        return;
    m_dataSets.emplace_back(name, dataSet);
}

void TReportTemplate::AddDataSets(const QList<const TDataSet *> &dataSets)
{
    for (qsizetype i = 0; i < dataSets.size(); ++i)
        AddDataSet(u"d%1"_s.arg(i), dataSets[i]);
}

void TReportTemplate::ClearDataSets()
{
    m_dataSets.clear();
}

int TReportTemplate::Show1(const QString &fieldName, int number) const
{
    return m_displaySettings.value(fieldName + QString::number(number), 1);
}

QString TReportTemplate::Expand(const QString &templateText) const
{
    if (templateText.trimmed().isEmpty())
        throw EZqError(u"报表模板是空的，请先设计模板再打印。"_s);

    mu::mustache tmpl { utf8(templateText) };
    if (!tmpl.is_valid())
        throw EZqError(u"报表模板有误: %1"_s.arg(fromUtf8(tmpl.error_message())));
    // Values are escaped when they are put in; the engine adds nothing.
    tmpl.set_custom_escape([](const std::string &s) { return s; });

    const TUsedNames used(templateText);
    mu::data root;
    mu::data user;
    for (const auto &v : m_variables) {
        const std::string value = utf8(EscapeHtml(v.second));
        root.set(utf8(v.first), value);
        user.set(utf8(v.first), value);
    }
    root.set("u", user);
    for (const auto &ds : m_dataSets)
        moveInto(root, utf8(ds.first), dataSetData(*ds.second, used));
    root.set("money", moneySection());
    root.set("barcode", codeSection(u"code128"_s));
    root.set("qrcode", codeSection(u"qr"_s));
    root.set("Show1", mu::lambda { [this](const std::string &text) {
                 static const QRegularExpression call(u"^\\s*(.*?)[\\s,]*(-?\\d+)\\s*$"_s);
                 const QRegularExpressionMatch m = call.match(fromUtf8(text));
                 if (!m.hasMatch())
                     return std::string("1");
                 return std::to_string(Show1(m.captured(1), m.captured(2).toInt()));
             } });

    TReportContext context(&root);
    const std::string out = tmpl.render(context);
    if (!tmpl.is_valid())
        throw EZqError(u"报表模板有误: %1"_s.arg(fromUtf8(tmpl.error_message())));
    return fromUtf8(out);
}

QString TReportTemplate::EscapeHtml(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;"_s;
            break;
        case u'<':
            out += u"&lt;"_s;
            break;
        case u'>':
            out += u"&gt;"_s;
            break;
        case u'"':
            out += u"&quot;"_s;
            break;
        case u'\'':
            out += u"&#39;"_s;
            break;
        case u'{':
            out += u"&#123;"_s;
            break;
        case u'}':
            out += u"&#125;"_s;
            break;
        case 0:
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString TReportTemplate::UnescapeHtml(const QString &text)
{
    QString out = text;
    out.replace(u"&lt;"_s, u"<"_s)
        .replace(u"&gt;"_s, u">"_s)
        .replace(u"&quot;"_s, u"\""_s)
        .replace(u"&#39;"_s, u"'"_s)
        .replace(u"&#123;"_s, u"{"_s)
        .replace(u"&#125;"_s, u"}"_s)
        .replace(u"&amp;"_s, u"&"_s);
    return out;
}

QString TReportTemplate::MoneyText(const QString &text)
{
    static const QRegularExpression money(u"^\\s*(-?)([0-9,]*\\.?[0-9]+)\\s*(\\(\\d+\\))?\\s*$"_s);
    const QRegularExpressionMatch m = money.match(text);
    if (!m.hasMatch())
        return text;
    bool ok = false;
    const double value = m.captured(2).remove(u',').toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return text;
    // two decimals, rounded half away from zero as money is
    QString digits = QString::number(std::round(value * 100.0) / 100.0, 'f', 2);
    for (qsizetype at = digits.indexOf(u'.') - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    const bool negative = !m.captured(1).isEmpty() && digits != u"0.00"_s;
    return (negative ? u"-"_s : QString()) + digits + m.captured(3);
}

QString TReportTemplate::CodeReference(const QString &scheme, const QString &text)
{
    return scheme + u':' + QString::fromLatin1(QUrl::toPercentEncoding(text.trimmed()));
}

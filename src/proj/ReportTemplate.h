#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class TDataSet;
class TCompany;
class QDateTime;

// Expands a report template: an HTML document with mustache tags, filled
// from the variables and data sets handed to a print command.
//
// What a template sees:
// - the variables by name, e.g. {{u_Company}}, {{u_Operator}}, {{u_Date}};
//   the same names also under {{u.NAME}}, where a name that is not a variable
//   gives the name itself;
// - each data set under its name ("d0", "d1", ...): {{#d0.rows}}…{{/d0.rows}}
//   repeats for every row with the fields by name ({{Code}}), {{d0.count}} is
//   the number of rows, {{d0.sum_FieldName}} the total of a numeric field,
//   and {{d0.FieldName}} the value of the first row (for one-row sets such as
//   a single record or the criteria of a list); an empty first-row value is
//   left out, so {{#d1.FieldName}}…{{/d1.FieldName}} shows only a criterion
//   that is filled ({{^d1.FieldName}} the opposite);
// - for a data set whose columns are not known in advance, {{#d0.fields}}…
//   {{/d0.fields}} repeats for every shown field with {{name}}, {{label}} (its
//   display label) and {{numeric}}; inside a row, {{#cells}}…{{/cells}}
//   repeats for the row's shown values in the same order with {{value}},
//   {{name}}, {{numeric}} (true for numbers, e.g. to align them right) and
//   {{first}} (true for the first, the row's heading in a cross table);
// - {{#money}}…{{/money}}: the expanded text of the section, a number, as
//   money: two decimals and thousands separators ({{#money}}{{Value}}
//   {{/money}} gives "56,730.00"); a text that is no number stays as it is;
// - a yes/no field reads 是 or 否 (unless the field has display values of its
//   own), so a criterion that is set shows either way;
// - {{#Show1}}FieldName,1{{/Show1}}: the display setting stored under the
//   field name followed by the number, 1 when there is none;
// - {{#barcode}}…{{/barcode}} and {{#qrcode}}…{{/qrcode}}: the expanded text
//   of the section becomes a code128 or QR image, written as an image
//   reference "code128:TEXT" or "qr:TEXT" (TEXT percent-encoded UTF-8) that
//   the renderer fills with an image it makes itself.
//
// Every value is HTML-escaped when it is put in, so {{x}} and {{{x}}} give
// the same text and no value can add markup. Values are the texts the
// operator sees: dates as the grids show them, and a masked column's mask
// rather than its concealed value.
class TReportTemplate
{
public:
    TReportTemplate();
    ~TReportTemplate();
    TReportTemplate(const TReportTemplate &) = delete;
    TReportTemplate &operator=(const TReportTemplate &) = delete;

    // Ignored for an empty name; an empty value is stored as one blank.
    void AddVariable(const QString &name, const QString &value);
    // The company variables, the operator and the date and time of printing:
    // "u_Company", "u_Tel", "u_Fax", "u_Address", "u_Zip", "u_Operator" (the
    // operator's name, the login name for an operator without one),
    // "u_Login", "u_Date", "u_Time".
    void AddStandardVariables(const TCompany &company, const QString &operatorName, const QString &login,
                              const QDateTime &now);
    QString Variable(const QString &name) const;

    // The rows in view of a data set, read when Expand runs; the data set
    // must live until then. AddDataSets names them "d0", "d1", ... in order.
    void AddDataSet(const QString &name, const TDataSet *dataSet);
    void AddDataSets(const QList<const TDataSet *> &dataSets);
    void ClearDataSets();

    // Values answered by Show1; nothing in the system sets them yet.
    void SetDisplaySetting(const QString &key, int value) { m_displaySettings.insert(key, value); }
    int Show1(const QString &fieldName, int number) const;

    // The expanded HTML. An empty template or one whose tags do not pair
    // raises EZqError with a message for the operator.
    QString Expand(const QString &templateText) const;

    static QString EscapeHtml(const QString &text);
    static QString UnescapeHtml(const QString &text);
    // The text of the money section: a number with two decimals and
    // thousands separators ("56,730.00"), a count in brackets after it kept;
    // any other text as it is.
    static QString MoneyText(const QString &text);
    // The image reference of a code section, and its reverse for the renderer.
    static QString CodeReference(const QString &scheme, const QString &text);

private:
    std::vector<std::pair<QString, QString>> m_variables;
    std::vector<std::pair<QString, const TDataSet *>> m_dataSets;
    QMap<QString, int> m_displaySettings;
};

/*
 * Collects spreadsheet rows into an empty in-memory ledger set so they can be previewed, then
 * saves the acceptable ones as new equipment. The wizard set by SetWizard, started by Run, feeds
 * rows through BeginRow, PutValue for each cell and EndRow. Each value is converted to its
 * target's type by convert, which records failures as value problems. checkRules adds rule
 * problems from the category, department and status names and the operator's code rights. m_rows
 * runs parallel to the set's rows by storage index, and removed rows keep their entry. Save
 * rechecks every row inside one transaction and inserts through TAssetInserter.
 */
#include "AssetImporter.h"

#include "AssetSet.h"
#include "CodeRight.h"
#include "Dept.h"
#include "EquiCata.h"
#include "EquiStatus.h"
#include "data/ControlsGuard.h"
#include "data/Database.h"
#include "data/DateUtils.h"
#include "data/Errors.h"
#include "data/NewKeys.h"
#include "data/NumberText.h"
#include "data/Paths.h"
#include "data/SafeFiles.h"
#include "data/WorkbookReader.h"
#include "data/XlsxWriter.h"
#include "proj/Operator.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

using T = TFieldType;

// The ledger fields an import fills, in the order the mapping lists them,
// with the ledger's labels and the widths of the table's columns.
const QList<TAssetImporter::TTarget> ImportTargets {
    { u"Code"_s, u"设备编号"_s, T::WideString, 30 },
    { u"EqiName"_s, u"设备名称"_s, T::WideString, 50 },
    { u"PartNo"_s, u"型号规格"_s, T::WideString, 50 },
    { u"Manufactory"_s, u"制造厂家"_s, T::WideString, 50 },
    { u"FactoryDate"_s, u"出厂日期"_s, T::DateTime, 0 },
    { u"FactoryCode"_s, u"出厂编号"_s, T::WideString, 50 },
    { u"MainCode"_s, u"主机编号"_s, T::WideString, 50 },
    { u"UseDeptName"_s, u"使用部门"_s, T::WideString, 50 },
    { u"Status"_s, u"设备状况"_s, T::WideString, 50 },
    { u"CataName"_s, u"设备分类"_s, T::WideString, 50 },
    { u"AbcKind"_s, u"ABC分类"_s, T::WideString, 30 },
    { u"Kinds"_s, u"设备标识"_s, T::Memo, 0 },
    { u"BuyDate"_s, u"购置日期"_s, T::DateTime, 0 },
    { u"UseDate"_s, u"启用日期"_s, T::DateTime, 0 },
    { u"ChkAcpt"_s, u"验收情况"_s, T::WideString, 20 },
    { u"Functionary"_s, u"操作员"_s, T::WideString, 20 },
    { u"FixPlace"_s, u"安装地点"_s, T::WideString, 50 },
    { u"FundSource"_s, u"资金来源"_s, T::WideString, 50 },
    { u"OriginalValue"_s, u"设备原值"_s, T::Float, 0 },
    { u"Remark"_s, u"备注"_s, T::Memo, 0 },
    { u"DurableYears"_s, u"耐用年限"_s, T::Integer, 0 },
    { u"FinanceType"_s, u"财务类别"_s, T::WideString, 20 },
    { u"DepreciationYears"_s, u"折旧年限"_s, T::WideString, 20 },
};

// Indexes into ImportTargets, which must match its order: Code is 0, UseDeptName 7, Status 8,
// CataName 9. Reordering that list without changing these breaks checkRules.
enum Target { tCode = 0, tUseDeptName = 7, tStatus = 8, tCataName = 9 };

// The fields of the ledger set that show a target's value to the operator
// (the model, maker and value may be masked there).
const QList<std::pair<QString, QString>> DisplayCopies {
    { u"PartNo1"_s, u"PartNo"_s },
    { u"Manufactory1"_s, u"Manufactory"_s },
    { u"OriginalValue1"_s, u"OriginalValue"_s },
};

// Shared by every importer; Run refuses while SetWizard has not given it a callable.
TAssetImporter::TWizard Wizard;

QString quoted(const QString &text)
{
    return u"“"_s + text + u"”"_s;
}

// A number as a text field keeps it: whole numbers without a fraction.
QString numberText(double d)
{
    // Example: 12345.0 becomes "12345". 12.5, infinities and magnitudes of 1e15 or more go through
    // FloatToText, which keeps the whole-number branch well inside qint64 and exact double range.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return FloatToText(d);
}

bool parseNumber(const QString &text, double &out)
{
    const QString t = text.trimmed();
    bool ok = false;
    // The C locale makes "." the only decimal sign, so "1,234.5" fails here and falls through to
    // the grouped form below.
    out = QLocale::c().toDouble(t, &ok);
    if (ok)
        return std::isfinite(out);
    // thousands separated by commas, as figures of money are often written
    static const QRegularExpression grouped(u"^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"_s);
    // Example: "1,234.50" matches and gives 1234.5. "12,34" and "1,2345" do not match and are
    // refused.
    if (grouped.match(t).hasMatch()) {
        out = QString(t).remove(u',').toDouble(&ok);
        return ok && std::isfinite(out);
    }
    return false;
}

// Dates as people type them: 2024-03-05, 2024/3/5, 2024.3.5, 2024年3月5日,
// 20240305, each with an optional time of day.
bool parseDate(const QString &text, QVariant &out)
{
    // Captures 2 and 3 hold the separated form, 4 and 5 the 年月日 form, 6 and 7 the compact
    // eight-digit form, and 8 to 10 the optional time. Example: "20240305 8:30" gives 2024-03-05
    // 08:30:00.
    static const QRegularExpression form(
        u"^(\\d{4})(?:[-/.](\\d{1,2})[-/.](\\d{1,2})|年(\\d{1,2})月(\\d{1,2})日?|(\\d{2})(\\d{2}))"
        u"(?:[ T]+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"_s);
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    const int year = m.captured(1).toInt();
    int month, day;
    if (m.hasCaptured(2)) {
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else if (m.hasCaptured(4)) {
        month = m.captured(4).toInt();
        day = m.captured(5).toInt();
    } else {
        month = m.captured(6).toInt();
        day = m.captured(7).toInt();
    }
    const QDate date(year, month, day);
    // Numbers the pattern accepts can still name no date. Example: 2024-02-30 is refused here.
    if (!date.isValid())
        return false;
    // Without a time the result is a plain QDate; with one it is a QDateTime.
    if (!m.hasCaptured(8)) {
        out = QVariant(date);
        return true;
    }
    // Missing seconds capture as empty text, whose toInt is 0. A time such as 25:00 is refused.
    const QTime time(m.captured(8).toInt(), m.captured(9).toInt(), m.captured(10).toInt());
    if (!time.isValid())
        return false;
    out = QVariant(QDateTime(date, time));
    return true;
}

// Counts code points rather than UTF-16 units: a surrogate pair counts once, because only its high
// half is counted.
qsizetype characters(const QString &text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text[i].isLowSurrogate())
            ++n;
    return n;
}

// A date-time cell of the set as a statement value, without building a local
// date-time on the way.
QVariant packedValue(const TColumn &column, std::size_t row)
{
    if (column.IsNull(row))
        return QVariant();
    const ZqDate::Packed p = column.Packed(row);
    const QTime time = ZqDate::PackedTime(p);
    // Midnight stands for a date without a time and is passed as a QDate. Otherwise the value is
    // text in the program's short date and time formats.
    if (time == QTime(0, 0))
        return QVariant(ZqDate::PackedDate(p));
    return QVariant(ZqDate::PackedDate(p).toString(ZqDate::ShortDateFormat) + u' ' + time.toString(ZqDate::TimeFormat));
}

} // namespace

// m_db falls back to GDatabase when db is null.
TAssetImporter::TAssetImporter(TDatabase *db)
    : m_db(db ? db : GDatabase)
    , m_set(std::make_unique<TAssetSet>(db))
{
    // why a row cannot be imported, beside its values
    m_set->DeclareCalcField(
        T::WideString, u"ImportProblem"_s,
        [this](std::size_t row) { return row < m_rows.size() ? QVariant(RejectReason(qint64(row))) : QVariant(); },
        true, u"不能导入的原因"_s);
    TDataSet *ds = m_set->DataSet();
    // Maps each field index of the set to its target, or -1. The display copies map to the target
    // they show, so an edit in PartNo1 lands on PartNo.
    m_fieldTargets.assign(std::size_t(ds->FieldCount()), -1);
    for (int t = 0; t < ImportTargets.size(); ++t)
        m_fieldTargets[std::size_t(ds->FieldByName(ImportTargets[t].FieldName)->Index())] = t;
    for (const auto &[copy, of] : DisplayCopies)
        m_fieldTargets[std::size_t(ds->FieldByName(copy)->Index())] = TargetIndex(of);
    ClearRows();
}

TAssetImporter::~TAssetImporter() = default;

const QList<TAssetImporter::TTarget> &TAssetImporter::Targets()
{
    return ImportTargets;
}

int TAssetImporter::TargetIndex(const QString &nameOrLabel)
{
    for (int t = 0; t < ImportTargets.size(); ++t)
        if (ImportTargets[t].FieldName.compare(nameOrLabel, Qt::CaseInsensitive) == 0
            || ImportTargets[t].Label == nameOrLabel)
            return t;
    return -1;
}

QString TAssetImporter::TemplatePath()
{
    // The template is written once into the data folder; an existing file is returned untouched,
    // whatever it contains.
    const QString folder = ZqPaths::DataFolder();
    if (folder.isEmpty())
        throw EZqError(u"没有数据文件夹, 无法写入导入模版."_s);
    if (const QString problem = ZqPaths::DataFolderProblem(); !problem.isEmpty())
        throw EZqError(problem);
    const QString path = QDir(folder).filePath(u"equipments.xlsx"_s);
    if (QFileInfo::exists(path))
        return path;
    SafeFiles::TReplacement temp(path);
    TXlsxWriter book;
    // The workbook is a single header row holding every target's label, in target order, written
    // to a temporary replacement file.
    bool ok = book.Open(temp.Path(), 1, int(ImportTargets.size())) && book.BeginRow();
    for (int t = 0; ok && t < ImportTargets.size(); ++t)
        ok = book.AddText(t, ImportTargets[t].Label.toUtf8());
    ok = ok && book.EndRow() && book.Close();
    if (!ok)
        throw EZqError(u"无法写入导入模版%1: %2"_s.arg(path, book.ErrorString()));
    // another copy of the program may have written it meanwhile: that one stays
    temp.Commit(false);
    return path;
}

void TAssetImporter::SetWizard(TWizard wizard)
{
    Wizard = std::move(wizard);
}

bool TAssetImporter::Run()
{
    // The import right is checked before anything else, so a missing wizard is only reported to
    // operators who hold it.
    CurrentOperator->CheckRight(Rights::AssetImport);
    if (!Wizard)
        throw EZqError(u"数据导入向导不可用."_s);
    return Wizard(*this);
}

QStringList TAssetImporter::TargetLabels() const
{
    QStringList labels;
    for (const TTarget &t : ImportTargets)
        labels << t.Label;
    return labels;
}

void TAssetImporter::ClearRows()
{
    // the ledger's columns and no rows
    m_set->Where->Clear();
    m_set->Where->AstIdFld->SetAsInteger(-1);
    m_set->Open();
    // The row info, saved Ids and lookups are reset with the set, so m_rows starts parallel to the
    // now-empty set. The lookups load again at the next BeginRow.
    m_rows.clear();
    m_savedIds.clear();
    m_lookups = TLookups();
}

void TAssetImporter::loadLookups()
{
    m_lookups = TLookups();
    // the first of two rows of the same name in the set's order wins
    const auto read
        = [](TQuerySet &set, const TField *id, const TField *code, const TField *name, QHash<QString, TNamed> &into) {
              const TDataSet *ds = set.DataSet();
              for (int r = 0; r < ds->RecordCount(); ++r) {
                  const QString n = ds->CellValue(r, name->Index()).toString();
                  if (!into.contains(n))
                      into.insert(n,
                                  { ds->CellValue(r, id->Index()).toInt(),
                                    code ? ds->CellValue(r, code->Index()).toString() : QString() });
              }
          };
    TEquiCataSet catas(m_db);
    catas.Open();
    read(catas, catas.IdFld, catas.CodeFld, catas.NameFld, m_lookups.Catas);
    TDeptSet depts(m_db);
    depts.Open();
    read(depts, depts.IdFld, depts.CodeFld, depts.NameFld, m_lookups.Depts);
    TEquiStatusSet statuses(m_db);
    statuses.Open();
    read(statuses, statuses.IdFld, nullptr, statuses.StatusFld, m_lookups.Statuses);
    // the codes of the operator's departments as they are now
    for (int r = 0; r < depts.DataSet()->RecordCount(); ++r)
        m_lookups.DeptCodes.insert(depts.DataSet()->CellValue(r, depts.IdFld->Index()).toInt(),
                                   depts.DataSet()->CellValue(r, depts.CodeFld->Index()).toString());
    // Set only after all three sets are read, so a failed read leaves the lookups unloaded and
    // they are tried again later.
    m_lookups.Loaded = true;
}

// Answers the typed value, or null. A null with an empty reason means an empty cell; a null with a
// reason means a refused value. Examples: an Integer target given " 12 " gives 12, "12.5" is
// refused as not whole, and 3e9 is refused as outside int range. A Float target given "1,200.50"
// gives 1200.5.
QVariant TAssetImporter::convert(const TTarget &target, const QVariant &value, QString &reason)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    // an error is no value of any kind: not its text, and not an empty cell
    if (Workbook::IsErrorCell(value)) {
        reason = u"单元格是公式错误 "_s + Workbook::ErrorCode(value);
        return QVariant();
    }
    const int type = value.typeId();
    // Only string cells are parsed by hand; numbers, dates and booleans from the workbook keep
    // their types.
    const QString shown = type == QMetaType::QString ? value.toString() : QString();
    switch (target.Type) {
    case T::Float:
    case T::Integer: {
        double d = 0;
        bool ok = false;
        if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong)
            d = value.toDouble(), ok = std::isfinite(d);
        else if (type == QMetaType::QString) {
            if (shown.trimmed().isEmpty())
                return QVariant();
            ok = parseNumber(shown, d);
        }
        const QString text = type == QMetaType::QString ? shown.trimmed() : value.toString();
        if (!ok) {
            reason = quoted(text) + u"不是数字"_s;
            return QVariant();
        }
        if (target.Type == T::Float)
            return QVariant(d);
        if (d != std::trunc(d) || d > std::numeric_limits<int>::max() || d < std::numeric_limits<int>::min()) {
            reason = quoted(text) + u"不是整数"_s;
            return QVariant();
        }
        return QVariant(int(d));
    }
    case T::DateTime: {
        // Date and date-time cells pass through unchanged. Numbers are refused, even when the
        // sheet shows them as dates.
        if (type == QMetaType::QDate || type == QMetaType::QDateTime)
            return value;
        QVariant date;
        if (type == QMetaType::QString) {
            if (shown.trimmed().isEmpty())
                return QVariant();
            if (parseDate(shown, date))
                return date;
        }
        reason = quoted(type == QMetaType::QString ? shown.trimmed() : value.toString()) + u"不是日期"_s;
        return QVariant();
    }
    default: {
        QString text;
        switch (type) {
        case QMetaType::Double:
            text = numberText(value.toDouble());
            break;
        case QMetaType::Bool:
            text = value.toBool() ? u"TRUE"_s : u"FALSE"_s;
            break;
        case QMetaType::QDate:
            text = ZqDate::DateToStr(value.toDate());
            break;
        case QMetaType::QDateTime:
            text = ZqDate::DateTimeToStr(value.toDateTime());
            break;
        default:
            text = value.toString();
        }
        // a memo keeps its lines as they are; one line loses the blanks around it
        if (target.Type != T::Memo)
            text = text.trimmed();
        // A memo made only of blanks is also stored as null, although it kept its blanks above.
        if (text.trimmed().isEmpty())
            return QVariant();
        // text.size() is never below the character count, so counting is needed only when it
        // exceeds the width. Example: width 50, 51 units holding one surrogate pair, gives 50
        // characters and is accepted.
        if (target.Size > 0 && text.size() > target.Size && characters(text) > target.Size) {
            reason = u"超过%1个字"_s.arg(target.Size);
            return QVariant();
        }
        return QVariant(text);
    }
    }
}

void TAssetImporter::store(int target, const QVariant &value)
{
    TDataSet *ds = m_set->DataSet();
    const TTarget &t = ImportTargets[target];
    ds->FieldByName(t.FieldName)->SetValue(value);
    for (const auto &[copy, of] : DisplayCopies) {
        if (of != t.FieldName)
            continue;
        // The display copy gets the real value only when the operator's code rights show that
        // field. Otherwise the value copy gets 0.0 and the text copies get HiddenValueText.
        const TCodeRightData &right = m_set->CodeRight();
        const bool shown = of == u"PartNo" ? right.PartnoVisible
            : of == u"Manufactory"         ? right.FactoryVisible
                                           : right.ValueVisible;
        const QVariant masked = of == u"OriginalValue" ? QVariant(0.0) : QVariant(HiddenValueText());
        ds->FieldByName(copy)->SetValue(shown ? value : masked);
    }
}

// Works on the current storage row and grows m_rows lazily up to it. It throws when the set has no
// current row.
TAssetImporter::TRowInfo &TAssetImporter::currentInfo()
{
    const qint64 row = m_set->DataSet()->CurrentRow();
    if (row < 0)
        throw EZqError(u"没有正在导入的行."_s);
    if (m_rows.size() <= std::size_t(row))
        m_rows.resize(std::size_t(row) + 1);
    return m_rows[std::size_t(row)];
}

void TAssetImporter::BeginRow(int sheetRow)
{
    if (!m_lookups.Loaded)
        loadLookups();
    TDataSet *ds = m_set->DataSet();
    // Append makes the new row current before currentInfo is called, so the info reset belongs to
    // it.
    ds->Append();
    TRowInfo &info = currentInfo();
    info = TRowInfo();
    info.SheetRow = sheetRow;
}

void TAssetImporter::PutValue(int target, const QVariant &value)
{
    if (target < 0 || target >= ImportTargets.size())
        return;
    TRowInfo &info = currentInfo();
    QString reason;
    const QVariant converted = convert(ImportTargets[target], value, reason);
    // A later value for the same target replaces that target's earlier problem, so putting a good
    // value clears an old refusal.
    info.ValueProblems.removeIf([target](const auto &p) { return p.first == target; });
    if (!reason.isEmpty())
        info.ValueProblems.append({ target, reason });
    // The converted value is stored even when it is null, so a refused cell leaves the field
    // empty.
    store(target, converted);
}

void TAssetImporter::EndRow()
{
    TDataSet *ds = m_set->DataSet();
    TRowInfo &info = currentInfo();
    // Rules are checked against the values already stored, before Post ends the edit.
    checkRules(info);
    ds->Post();
}

void TAssetImporter::checkRules(TRowInfo &info)
{
    if (!m_lookups.Loaded)
        loadLookups();
    info.RuleProblems.clear();
    const TDataSet *ds = m_set->DataSet();
    const auto text = [ds](int target) { return ds->FieldByName(ImportTargets[target].FieldName)->AsString(); };
    const struct
    {
        int target;
        const QHash<QString, TNamed> &names;
        QString what;
    } named[] { { tCataName, m_lookups.Catas, u"设备分类"_s },
                { tUseDeptName, m_lookups.Depts, u"部门"_s },
                { tStatus, m_lookups.Statuses, u"设备状况"_s } };
    for (const auto &n : named) {
        const QString name = text(n.target);
        // Empty names are allowed; only a name missing from its lookup is a problem.
        if (!name.isEmpty() && !n.names.contains(name))
            info.RuleProblems.append({ n.target, u"没有名为%1的%2"_s.arg(quoted(name), n.what) });
    }

    const TCodeRightData &right = m_set->CodeRight();
    // With a code prefix in the operator's rights, every imported code must start with it.
    // Example: prefix "A" refuses code "B01".
    if (!right.Prefix.isEmpty() && !text(tCode).startsWith(right.Prefix))
        info.RuleProblems.append({ tCode, u"您只能导入编号以%1开头的设备"_s.arg(quoted(right.Prefix)) });
    // A department is allowed when its code starts with the current code of one of the operator's
    // departments. Example: code "01" allows "0102". A name not found here is already flagged by
    // the name check, so it gets no second problem.
    if (right.DeptLimited()) {
        const QString deptName = text(tUseDeptName);
        const auto dept = m_lookups.Depts.constFind(deptName);
        bool allowed = false;
        if (dept != m_lookups.Depts.cend()) {
            for (const TDeptData &d : right.Depts) {
                const QString code = d.Id > 0 ? m_lookups.DeptCodes.value(d.Id) : QString();
                if (!code.isEmpty() && dept->Code.startsWith(code)) {
                    allowed = true;
                    break;
                }
            }
        }
        // For an operator limited to departments, the department must be filled in.
        if (deptName.isEmpty())
            info.RuleProblems.append({ tUseDeptName, u"您只能导入您可管理的部门的设备,请填写使用部门"_s });
        else if (dept != m_lookups.Depts.cend() && !allowed)
            info.RuleProblems.append({ tUseDeptName, u"%1不是您可管理的部门"_s.arg(quoted(deptName)) });
    }
}

TDataSet *TAssetImporter::Rows() const
{
    return m_set->DataSet();
}

QString TAssetImporter::RejectReason(qint64 row) const
{
    if (row < 0 || std::size_t(row) >= m_rows.size())
        return QString();
    const TRowInfo &info = m_rows[std::size_t(row)];
    if (!info.Rejected())
        return QString();
    QStringList parts;
    // Value problems come before rule problems; each is prefixed with its target's label.
    for (const auto &list : { info.ValueProblems, info.RuleProblems })
        for (const auto &[target, reason] : list)
            parts << ImportTargets[target].Label + u": "_s + reason;
    return parts.join(u"; "_s);
}

int TAssetImporter::RejectedCount() const
{
    int n = 0;
    // Removed rows keep their entries in m_rows, so both counts skip them.
    for (const TRowInfo &info : m_rows)
        if (!info.Removed && info.Rejected())
            ++n;
    return n;
}

int TAssetImporter::RowCount() const
{
    int n = 0;
    for (const TRowInfo &info : m_rows)
        if (!info.Removed)
            ++n;
    return n;
}

int TAssetImporter::TargetOfField(int fieldIndex) const
{
    if (fieldIndex < 0 || std::size_t(fieldIndex) >= m_fieldTargets.size())
        return -1;
    return m_fieldTargets[std::size_t(fieldIndex)];
}

// row is a storage index. ViewIndexOf gives its position in the current view, or a negative number
// when the row is not in the view. SetRecNo counts from 1.
void TAssetImporter::moveTo(qint64 row)
{
    TDataSet *ds = m_set->DataSet();
    ds->CheckBrowseMode();
    const int index = ds->ViewIndexOf(row);
    if (index < 0 || std::size_t(row) >= m_rows.size() || m_rows[std::size_t(row)].Removed)
        throw EZqError(u"没有这一行."_s);
    ds->SetRecNo(index + 1);
}

void TAssetImporter::SetRowValue(qint64 row, int target, const QVariant &value)
{
    if (target < 0 || target >= ImportTargets.size())
        return;
    moveTo(row);
    TDataSet *ds = m_set->DataSet();
    ds->Edit();
    PutValue(target, value);
    // The rules are rechecked because a changed name, code or department can add or clear a rule
    // problem.
    checkRules(currentInfo());
    ds->Post();
}

void TAssetImporter::RemoveRow(qint64 row)
{
    moveTo(row);
    // The entry is kept and only marked, so later rows keep their indexes in m_rows.
    m_rows[std::size_t(row)].Removed = true;
    m_set->DataSet()->Delete();
}

QList<TAssetImporter::TRowReport> TAssetImporter::Report() const
{
    QList<TRowReport> report;
    const TDataSet *ds = m_set->DataSet();
    const int code = ds->FieldByName(u"Code"_s)->Index();
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const TRowInfo &info = m_rows[r];
        if (info.Removed)
            continue;
        // Each line reports the storage row index, the spreadsheet row and the imported code, with
        // labelled problems in the same order as RejectReason.
        TRowReport line { qint64(r), info.SheetRow, ds->RowValue(qint64(r), code).toString(), {} };
        for (const auto &list : { info.ValueProblems, info.RuleProblems })
            for (const auto &[target, reason] : list)
                line.Problems.append({ ImportTargets[target].Label, reason });
        report << line;
    }
    return report;
}

TAssetData TAssetImporter::rowData() const
{
    // the values an import fills, read from the columns: a date read through
    // its field would make a local date-time, which looks up the time zone
    const TDataSet *ds = m_set->DataSet();
    // The current row is read by storage index, the same index the columns use.
    const std::size_t row = std::size_t(ds->CurrentRow());
    const auto value = [ds, row](const QString &field) -> QVariant {
        const TColumn &column = ds->Column(ds->FieldByName(field)->Index());
        if (column.Type() == T::DateTime)
            return packedValue(column, row);
        return column.IsNull(row) ? QVariant() : column.Value(row);
    };
    const auto text = [&value](const QString &field) { return value(field).toString(); };
    TAssetData d;
    d.Code = text(u"Code"_s);
    d.EqiName = text(u"EqiName"_s);
    d.PartNo = text(u"PartNo"_s);
    d.Manufactory = text(u"Manufactory"_s);
    d.FactoryDate = value(u"FactoryDate"_s);
    d.FactoryCode = text(u"FactoryCode"_s);
    d.MainCode = text(u"MainCode"_s);
    d.AbcKind = text(u"AbcKind"_s);
    d.CataName = text(u"CataName"_s);
    d.BuyDate = value(u"BuyDate"_s);
    d.UseDate = value(u"UseDate"_s);
    d.ChkAcpt = text(u"ChkAcpt"_s);
    d.UseDeptName = text(u"UseDeptName"_s);
    d.Functionary = text(u"Functionary"_s);
    d.FixPlace = text(u"FixPlace"_s);
    d.Status.Name = text(u"Status"_s);
    d.FundSource = text(u"FundSource"_s);
    d.OriginalValue = value(u"OriginalValue"_s);
    d.Remark = text(u"Remark"_s);
    d.DurableYears = value(u"DurableYears"_s);
    d.FinanceType = text(u"FinanceType"_s);
    d.DepreciationYears = value(u"DepreciationYears"_s);
    d.Kinds = text(u"Kinds"_s);
    return d;
}

// Returns how many rows were inserted. With skipRejected false, a single rejected row returns 0
// before anything is written, and the transaction is left uncommitted.
int TAssetImporter::Save(bool skipRejected, const std::function<void(int done, int total)> &progress)
{
    TDataSet *ds = m_set->DataSet();
    ds->CheckBrowseMode();
    // every row counts, whatever a grid shows of them
    ds->SetFiltered(false);
    // Moving through rows below must not drive attached controls; the guard puts the cursor back
    // afterwards.
    TControlsGuard quiet(*ds, TControlsGuard::RestoreCursor);
    m_savedIds.clear();
    TTransaction transaction(m_db);
    // the names as they are now, read inside the transaction that stores them
    loadLookups();
    // First pass: rechecks every pending row against the lookups just read and counts the rows
    // that will be written, which gives the progress total.
    int total = 0;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        TRowInfo &info = m_rows[r];
        if (info.Removed || info.Saved)
            continue;
        ds->SetRecNo(ds->ViewIndexOf(qint64(r)) + 1);
        checkRules(info);
        if (info.Rejected() && !skipRejected)
            return 0;
        if (!info.Rejected())
            ++total;
    }

    const QString addman = CurrentOperator ? CurrentOperator->LoginId : QString();
    QDateTime now = QDateTime::currentDateTime();
    // Drops milliseconds, so every row of one import gets the same whole-second AddTime.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    // New keys for equipments are drawn through keys and committed just before the transaction.
    TNewKeys keys(m_db, u"equipments"_s);
    TAssetInserter inserter(m_db, keys);
    QList<int> ids;
    QList<std::size_t> saved;
    int done = 0;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const TRowInfo &info = m_rows[r];
        if (info.Removed || info.Saved || info.Rejected())
            continue;
        ds->SetRecNo(ds->ViewIndexOf(qint64(r)) + 1);
        TAssetData d = rowData();
        // Id 0 marks a new record. After Insert, d.Id holds the Id it received, which is collected
        // below.
        d.Id = 0;
        const auto idOf = [](const QHash<QString, TNamed> &names, const QString &name) {
            const auto found = names.constFind(name);
            return found == names.cend() ? QVariant() : QVariant(found->Id);
        };
        // Names without a lookup entry give a null Id. checkRules has already rejected such
        // non-empty names, so those rows never reach this point.
        d.CataId = idOf(m_lookups.Catas, d.CataName);
        d.UseDeptId = idOf(m_lookups.Depts, d.UseDeptName);
        d.Status.Id = idOf(m_lookups.Statuses, d.Status.Name);
        d.Addman = addman;
        d.AddTime = now;
        // One failed insert throws with its spreadsheet row, so the transaction never reaches its
        // commit.
        if (!inserter.Insert(d))
            throw EDatabaseError(u"第%1行没有保存, 数据导入已取消."_s.arg(info.SheetRow));
        ids << d.Id;
        saved << r;
        ++done;
        // Progress is reported every 500 rows and once more after the commit.
        if (progress && (done % 500 == 0))
            progress(done, total);
    }
    keys.Commit();
    transaction.Commit();
    if (progress)
        progress(done, total);

    // Rows are marked Saved only after the commit, so a save that failed leaves them pending for
    // another try, and a later Save skips the ones written.
    for (std::size_t r : saved)
        m_rows[r].Saved = true;
    m_savedIds = ids;
    return done;
}

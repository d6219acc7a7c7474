/*
 * Runs print jobs. TRep collects named data sets and variables into its template. PreviewText
 * expands a template to HTML and shows it in Qt's print preview; when the data is large it first
 * offers a PDF export instead. TProjRep adds the company and operator variables when it is made,
 * and its static PrintDialog and PrintDirect check the print right, build a job with the data sets
 * named d0, d1, ... and pass it to a test hook, the reporter dialog or the preview. Design reads a
 * template row, pauses stay-on-top windows, runs the designer modally and takes back the row it
 * ended with. m_row is reset before each read, so a failed read leaves it empty.
 */
#include "ProjRep.h"

#include "ReportDesignerFrm.h"
#include "ReporterFrm.h"
#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/Prompter.h"
#include "forms/ExecModal.h"
#include "forms/ReportRenderer.h"
#include "proj/Company.h"
#include "proj/Operator.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Appends .pdf unless the name already ends with it in any letter case: "list" becomes "list.pdf"
// and "LIST.PDF" stays as it is. An empty name from a cancelled dialog stays empty, so callers can
// test for it.
QString pdfName(QString file)
{
    if (!file.isEmpty() && !file.endsWith(u".pdf"_s, Qt::CaseInsensitive))
        file += u".pdf"_s;
    return file;
}

// The wait cursor while pages are laid out.
class TWaitCursor
{
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

// Nothing is written when the file dialog is cancelled. The wait cursor is set only after the
// renderer exists, and it is restored when the function leaves, also when rendering throws.
void exportPdf(const QString &html, const QString &title)
{
    const QString file = pdfName(GPrompter().SaveFile(u"导出PDF"_s, title, u"PDF 文件 (*.pdf)"_s));
    if (file.isEmpty())
        return;
    TReportRenderer renderer(html);
    TWaitCursor wait;
    renderer.PrintToPdf(file);
}

// The preview: Qt's preview window with its print command, and an export of
// the same pages to a PDF file.
void showPreview(QWidget *parent, const QString &html, const QString &title)
{
    // The renderer stays on the stack for the whole modal run. The paintRequested handler captures
    // it by reference and runs again whenever the preview lays out its pages.
    TReportRenderer renderer(html);
    // The printer takes its page layout from the renderer, so the preview pages match the layout
    // the template asks for.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(renderer.PageLayout());
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(u"ReportPreviewFrm"_s);
    dialog.setWindowTitle(u"打印预览 - "_s + title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&renderer](QPrinter *p) {
        TWaitCursor wait;
        renderer.Print(p);
    });
    // The toolbar is looked up among the dialog's children; when none is found, the preview opens
    // without the PDF command.
    if (QToolBar *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *pdf = bar->addAction(u"导出PDF"_s);
        pdf->setObjectName(u"actExportPdf1"_s);
        pdf->setToolTip(u"把报表导出为 PDF 文件"_s);
        // html and title are captured by reference; they outlive the handler because the dialog
        // runs modally inside this function. An EZqError from the export becomes a warning box
        // instead of leaving the handler.
        QObject::connect(pdf, &QAction::triggered, &dialog, [&html, &title] {
            try {
                exportPdf(html, title);
            } catch (const EZqError &e) {
                GPrompter().Message(Prompter::Icon::Warning, e.Message());
            }
        });
    }
    dialog.resize(900, 700);
    ExecModal(&dialog);
}

// The application's stay-on-top windows give way while the designer is open
// (its file dialogs and boxes would be hidden behind them) and are put back
// afterwards, also when the designer fails. Changing the flag hides a window;
// it is shown again where it was.
class TTopmostPause
{
public:
    // Takes every visible top-level window with the stay-on-top flag, except splash screens,
    // popups and tooltips, and clears the flag on each.
    TTopmostPause()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)
                || w->windowType() == Qt::SplashScreen || w->windowType() == Qt::Popup
                || w->windowType() == Qt::ToolTip)
                continue;
            m_windows.append(w);
            setOnTop(w, false);
        }
    }
    ~TTopmostPause()
    {
        // QPointer becomes null when a window is destroyed during the pause, so only windows still
        // alive get the flag back.
        for (const QPointer<QWidget> &w : std::as_const(m_windows)) {
            if (w)
                setOnTop(w, true);
        }
    }
    TTopmostPause(const TTopmostPause &) = delete;
    TTopmostPause &operator=(const TTopmostPause &) = delete;

private:
    static void setOnTop(QWidget *w, bool on)
    {
        // Geometry and state are read before the flag changes, because setting the flag hides the
        // window. The state is restored first; the geometry is restored only for a normal window,
        // since a maximised or full-screen one takes its size from its state.
        const QRect geometry = w->geometry();
        const Qt::WindowStates state = w->windowState();
        w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        w->setWindowState(state);
        w->show();
        if (!(state & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            w->setGeometry(geometry);
    }

    QList<QPointer<QWidget>> m_windows;
};

} // namespace

TRep::TRep() = default;
TRep::~TRep() = default;

// An empty name is ignored. A repeated name is passed to the template again but stays in
// VariableNames once, at its first position.
void TRep::AddVariable(const QString &name, const QString &value)
{
    if (name.isEmpty())
        return;
    m_template.AddVariable(name, value);
    if (!m_variableNames.contains(name))
        m_variableNames.append(name);
}

// The template gets the values. The names are also listed here, because VariableNames is what the
// designer reads to build its variable entries.
void TRep::AddStandardVariables(const TCompany &company, const QString &operatorName, const QString &login,
                                const QDateTime &now)
{
    m_template.AddStandardVariables(company, operatorName, login, now);
    for (const QString &name : { u"u_Company"_s, u"u_Tel"_s, u"u_Fax"_s, u"u_Address"_s, u"u_Zip"_s, u"u_Operator"_s,
                                 u"u_Login"_s, u"u_Date"_s, u"u_Time"_s }) {
        if (!m_variableNames.contains(name))
            m_variableNames.append(name);
    }
}

// An empty name or a null set is ignored. Names are not checked for duplicates, so one name can be
// appended twice.
void TRep::AddDataSet(const QString &name, const TDataSet *dataSet)
{
    if (name.isEmpty() || !dataSet)
        return;
    m_template.AddDataSet(name, dataSet);
    m_dataSets.append({ name, dataSet });
}

// Names come from the position in the list: three sets become d0, d1 and d2. A null entry is
// skipped but still uses up its number.
void TRep::AddDataSets(const QList<const TDataSet *> &dataSets)
{
    for (qsizetype i = 0; i < dataSets.size(); ++i)
        AddDataSet(u"d%1"_s.arg(i), dataSets.at(i));
}

void TRep::ClearDataSets()
{
    m_template.ClearDataSets();
    m_dataSets.clear();
}

// m_row is cleared first, so a failed read leaves Tag at the empty row's key.
bool TRep::Load(int id)
{
    m_row = TReportRow();
    TReportRow row;
    if (!TReportStore::Load(id, row))
        return false;
    m_row = row;
    return true;
}

QString TRep::Expand(const QString &templateText) const
{
    return m_template.Expand(templateText);
}

void TRep::Preview(int id, QWidget *parent)
{
    // The row is stored before the preview, so Tag and Loaded describe the template being printed.
    m_row = TReportStore::LoadForPrinting(id);
    PreviewText(m_row.Text, m_row.Title, parent);
}

void TRep::PreviewText(const QString &templateText, const QString &title, QWidget *parent)
{
    const QString html = Expand(templateText);
    // rows is the largest record count among the active data sets; an inactive set counts as zero.
    // Sets of 3,000 and 6,000 rows give 6,000, which is above LargePreviewRows (5,000), so the
    // operator is asked.
    int rows = 0;
    for (const auto &[name, ds] : std::as_const(m_dataSets)) {
        if (ds->Active())
            rows = std::max(rows, ds->RecordCount());
    }
    if (rows > LargePreviewRows) {
        const Prompter::Answer answer
            = GPrompter().YesNoCancel(Prompter::Icon::Question,
                                      u"这份报表有 %1 行数据。预览要先排好全部页面并把它们都留在内存里,"
                                      u"需要较长时间和较多内存;导出 PDF 文件用的内存少得多。\n\n"
                                      u"是否直接导出为 PDF 文件(可以用 PDF 阅读器查看和打印)?\n"
                                      u"\"是\"导出 PDF,\"否\"仍然预览,\"取消\"不打印。"_s.arg(rows));
        // Yes exports, No falls through to the preview, and Cancel prints nothing.
        if (answer == Prompter::Answer::Cancel)
            return;
        if (answer == Prompter::Answer::Yes) {
            exportPdf(html, title);
            return;
        }
    }
    showPreview(parent, html, title);
}

TProjRep::TProjRep()
{
    // A missing company or operator gives an empty company or empty names. The date and time are
    // taken once, here, when the job is made.
    AddStandardVariables(GCompany ? *GCompany : TCompany(), CurrentOperator ? CurrentOperator->Name : QString(),
                         CurrentOperator ? CurrentOperator->LoginId : QString(), QDateTime::currentDateTime());
}

std::function<bool(TProjRep &, int)> TProjRep::DialogHook;
std::function<void(TProjRep &, int)> TProjRep::DirectHook;

bool TProjRep::PrintDialog(QWidget *parent, const QList<const TDataSet *> &dataSets, int groupId)
{
    // Without a current operator, the right check is skipped and designing is allowed as well.
    if (CurrentOperator)
        CurrentOperator->CheckRight(Rights::Print);
    TProjRep rep;
    rep.AddDataSets(dataSets);
    // The hook gets the finished job after the rights check and replaces the dialog entirely.
    if (DialogHook)
        return DialogHook(rep, groupId);
    TReporterFrm dialog(parent);
    dialog.SetCanDesign(!CurrentOperator || CurrentOperator->HasRight(Rights::PrintDesign));
    dialog.SetReper(&rep);
    dialog.SetGroupId(groupId);
    ExecModal(&dialog);
    return dialog.Designed();
}

void TProjRep::PrintDirect(QWidget *parent, const QList<const TDataSet *> &dataSets, int reportId)
{
    if (CurrentOperator)
        CurrentOperator->CheckRight(Rights::Print);
    TProjRep rep;
    rep.AddDataSets(dataSets);
    if (DirectHook)
        return DirectHook(rep, reportId);
    rep.Preview(reportId, parent);
}

bool TRep::Design(int id, QWidget *parent)
{
    m_row = TReportRow();
    TReportRow row;
    QString problem;
    // A throw here leaves m_row empty. A non-empty problem is only a warning, and the designer
    // still opens.
    if (!TReportStore::LoadForDesign(id, row, problem))
        throw EZqError(u"没有找到这个报表样式,它可能已被其他工作站删除。"_s);
    m_row = row;
    if (!problem.isEmpty())
        GPrompter().Message(Prompter::Icon::Warning, problem);
    // Declared before the designer, so the designer is destroyed first and the windows get their
    // flag back afterwards, also when ExecModal throws.
    TTopmostPause pause;
    TReportDesignerFrm designer(*this, row, parent);
    ExecModal(&designer);
    // The designer's row replaces m_row even when nothing was saved; after a save to a new row,
    // Tag is the new key.
    m_row = designer.Row();
    return designer.Saved();
}

/*
 * Edits one TLink in place. showLink fills the boxes, kindChanged switches between a web address
 * and a file, and browse picks a file. CloseQuery checks the input through Problems, then inserts
 * or updates the link through SaveOrReload. It copies the new values into the caller's link only
 * when the save succeeds. m_file holds the real file path while the file box shows
 * TLink::WebMarker.
 */
#include "ToolEditorFrm.h"

#include "DocEditorFrm.h"
#include "data/Prompter.h"
#include "forms/Command.h"
#include "forms/StaleSave.h"
#include "proj/Link.h"
#include "ui_ToolEditorFrm.h"

#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// The address box's starting text for a new link, which CloseQuery drops for a file link.
const QString NewAddress = u"http://"_s;

} // namespace

TToolEditorFrm::TToolEditorFrm(TLink *link, QWidget *parent)
    : TADlgFrm(parent)
    , ui(new Ui::ToolEditorFrm)
    , m_link(link)
{
    ui->setupUi(ClientArea);
    setObjectName(u"ToolEditorFrm"_s);
    setWindowTitle(u"工具属性"_s);
    showLink(*link);
    connect(ui->rbWeb1, &QRadioButton::toggled, this, &TToolEditorFrm::kindChanged);
    ConnectCommand(ui->btnBrowse1, &QPushButton::clicked, this, &TToolEditorFrm::browse);
    ui->edtTitle1->setFocus();
}

TToolEditorFrm::~TToolEditorFrm()
{
    delete ui;
}

void TToolEditorFrm::showLink(const TLink &link)
{
    // A new link (Id −1) opens as a web link.
    const bool web = link.Id == -1 || link.lpFile == TLink::WebMarker;
    ui->edtTitle1->setText(link.Title);
    // A new link starts with NewAddress, while a stored link shows its lpParameters.
    ui->edtUrl1->setText(link.Id == -1 ? NewAddress : link.lpParameters);
    m_file = web ? QString() : link.lpFile;
    ui->edtFile1->setText(m_file);
    ui->edtNote1->setText(link.Note);
    ui->rbWeb1->setChecked(web);
    ui->rbFile1->setChecked(!web);
    kindChanged();
}

void TToolEditorFrm::kindChanged()
{
    const bool web = ui->rbWeb1->isChecked();
    if (web) {
        // Only an enabled box holds the user's own file text, so that text is remembered before
        // the marker replaces it.
        if (ui->edtFile1->isEnabled())
            m_file = ui->edtFile1->text();
        ui->edtFile1->setText(TLink::WebMarker);
    } else if (!ui->edtFile1->isEnabled() || ui->edtFile1->text() == TLink::WebMarker) {
        ui->edtFile1->setText(m_file);
    }
    // a disabled box shows the button face, an enabled one the window's white
    ui->edtUrl1->setEnabled(web);
    ui->edtFile1->setEnabled(!web);
    ui->btnBrowse1->setEnabled(!web);
}

void TToolEditorFrm::browse()
{
    const QString path = GPrompter().OpenFile(u"选择文档或应用程序"_s, ui->edtFile1->text(), u"所有文件 (*)"_s);
    // A cancelled dialog gives an empty path and leaves the box unchanged.
    if (!path.isEmpty())
        ui->edtFile1->setText(path);
}

QStringList TToolEditorFrm::Problems() const
{
    QStringList problems;
    if (ui->edtTitle1->text().trimmed().isEmpty())
        problems << u"\"标题\" 不能为空"_s;
    if (ui->rbWeb1->isChecked()) {
        if (ui->edtUrl1->text().trimmed().isEmpty())
            problems << u"\"网址\" 不能为空且应以 \"http://\" 开头"_s;
    } else {
        const QString file = ui->edtFile1->text().trimmed();
        // a program may also be named without its folder, as the installed
        // programs are found
        if (file.isEmpty())
            problems << u"\"文件地址\" 不能为空"_s;
        else if (!QFileInfo::exists(file) && (file.contains(u'/') || QStandardPaths::findExecutable(file).isEmpty()))
            problems << u"文件 %1 不存在"_s.arg(file);
    }
    return problems;
}

bool TToolEditorFrm::CloseQuery()
{
    const QStringList problems = Problems();
    if (!problems.isEmpty()) {
        ShowInputProblems(problems);
        return false;
    }
    const bool web = ui->rbWeb1->isChecked();
    // Changes go into a copy, so a refused or failed save leaves *m_link as it was.
    TLink link = *m_link;
    link.Title = ui->edtTitle1->text().trimmed();
    link.lpFile = web ? TLink::WebMarker : ui->edtFile1->text().trimmed();
    link.lpParameters = ui->edtUrl1->text().trimmed();
    // the address box's untouched start is no parameter of a program
    if (!web && link.lpParameters == NewAddress)
        link.lpParameters.clear();
    link.Note = ui->edtNote1->text();
    // changed elsewhere since it was read: the words, and on request the
    // link as it is now, to be changed again
    const auto reload = [this] {
        TLink now;
        // If the link can no longer be loaded, the boxes keep what was typed.
        if (!now.LoadById(m_link->Id))
            return;
        *m_link = std::move(now);
        showLink(*m_link);
    };
    if (!SaveOrReload(
            [&link] {
                // An Id of −1 is inserted as a new row, and any other Id updates its row.
                if (link.Id == -1)
                    link.Insert();
                else
                    link.Update();
                return true;
            },
            reload))
        return false;
    *m_link = std::move(link);
    return true;
}

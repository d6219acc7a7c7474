/*
 * Stores tools-menu links in the link table and turns one into an action to run. TLink loads,
 * inserts, updates and deletes a single row; it checks column widths before writing and compares
 * RowVer on update and delete. TLinkSet lists all rows. Launch starts nothing itself: it
 * classifies the link as a web or mail address, a program with split arguments, a document to
 * open, or a missing or refused target, and it puts the reason in Problem.
 */
#include "Link.h"

#include "data/ColumnWidth.h"
#include "data/Errors.h"
#include "data/NewKeys.h"
#include "data/RowVersion.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

TLink::TLink(TDatabase *db)
    : m_db(db)
{ }

bool TLink::LoadById(int id)
{
    TRecordSet set(database());
    set.OpenSql(u"select Id,GroupId,Title,lpFile,lpParameters,[Note],RowVer from link where Id=:Id"_s,
                { Param(u"Id"_s, id) });
    if (set.RecordCount() != 1)
        return false;
    TDataSet *ds = set.DataSet();
    Id = ds->Field(0)->AsInteger();
    GroupId = ds->Field(1)->AsInteger();
    Title = ds->Field(2)->AsString();
    lpFile = ds->Field(3)->AsString();
    lpParameters = ds->Field(4)->AsString();
    Note = ds->Field(5)->AsString();
    RowVer = ds->Field(6)->AsInteger();
    return true;
}

void TLink::checkWidths() const
{
    // The entries hold references to the members, so the check sees the current texts without
    // copying them.
    const struct
    {
        const QString &text;
        int width;
        QString label;
    } columns[] = { { Title, TitleLength, u"标题"_s },
                    { lpFile, FileLength, u"文件地址"_s },
                    { lpParameters, ParametersLength, u"网址"_s },
                    { Note, NoteLength, u"描述"_s } };
    for (const auto &c : columns)
        ColumnWidth::Check(c.label, c.text, c.width);
}

void TLink::Insert()
{
    checkWidths();
    TDatabase *db = database();
    TNewKeys keys(db, u"link"_s);
    const int id = keys.Next();
    db->ExecCommand(u"insert into link(Id,GroupId,Title,lpFile,lpParameters,[Note])"
                    u"values(:Id,:GroupId,:Title,:lpFile,:lpParameters,:Note)"_s,
                    { Param(u"Id"_s, id), Param(u"GroupId"_s, GroupId), Param(u"Title"_s, Title),
                      Param(u"lpFile"_s, lpFile), Param(u"lpParameters"_s, lpParameters), Param(u"Note"_s, Note) });
    // The key is committed only after the insert has run.
    keys.Commit();
    Id = id;
    // Version 0 is what Update and Delete will compare with the stored row.
    RowVer = 0;
}

void TLink::Update()
{
    checkWidths();
    RowVer
        = RowVersion::Update(database(), u"link"_s,
                             u"GroupId=:GroupId,Title=:Title,lpFile=:lpFile,lpParameters=:lpParameters,[Note]=:Note"_s,
                             { Param(u"GroupId"_s, GroupId), Param(u"Title"_s, Title), Param(u"lpFile"_s, lpFile),
                               Param(u"lpParameters"_s, lpParameters), Param(u"Note"_s, Note) },
                             u"Id"_s, Id, RowVer);
}

bool TLink::Delete()
{
    return RowVersion::Delete(database(), u"link"_s, u"Id"_s, Id, RowVer);
}

bool TLink::IsWebLink() const
{
    // The comparison ignores case: iexplore.exe and IEXPLORE.EXE both mark a web link.
    return lpFile.compare(WebMarker, Qt::CaseInsensitive) == 0;
}

QUrl WebAddressOf(const QString &address)
{
    static const QRegularExpression withScheme(u"^[A-Za-z][A-Za-z0-9+.-]*://"_s);
    const QString text = address.trimmed();
    if (withScheme.match(text).hasMatch() || text.startsWith(u"mailto:"_s, Qt::CaseInsensitive))
        return QUrl(text, QUrl::TolerantMode);
    return QUrl(u"http://"_s + text, QUrl::TolerantMode);
}

namespace {

// Whether the system would run the file itself: executable, and a program
// (ELF) or a script with its interpreter line. A document that merely carries
// the executable bit (copied from a foreign disk) is opened, not run.
bool isProgram(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Four bytes are enough to test for the ELF magic (0x7f followed by ELF) or a leading #! of a
    // script.
    const QByteArray head = file.read(4);
    return head
        == "\x7f"
           "ELF"
        || head.startsWith("#!");
}

} // namespace

TLinkLaunch TLink::Launch() const
{
    TLinkLaunch launch;
    if (IsWebLink()) {
        const QUrl url = WebAddressOf(lpParameters);
        const QString scheme = url.scheme().toLower();
        // Only http, https and ftp need a host, and mailto is the one other scheme accepted;
        // javascript: or file: end with Problem set and Kind left at Refused.
        const bool web = scheme == u"http" || scheme == u"https" || scheme == u"ftp";
        if (!url.isValid() || (web && url.host().isEmpty()) || (!web && scheme != u"mailto")) {
            launch.Problem = u"\"%1\" 不是可以打开的网址."_s.arg(lpParameters);
            return launch;
        }
        launch.Kind = TLinkLaunch::TKind::Web;
        launch.Url = url;
        return launch;
    }
    const QString file = lpFile.trimmed();
    if (file.isEmpty()) {
        launch.Problem = u"这个链接没有指定文件."_s;
        return launch;
    }
    QString path = file;
    // Only a bare name that does not exist relative to the current folder is looked up on the
    // program search path; a name with a slash is taken as given.
    if (!QFileInfo::exists(path) && !file.contains(u'/')) {
        const QString found = QStandardPaths::findExecutable(file);
        if (!found.isEmpty())
            path = found;
    }
    // Checked again because the lookup may have found nothing and left the original name.
    if (!QFileInfo::exists(path)) {
        launch.Kind = TLinkLaunch::TKind::Missing;
        launch.Problem = u"文件 %1 不存在"_s.arg(file);
        return launch;
    }
    // A file with the executable bit but no ELF or #! header is not a program and falls through to
    // be opened as a document.
    if (isProgram(path)) {
        launch.Kind = TLinkLaunch::TKind::Program;
        launch.Program = QFileInfo(path).absoluteFilePath();
        // splitCommand keeps quoted text together, so "a b" c gives two arguments.
        launch.Arguments = QProcess::splitCommand(lpParameters);
        return launch;
    }
    launch.Kind = TLinkLaunch::TKind::Document;
    // The absolute path makes a file URL that does not depend on the current folder.
    launch.Url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    return launch;
}

TLinkSet::TLinkSet(TDatabase *db)
    : TRecordSet(db)
{
    IdField = DeclareField(TFieldType::Integer, u"Id"_s, -1, false, u"Id"_s);
    GroupIdField = DeclareField(TFieldType::Integer, u"GroupId"_s, -1, false, u"GroupId"_s);
    TitleField = DeclareField(TFieldType::WideString, u"Title"_s, TLink::TitleLength, true, u"标题"_s);
    FileField = DeclareField(TFieldType::WideString, u"lpFile"_s, TLink::FileLength, true, u"文件"_s);
    ParametersField = DeclareField(TFieldType::WideString, u"lpParameters"_s, TLink::ParametersLength, true, u"参数"_s);
    NoteField = DeclareField(TFieldType::WideString, u"Note"_s, TLink::NoteLength, true, u"说明"_s);
    RowVerField = DeclareField(TFieldType::Integer, RowVersion::Column, -1, false);
    Open();
}

void TLinkSet::Open()
{
    OpenSql(u"select Id,GroupId,Title,lpFile,lpParameters,[Note],RowVer from link order by Id"_s);
}

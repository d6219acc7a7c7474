/*
 * Tests storing documents and launcher links in the database, and deciding how a link runs. The
 * document tests load file bytes, then insert, read, rename, delete and list rows, check the text
 * length limits, and write the bytes back to a chosen file or to a temporary copy. The link tests
 * do the same storage round trip and limit checks. They then check how TLink::Launch sorts an
 * entry into web address, program, document, missing file or refusal without starting anything.
 * Shared helpers read sample texts, build a byte sample, and turn an EZqError into its message.
 */
#include "data/Errors.h"
#include "data/SafeFiles.h"
#include "proj/Doc.h"
#include "proj/Link.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

QStringList hostileTexts()
{
    // Reads the sample texts from the test data folder. Blank lines and lines starting with '#'
    // are skipped, so the file can hold comments.
    QFile f(QStringLiteral(CHENGHENG_TESTDATA "/hostile-texts.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList texts;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (!line.isEmpty() && !line.startsWith(u'#'))
            texts << line;
    // The data layer reads every text without a leading byte order mark,
    // whatever the table; that is no matter of documents and links.
    texts.removeIf([](const QString &t) { return t.startsWith(QChar(0xFEFF)); });
    return texts;
}

// Every byte value, several times over, with a NUL first and a lone CR.
QByteArray everyByte()
{
    // Four rounds of 256 values: even rounds count 0 up to 255 and odd rounds count 255 down to 0.
    // This gives 1024 bytes in which each value occurs four times, starting with 0.
    QByteArray bytes;
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.append(char(round % 2 ? 255 - b : b));
    return bytes;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened yields a marker text, so a comparison with the expected bytes
    // fails instead of matching an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Inside a void helper, ASSERT returns only from this helper; the failure is recorded, but the
    // calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString failure(const std::function<void()> &call)
{
    // An empty result means the call returned normally. Exceptions other than EZqError are not
    // caught and reach the test.
    try {
        call();
    } catch (const EZqError &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

// ---------------------------------------------------------------------------
// Documents

class DocTest : public DbTest
{
protected:
    struct Row
    {
        QString title, source, note;
        QByteArray data;
        bool operator==(const Row &) const = default;
    };
    std::map<int, Row> Rows()
    {
        // Reads every doc row, bytes included, keyed by Id, so a test can check one row or count
        // rows without going through TDoc.
        TRecordSet set(db);
        set.OpenSql(u"select Id,Title,Source,[Note],DocData from doc order by Id"_s);
        std::map<int, Row> rows;
        TDataSet *ds = set.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            rows[ds->Field(0)->AsInteger()] = { ds->Field(1)->AsString(), ds->Field(2)->AsString(),
                                                ds->Field(3)->AsString(), ds->Field(4)->AsBytes() };
        return rows;
    }
    // Each test gets its own temporary folder, which is removed together with the fixture.
    QTemporaryDir dir;
};

TEST_P(DocTest, EveryByteGoesInAndComesOutAndARenameKeepsThem)
{
    // a row another workstation wrote: the new key is the largest plus one
    db->ExecSql(u"insert into doc(Id,Title)values(7,'旧')"_s);
    // Because row 7 exists, Insert must assign key 8.
    const QString path = dir.filePath(u"规章制度.bin"_s);
    writeFile(path, everyByte());

    TDoc doc;
    EXPECT_EQ(doc.Id, -1);
    doc.LoadFile(path);
    EXPECT_EQ(doc.Source, path);
    EXPECT_EQ(doc.Data, everyByte());
    doc.Title = u"规章制度"_s;
    doc.Note = u"2026 版"_s;
    doc.Insert();
    EXPECT_EQ(doc.Id, 8);

    TDoc read;
    ASSERT_TRUE(read.LoadById(8));
    EXPECT_EQ(read.Id, 8);
    EXPECT_EQ(read.Title, u"规章制度"_s);
    EXPECT_EQ(read.Source, path);
    EXPECT_EQ(read.Note, u"2026 版"_s);
    EXPECT_EQ(read.Data, everyByte());

    // a rename changes the title and the description, never the bytes
    read.Title = u"规章制度(新)"_s;
    read.Note.clear();
    // Data is changed here to prove that UpdateInfo leaves the stored bytes alone; the row check
    // expects the original bytes and an empty note.
    read.Data = "not stored";
    read.UpdateInfo();
    EXPECT_EQ(Rows().at(8), (Row { u"规章制度(新)"_s, path, QString(), everyByte() }));

    // an empty file is a document too
    const QString empty = dir.filePath(u"空.txt"_s);
    writeFile(empty, QByteArray());
    TDoc none;
    none.LoadFile(empty);
    none.Title = u"空"_s;
    none.Insert();
    // After keys 7 and 8, the empty document receives key 9.
    EXPECT_EQ(none.Id, 9);
    TDoc readEmpty;
    ASSERT_TRUE(readEmpty.LoadById(9));
    EXPECT_TRUE(readEmpty.Data.isEmpty());

    // deleted, it is gone, and loading it leaves an object as it was
    read.Delete();
    TDoc gone;
    gone.Title = u"留着"_s;
    // Row 8 was deleted, so LoadById fails, and the Title and Id set beforehand must stay as they
    // were.
    EXPECT_FALSE(gone.LoadById(8));
    EXPECT_EQ(gone.Id, -1);
    EXPECT_EQ(gone.Title, u"留着"_s);
    EXPECT_EQ(Rows().count(8), 0u);
    EXPECT_EQ(Rows().count(7), 1u);

    // the list: key order, without the bytes
    TDocSet set;
    // Rows 7 and 9 remain. Key order puts 7 at index 0, so the title of row 9 is found at index 1.
    ASSERT_EQ(set.RecordCount(), 2);
    EXPECT_EQ(set.DataSet()->FindField(u"DocData"_s), nullptr);
    EXPECT_EQ(set.DataSet()->CellValue(0, set.IdField->Index()).toInt(), 7);
    EXPECT_EQ(set.DataSet()->CellValue(1, set.TitleField->Index()).toString(), u"空"_s);
}

TEST_P(DocTest, LoadingReadsOnlyAnotherFileAndAnUnreadableOneIsAnError)
{
    const QString path = dir.filePath(u"a.txt"_s);
    writeFile(path, "first");
    TDoc doc;
    doc.LoadFile(path);
    writeFile(path, "second");
    doc.LoadFile(path); // the same file again: the bytes already held stay
    EXPECT_EQ(doc.Data, "first");

    // Both a missing file and a folder must throw, and Source must stay empty afterwards.
    for (const QString &bad : { dir.filePath(u"missing.txt"_s), dir.path() }) {
        SCOPED_TRACE(bad.toStdString());
        TDoc other;
        EXPECT_FALSE(failure([&] { other.LoadFile(bad); }).isEmpty());
        EXPECT_TRUE(other.Source.isEmpty());
    }
}

TEST_P(DocTest, TextsAreStoredLiterallyAndTooLongOnesAreRefused)
{
    const QString path = dir.filePath(u"x"_s);
    writeFile(path, "x");
    for (const QString &text : hostileTexts()) {
        SCOPED_TRACE(text.toStdString());
        TDoc doc;
        doc.LoadFile(path);
        // Title keeps the start of each sample and Note keeps its end, both trimmed to fit. Source
        // is given in full, to check how Insert shortens it.
        doc.Title = text.left(TDoc::TitleLength);
        doc.Note = text.right(TDoc::NoteLength);
        doc.Source = text;
        doc.Insert();
        TDoc read;
        ASSERT_TRUE(read.LoadById(doc.Id));
        EXPECT_EQ(read.Title, doc.Title);
        EXPECT_EQ(read.Note, doc.Note);
        // a source longer than its column keeps its end, where the name is
        EXPECT_EQ(read.Source, text.right(TDoc::SourceLength));
    }

    // An over-long Title, and then an over-long Note, must each throw. The row count must not
    // change, so a refused insert writes nothing.
    const int before = int(Rows().size());
    TDoc doc;
    doc.Title = QString(TDoc::TitleLength + 1, u'长');
    EXPECT_FALSE(failure([&] { doc.Insert(); }).isEmpty());
    doc.Title = u"t"_s;
    doc.Note = QString(TDoc::NoteLength + 1, u'长');
    EXPECT_FALSE(failure([&] { doc.Insert(); }).isEmpty());
    EXPECT_EQ(int(Rows().size()), before);
}

TEST_P(DocTest, SaveAsWritesTheBytesAndCopiesOfSameNamedDocumentsStayApart)
{
    TDoc a, b;
    a.Data = everyByte();
    a.Source = u"C:\\docs\\手册.pdf"_s;
    b.Data = "other";
    b.Source = u"/home/x/手册.pdf"_s;

    const QString target = dir.filePath(u"导出.pdf"_s);
    // The target already exists, so SaveAs must replace its content entirely.
    writeFile(target, "old content that is longer than the new one....................");
    // A umask of 022 removes write access for group and others; the check then expects that others
    // can read the saved file but cannot write it. The old mask is restored at once.
    const mode_t mask = ::umask(022);
    a.SaveAs(target);
    ::umask(mask);
    EXPECT_EQ(fileBytes(target), everyByte());
    EXPECT_EQ((QFileInfo(target).permissions() & (QFile::ReadOther | QFile::WriteOther)).toInt(),
              QFile::Permissions(QFile::ReadOther).toInt());
    // Counting hidden files as well, the folder must hold only the target.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).size() == 1); // no temporary left
    EXPECT_FALSE(failure([&] { a.SaveAs(dir.filePath(u"no/such/folder/x.pdf"_s)); }).isEmpty());

    // Both documents carry the same file name in different source paths. Each copy keeps that name
    // but must land at its own path.
    const QString copyA = a.WriteCopy();
    const QString copyB = b.WriteCopy();
    EXPECT_NE(copyA, copyB);
    EXPECT_EQ(QFileInfo(copyA).fileName(), u"手册.pdf"_s);
    EXPECT_EQ(QFileInfo(copyB).fileName(), u"手册.pdf"_s);
    EXPECT_EQ(fileBytes(copyA), everyByte());
    EXPECT_EQ(fileBytes(copyB), "other");
    const QString temp = SafeFiles::TempFolder();
    for (const QString &copy : { copyA, copyB }) {
        EXPECT_TRUE(copy.startsWith(temp)) << copy.toStdString();
        // Copies must not be readable by group or others, nor executable by the owner.
        EXPECT_EQ((QFileInfo(copy).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOwner)).toInt(), 0);
    }
    SafeFiles::RemoveCopies({ copyA, copyB });
}

ZQ_INSTANTIATE_ENGINES(DocTest);

// ---------------------------------------------------------------------------
// Links

class LinkTest : public DbTest
{
};

TEST_P(LinkTest, LinksGoInComeOutAndAreListedInKeyOrder)
{
    // A row with key 4 and group 2 already exists, so the new link must receive key 5.
    db->ExecSql(u"insert into link(Id,GroupId,Title,lpFile)values(4,2,'旧','/bin/true')"_s);
    TLink web;
    web.Title = u"公司网站"_s;
    web.lpFile = TLink::WebMarker;
    web.lpParameters = u"www.example.com"_s;
    web.Note = u"打开公司网站"_s;
    web.Insert();
    EXPECT_EQ(web.Id, 5);

    TLink read;
    ASSERT_TRUE(read.LoadById(5));
    // GroupId was never set, so it reads back as 0.
    EXPECT_EQ(read.GroupId, 0);
    EXPECT_EQ(read.Title, u"公司网站"_s);
    // The web marker is read back in capitals, and IsWebLink still recognises it.
    EXPECT_EQ(read.lpFile, u"IEXPLORE.EXE"_s);
    EXPECT_EQ(read.lpParameters, u"www.example.com"_s);
    EXPECT_EQ(read.Note, u"打开公司网站"_s);
    EXPECT_TRUE(read.IsWebLink());

    read.Title = u"手册"_s;
    read.lpFile = u"/tmp/手册.pdf"_s;
    read.lpParameters.clear();
    read.Update();
    TLink again;
    ASSERT_TRUE(again.LoadById(5));
    EXPECT_EQ(again.Title, u"手册"_s);
    EXPECT_EQ(again.lpFile, u"/tmp/手册.pdf"_s);
    EXPECT_FALSE(again.IsWebLink());

    TLink old;
    ASSERT_TRUE(old.LoadById(4));
    EXPECT_EQ(old.GroupId, 2);
    {
        TLinkSet set;
        ASSERT_EQ(set.RecordCount(), 2);
        EXPECT_EQ(set.DataSet()->CellValue(0, set.TitleField->Index()).toString(), u"旧"_s);
        EXPECT_EQ(set.DataSet()->CellValue(1, set.TitleField->Index()).toString(), u"手册"_s);
        // The list keeps the Id column but hides it.
        EXPECT_FALSE(set.IdField->Visible());
    }

    old.Delete();
    TLink gone;
    EXPECT_FALSE(gone.LoadById(4));
    EXPECT_EQ(gone.Id, -1);
    // Only link 5 remains after link 4 is deleted.
    EXPECT_EQ(Scalar(u"select count(*) from link"_s).toInt(), 1);
}

TEST_P(LinkTest, TextsAreStoredLiterallyAndTooLongOnesAreRefused)
{
    for (const QString &text : hostileTexts()) {
        SCOPED_TRACE(text.toStdString());
        TLink link;
        link.Title = text.left(TLink::TitleLength);
        link.lpFile = text.left(TLink::FileLength);
        link.lpParameters = text.right(TLink::ParametersLength);
        link.Note = text.right(TLink::NoteLength);
        link.Insert();
        TLink read;
        ASSERT_TRUE(read.LoadById(link.Id));
        EXPECT_EQ(std::tie(read.Title, read.lpFile, read.lpParameters, read.Note),
                  std::tie(link.Title, link.lpFile, link.lpParameters, link.Note));
    }
    const int before = Scalar(u"select count(*) from link"_s).toInt();
    // One string serves all four columns, so the loop relies on FileLength + 1 exceeding each
    // column's limit.
    const QString tooLong(TLink::FileLength + 1, u'x');
    for (int column = 0; column < 4; ++column) {
        TLink link;
        // The pointers let each round put the over-long text into exactly one column and leave the
        // other three empty.
        QString *texts[] = { &link.Title, &link.lpFile, &link.lpParameters, &link.Note };
        *texts[column] = tooLong;
        EXPECT_FALSE(failure([&] { link.Insert(); }).isEmpty()) << column;
    }
    EXPECT_EQ(Scalar(u"select count(*) from link"_s).toInt(), before);
}

ZQ_INSTANTIATE_ENGINES(LinkTest);

// How a link runs, decided without the desktop.
TEST(LinkLaunch, WebAddressesNeverBecomeFiles)
{
    using K = TLinkLaunch::TKind;
    struct Case
    {
        QString address;
        K kind;
        QString url;
    };
    // Leading and trailing spaces are trimmed, an inner space becomes %20, scheme and host become
    // lower case, and an address without a scheme gets http. A bare path, a file or javascript
    // address, a scheme without a host, and an empty text are all refused.
    const Case cases[] = {
        { u"www.example.com"_s, K::Web, u"http://www.example.com"_s },
        { u"  example.com/a b?q=1 "_s, K::Web, u"http://example.com/a%20b?q=1"_s },
        { u"localhost:8080/x"_s, K::Web, u"http://localhost:8080/x"_s },
        { u"https://example.com/x"_s, K::Web, u"https://example.com/x"_s },
        { u"HTTP://Example.com"_s, K::Web, u"http://example.com"_s },
        { u"ftp://files.example.com/a"_s, K::Web, u"ftp://files.example.com/a"_s },
        { u"mailto:someone@example.com"_s, K::Web, u"mailto:someone@example.com"_s },
        { u"/etc/passwd"_s, K::Refused, {} },
        { u"file:///etc/passwd"_s, K::Refused, {} },
        { u"javascript://alert(1)"_s, K::Refused, {} },
        { u"http://"_s, K::Refused, {} },
        { u""_s, K::Refused, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        TLink link;
        // The marker is accepted in any letter case.
        link.lpFile = u"iexplore.exe"_s; // the marker in any letter case
        link.lpParameters = c.address;
        const TLinkLaunch launch = link.Launch();
        EXPECT_EQ(launch.Kind, c.kind);
        if (c.kind == K::Web)
            EXPECT_EQ(launch.Url.toString(QUrl::FullyEncoded), c.url);
        else
            EXPECT_FALSE(launch.Problem.isEmpty());
    }
    // whatever an address holds, without a scheme it is an http address
    for (const QString &text : hostileTexts()) {
        SCOPED_TRACE(text.toStdString());
        TLink link;
        link.lpFile = TLink::WebMarker;
        link.lpParameters = text;
        const TLinkLaunch launch = link.Launch();
        // No sample text may become a program or a document. An accepted one must have the http
        // scheme and a non-empty host.
        ASSERT_TRUE(launch.Kind == K::Web || launch.Kind == K::Refused);
        if (launch.Kind == K::Web) {
            EXPECT_EQ(launch.Url.scheme(), u"http"_s);
            EXPECT_FALSE(launch.Url.host().isEmpty());
        }
    }
}

TEST(LinkLaunch, ProgramsStartWithTheirArgumentsAndOtherFilesOpen)
{
    using K = TLinkLaunch::TKind;
    QTemporaryDir dir;
    const QString script = dir.filePath(u"run me.sh"_s);
    writeFile(script, "#!/bin/sh\nexit 0\n");
    // The script is executable by its owner only.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // a document with the executable bit, as copied from a foreign disk
    const QString marked = dir.filePath(u"报告.pdf"_s);
    writeFile(marked, "%PDF-1.4");
    QFile::setPermissions(marked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString plain = dir.filePath(u"清单.txt"_s);
    writeFile(plain, "a");
    // Launch must resolve the bare name "sh" to this absolute path found on PATH.
    const QString sh = QFileInfo(QStandardPaths::findExecutable(u"sh"_s)).absoluteFilePath();
    ASSERT_FALSE(sh.isEmpty());

    struct Case
    {
        QString file, parameters;
        K kind;
        QString target; // program or opened file
        QStringList arguments;
    };
    // Parameters are split into words, and quotes group "b c" into one word. Yet ';' and '$HOME'
    // stay literal arguments, so no shell interprets them. A document with the executable bit is
    // opened and not run. A missing path and an unknown program name both count as Missing, and a
    // text of spaces only is refused.
    const Case cases[] = {
        { script,
          u"-a \"b c\" ; rm -rf $HOME"_s,
          K::Program,
          script,
          { u"-a"_s, u"b c"_s, u";"_s, u"rm"_s, u"-rf"_s, u"$HOME"_s } },
        { u"sh"_s, u"-c true"_s, K::Program, sh, { u"-c"_s, u"true"_s } },
        { marked, u"-x"_s, K::Document, marked, {} },
        { plain, QString(), K::Document, plain, {} },
        { dir.filePath(u"gone.doc"_s), QString(), K::Missing, {}, {} },
        { u"no-such-program-here"_s, QString(), K::Missing, {}, {} },
        { u"  "_s, QString(), K::Refused, {}, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        TLink link;
        link.lpFile = c.file;
        link.lpParameters = c.parameters;
        const TLinkLaunch launch = link.Launch();
        EXPECT_EQ(launch.Kind, c.kind);
        switch (c.kind) {
        case K::Program:
            EXPECT_EQ(launch.Program, c.target);
            EXPECT_EQ(launch.Arguments, c.arguments);
            break;
        case K::Document:
            EXPECT_EQ(launch.Url, QUrl::fromLocalFile(c.target));
            break;
        case K::Missing:
            // The message names the file exactly as entered.
            EXPECT_EQ(launch.Problem, u"文件 %1 不存在"_s.arg(c.file));
            break;
        default:
            EXPECT_FALSE(launch.Problem.isEmpty());
        }
    }
}

/*
 * Drives the document manager, the link dialog, their editors and the main window's tools and
 * documents menus through the test shell, then checks rows in the doc and link tables, the
 * messages shown and what would have been opened or started. The DocsLinks fixture swaps the
 * document opener and program starter for recorders that append to opened and started, so tests
 * inspect those lists instead of launching anything. Modal dialogs are answered by callbacks
 * registered with modal.On. Queued prompter answers supply file choices and confirmations in the
 * order the forms ask for them. DocsLinksMenus adds a main window that each test creates after
 * inserting its rows, and its TearDown deletes it.
 */
#include "ShellTestSupport.h"
#include "app/MainFrm.h"
#include "data/SafeFiles.h"
#include "grids/FileOpener.h"
#include "proj/Doc.h"
#include "proj/Link.h"
#include "proj/ui/DocEditorFrm.h"
#include "proj/ui/DocsFrm.h"
#include "proj/ui/ToolEditorFrm.h"
#include "proj/ui/ToolsFrm.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// Reads the test data file as UTF-8 and keeps each non-empty line that does not start with '#'. If
// the open fails, the failure is recorded, readAll yields nothing and the list comes back empty.
QStringList hostileTexts()
{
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

// Returns 512 bytes: every value from 0 to 255 once in ascending order, then the same run again.
// Stored, copied and exported data can then be compared byte for byte, including zero and high
// bytes.
QByteArray everyByte()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return bytes + bytes;
}

// Throws rather than asserting, so a fixture file that cannot be fully written stops the test
// before any form reads it. A short write counts as a failure too.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::logic_error("cannot write " + path.toStdString());
}

// Builds the exact text the editors show for a list of problems: a fixed heading, a tab and a
// carriage return, then each problem after its own carriage return, then a closing full stop. For
// one problem p the result is the heading, then "\t\r\r", then p, then ".".
QString Problems(const QStringList &problems)
{
    QString text = u"请按以下提示完成各项内容:\t\r"_s;
    for (const QString &p : problems)
        text += u"\r"_s + p;
    return text + u"."_s;
}

} // namespace

// The document manager, the link dialog and their editors on a fresh
// database with "sa" logged in; what the desktop would open and the programs
// that would start are recorded instead.
class DocsLinks : public ShellTest
{
protected:
    // Runs before every test with "sa" logged in. The recorders report success, so the forms carry
    // on as if the launch had worked. The opener and starter that were in place before are kept
    // for TearDown.
    void SetUp() override
    {
        ShellTest::SetUp();
        CurrentOperator->LoadOperator(u"sa"_s);
        m_savedOpener = SetDocumentOpener([this](const QString &address) {
            opened << address;
            return true;
        });
        m_savedStarter = SetProgramStarter([this](const QString &program, const QStringList &arguments) {
            started << (QStringList { program } + arguments);
            return true;
        });
    }
    void TearDown() override
    {
        // Runs while the recorders are still installed, so every copy recorded during the test is
        // handed to SafeFiles::RemoveCopies. The restore steps then undo SetUp in reverse order.
        SafeFiles::RemoveCopies(opened);
        SetProgramStarter(m_savedStarter);
        SetDocumentOpener(m_savedOpener);
        ShellTest::TearDown();
    }

    // Inserts a row directly through TDoc, without any form, and returns the Id the insert
    // assigned. Tests use that Id to look the row up again.
    int AddDoc(const QString &title, const QString &source, const QByteArray &data, const QString &note = QString())
    {
        TDoc doc;
        doc.Title = title;
        doc.Source = source;
        doc.Data = data;
        doc.Note = note;
        doc.Insert();
        return doc.Id;
    }
    // Works like AddDoc for links. The menu tests below expect lpFile to be the program, or
    // TLink::WebMarker for a web link, and lpParameters to hold the arguments or the address.
    int AddLink(const QString &title, const QString &file, const QString &parameters, const QString &note = QString())
    {
        TLink link;
        link.Title = title;
        link.lpFile = file;
        link.lpParameters = parameters;
        link.Note = note;
        link.Insert();
        return link.Id;
    }
    // Yields "<gone>" when no row has this Id, so a deletion check needs only one comparison.
    QByteArray StoredBytes(int id)
    {
        TDoc doc;
        return doc.LoadById(id) ? doc.Data : QByteArray("<gone>");
    }
    // The name is joined straight into the SQL text, so only the fixed table names doc and link
    // are passed in here.
    int Rows(const QString &table) { return Scalar(u"select count(*) from "_s + table).toInt(); }

    // Returns the captions of the form's ListBox1 in display order, which is the order the form
    // loaded them.
    static QStringList Listed(const QWidget *form)
    {
        const auto *list = Find<QListWidget>(form, u"ListBox1"_s);
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Makes the single item with exactly this title current and returns it. Zero or several
    // matches throw, so a duplicate title cannot make a test act on the wrong row.
    static QListWidgetItem *Select(const QWidget *form, const QString &title)
    {
        auto *list = Find<QListWidget>(form, u"ListBox1"_s);
        const auto items = list->findItems(title, Qt::MatchExactly);
        if (items.size() != 1)
            throw std::logic_error("not listed: " + title.toStdString());
        list->setCurrentItem(items.front());
        return items.front();
    }
    static void Press(const QWidget *form, const QString &button) { Find<QPushButton>(form, button)->click(); }
    // The texts of the message boxes (not the file dialogs), with captions.
    QStringList Messages() const
    {
        QStringList out;
        // Entries from file dialogs, such as those queued with QueueFile, are skipped, so file
        // choices can be mixed freely with message checks. An empty caption leaves the text on its
        // own.
        for (const auto &e : prompter->Entries())
            if (e.kind == ScriptedPrompter::Kind::Message || e.kind == ScriptedPrompter::Kind::OkCancel)
                out << (e.caption.isEmpty() ? e.text : e.caption + u": "_s + e.text);
        return out;
    }

    // Scratch directory for the files tests write and for Save As targets. Its listing is checked
    // after an export.
    QTemporaryDir files;
    // Addresses given to the document opener, in call order. This list is also the set of copies
    // removed in TearDown.
    QStringList opened;
    // One entry per program start: the program first, then each of its arguments.
    QList<QStringList> started;

private:
    // The opener and starter that were in place before SetUp, put back in TearDown.
    DocumentOpener m_savedOpener;
    ProgramStarter m_savedStarter;
};

// ---------------------------------------------------------------------------
// Documents

TEST_P(DocsLinks, DocumentManagerNeedsItsRightAndListsTitlesInKeyOrder)
{
    // Rows go in out of key order, so the listing proves the manager sorts by Id rather than by
    // insertion order.
    db->ExecSql(u"insert into doc(Id,Title)values(3,'丙')"_s);
    db->ExecSql(u"insert into doc(Id,Title)values(1,'甲')"_s);
    db->ExecSql(u"insert into doc(Id,Title)values(2,'乙')"_s);
    ExpectRightRefused([] { ShowDocuments(); }, 7);

    prompter->ClearEntries();
    // Rights is a comma-delimited list. Granting 7 lets ShowDocuments open the dialog modally; the
    // callback inspects it and closes it with Rejected.
    CurrentOperator->Rights = u",7,"_s;
    QStringList listed;
    QList<int> ids;
    modal.On([&](QDialog *d, int) -> int {
        auto *form = As<TDocsFrm>(d);
        EXPECT_EQ(form->windowTitle(), u"文档管理器"_s);
        EXPECT_EQ(THelpViewer::PageOf(HelpTopicOf(form)), u":/help/Docs.html"_s);
        listed = Listed(form);
        const auto *list = Find<QListWidget>(form, u"ListBox1"_s);
        for (int i = 0; i < list->count(); ++i)
            ids << list->item(i)->data(Qt::UserRole).toInt();
        return QDialog::Rejected;
    });
    ShowDocuments();
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(listed, (QStringList { u"甲"_s, u"乙"_s, u"丙"_s })) << Shown(listed);
    EXPECT_EQ(ids, (QList<int> { 1, 2, 3 }));
    // Opening with the right shows no message at all, so the prompter stays empty after the clear
    // above.
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(DocsLinks, EveryDocumentCommandButAddNeedsASelection)
{
    // One row exists but nothing is selected. Each command may then only show the select-first
    // notice: it opens no editor, deletes nothing and opens no file.
    AddDoc(u"甲"_s, u"/x/a.txt"_s, "a");
    TDocsFrm form;
    for (const QString &button : { u"btnEdit1"_s, u"btnDelete1"_s, u"btnOpen1"_s, u"btnSaveAs1"_s }) {
        SCOPED_TRACE(button.toStdString());
        prompter->ClearEntries();
        Press(&form, button);
        EXPECT_EQ(prompter->Texts(), QStringList { Info(u"请先从列表中选中一项."_s) }) << Shown(prompter->Texts());
        EXPECT_EQ(modal.calls, 0);
    }
    EXPECT_EQ(Rows(u"doc"_s), 1);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_P(DocsLinks, AddingStoresTheFileOnlyWhenTheEditorEndsWithATitle)
{
    // The chosen file's name becomes the editor's initial title, as the callback checks.
    const QString path = files.filePath(u"设备管理制度.doc"_s);
    WriteFile(path, everyByte());
    TDocsFrm form;

    // no file chosen: no editor, nothing stored
    prompter->QueueFile(QString());
    Press(&form, u"btnAdd1"_s);
    EXPECT_EQ(modal.calls, 0);
    EXPECT_EQ(Rows(u"doc"_s), 0);

    // the editor cancelled: nothing stored either
    prompter->QueueFile(path);
    modal.On([](QDialog *d, int) -> int { return PressCancel(As<TDocEditorFrm>(d)); });
    Press(&form, u"btnAdd1"_s);
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(Rows(u"doc"_s), 0);

    // an empty title keeps the editor open with the problem named
    prompter->ClearEntries();
    prompter->QueueFile(path);
    modal.On([&](QDialog *d, int) -> int {
        auto *ed = As<TDocEditorFrm>(d);
        EXPECT_EQ(ed->windowTitle(), u"文档属性"_s);
        EXPECT_EQ(THelpViewer::PageOf(HelpTopicOf(ed)), u":/help/DocEditor.html"_s);
        EXPECT_EQ(Text(ed, u"edtTitle1"_s), u"设备管理制度.doc"_s);
        // Both an empty and an all-space title are rejected, so the check happens after trimming.
        // The editor stays open, returning Rejected, and no row is written.
        for (const QString &blank : { QString(), u"   "_s }) {
            Type(ed, { { u"edtTitle1"_s, blank } });
            EXPECT_EQ(PressOk(ed), QDialog::Rejected);
        }
        EXPECT_EQ(Rows(u"doc"_s), 0);
        // The spaces around the title are stripped before storing, as the stored Title below
        // shows.
        Type(ed, { { u"edtTitle1"_s, u" 设备管理制度 "_s }, { u"edtNote1"_s, u"2026 年修订"_s } });
        return PressOk(ed);
    });
    Press(&form, u"btnAdd1"_s);
    // The same message appears twice, once for each rejected OK.
    const QString problem = u"提示: "_s + Problems({ u"\"标题\" 不能为空"_s });
    EXPECT_EQ(Messages(), (QStringList { problem, problem })) << Shown(Messages());
    ASSERT_EQ(Rows(u"doc"_s), 1);
    const int id = Scalar(u"select Id from doc"_s).toInt();
    TDoc stored;
    ASSERT_TRUE(stored.LoadById(id));
    EXPECT_EQ(stored.Title, u"设备管理制度"_s);
    EXPECT_EQ(stored.Note, u"2026 年修订"_s);
    // Source keeps the full chosen path and Data all 512 bytes unchanged.
    EXPECT_EQ(stored.Source, path);
    EXPECT_EQ(stored.Data, everyByte());
    EXPECT_EQ(Listed(&form), QStringList { u"设备管理制度"_s });
}

TEST_P(DocsLinks, RenamingKeepsTheBytesAndDeletingAsksWithTheTitle)
{
    // This row carries every byte value, so the rename can be shown to leave Data and Source
    // untouched while Title and Note change.
    const int first = AddDoc(u"甲"_s, u"/x/a.bin"_s, everyByte(), u"旧"_s);
    const int second = AddDoc(u"乙"_s, u"/x/b.bin"_s, "b");
    TDocsFrm form;
    Select(&form, u"甲"_s);
    modal.On([](QDialog *d, int) -> int {
        auto *ed = As<TDocEditorFrm>(d);
        EXPECT_EQ(Text(ed, u"edtTitle1"_s), u"甲"_s);
        EXPECT_EQ(Text(ed, u"edtNote1"_s), u"旧"_s);
        Type(ed, { { u"edtTitle1"_s, u"甲(新)"_s }, { u"edtNote1"_s, u"新"_s } });
        return PressOk(ed);
    });
    Press(&form, u"btnEdit1"_s);
    EXPECT_EQ(Listed(&form), (QStringList { u"甲(新)"_s, u"乙"_s })) << Shown(Listed(&form));
    EXPECT_EQ(StoredBytes(first), everyByte());
    EXPECT_EQ(Scalar(u"select Source from doc where Id=:Id"_s, { Param(u"Id"_s, first) }).toString(), u"/x/a.bin"_s);
    EXPECT_EQ(Scalar(u"select Title from doc where Id=:Id"_s, { Param(u"Id"_s, first) }).toString(), u"甲(新)"_s);

    prompter->ClearEntries();
    Select(&form, u"乙"_s);
    // A refused confirmation deletes nothing. The second press asks the same question again and is
    // accepted.
    prompter->QueueOk(false);
    Press(&form, u"btnDelete1"_s);
    EXPECT_EQ(Rows(u"doc"_s), 2);
    prompter->QueueOk(true);
    Press(&form, u"btnDelete1"_s);
    const QString question = u"\r您确定要删除 乙 吗?\t\t"_s;
    EXPECT_EQ(prompter->Texts(), (QStringList { question, question })) << Shown(prompter->Texts());
    EXPECT_EQ(StoredBytes(second), "<gone>");
    EXPECT_EQ(Listed(&form), QStringList { u"甲(新)"_s });
}

TEST_P(DocsLinks, OpeningWritesAPrivateCopyPerDocumentAndSaveAsWritesTheChosenFile)
{
    // Three sources: a Windows path, a POSIX path and one with parent-directory steps. Each copy
    // must land under SafeFiles::TempFolder, named by the last path component only. The two
    // documents sharing a file name must still get different copy paths.
    AddDoc(u"甲"_s, u"C:\\文件\\手册.pdf"_s, everyByte());
    AddDoc(u"乙"_s, u"/home/x/手册.pdf"_s, "second");
    AddDoc(u"丙"_s, u"../../etc/passwd"_s, "third");
    TDocsFrm form;
    for (const QString &title : { u"甲"_s, u"乙"_s, u"丙"_s }) {
        Select(&form, title);
        Press(&form, u"btnOpen1"_s);
    }
    ASSERT_EQ(opened.size(), 3);
    EXPECT_NE(opened[0], opened[1]);
    const QByteArray expected[] = { everyByte(), "second", "third" };
    const QString names[] = { u"手册.pdf"_s, u"手册.pdf"_s, u"passwd"_s };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(opened[i].toStdString());
        EXPECT_TRUE(opened[i].startsWith(SafeFiles::TempFolder()));
        EXPECT_EQ(QFileInfo(opened[i]).fileName(), names[i]);
        EXPECT_EQ(FileBytes(opened[i]), expected[i]);
    }

    Select(&form, u"甲"_s);
    // The first Save As is cancelled with an empty name and writes nothing. The second writes the
    // target, and the listing, hidden files included, shows that nothing else was left in the
    // directory.
    prompter->QueueFile(QString());
    Press(&form, u"btnSaveAs1"_s);
    const QString target = files.filePath(u"导出的手册.pdf"_s);
    prompter->QueueFile(target);
    Press(&form, u"btnSaveAs1"_s);
    EXPECT_EQ(FileBytes(target), everyByte());
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"导出的手册.pdf"_s });
    EXPECT_TRUE(Messages().isEmpty()) << Shown(Messages());
}

// ---------------------------------------------------------------------------
// Links

TEST_P(DocsLinks, LinkDialogNeedsItsRightAndEveryCommandButNewASelection)
{
    AddLink(u"网站"_s, TLink::WebMarker, u"www.example.com"_s);
    // Without right 10007 the link dialog refuses to open.
    ExpectRightRefused([] { ShowToolLinks(); }, 10007);

    CurrentOperator->Rights = u",10007,"_s;
    modal.On([&](QDialog *d, int) -> int {
        auto *form = As<TToolsFrm>(d);
        EXPECT_EQ(form->windowTitle(), u"工具菜单设置"_s);
        EXPECT_EQ(THelpViewer::PageOf(HelpTopicOf(form)), u":/help/Tools.html"_s);
        EXPECT_EQ(Listed(form), QStringList { u"网站"_s });
        EXPECT_EQ(Find<QLabel>(form, u"Label1"_s)->text(), u"要新建链接，请单击“创建新链接”按钮。"_s);
        EXPECT_EQ(Find<QLabel>(form, u"Label2"_s)->text(),
                  u"要删除或修改项目，请先选定列表中的项目，然后单击“删除”或“属性”按钮"_s);
        // Properties and Delete without a selection show only the select-first notice. They change
        // no rows, as the count after the dialog shows.
        for (const QString &button : { u"btnProp1"_s, u"btnDelete1"_s }) {
            prompter->ClearEntries();
            Press(form, button);
            EXPECT_EQ(Messages(), QStringList { u"提示: 请先从列表中选中一个项目再操作."_s }) << Shown(Messages());
        }
        return QDialog::Rejected;
    });
    ShowToolLinks();
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(Rows(u"link"_s), 1);
}

TEST_P(DocsLinks, LinkEditorNamesEveryProblemAndStaysOpen)
{
    const QString existing = files.filePath(u"清单.txt"_s);
    WriteFile(existing, "a");
    const QString missing = files.filePath(u"没有.txt"_s);
    const QString title = u"\"标题\" 不能为空"_s, address = u"\"网址\" 不能为空且应以 \"http://\" 开头"_s,
                  noFile = u"\"文件地址\" 不能为空"_s, gone = u"文件 %1 不存在"_s.arg(missing);
    struct Case
    {
        bool web;
        QString title, address, file;
        QStringList problems;
    };
    // Each case sets the choice, title, address and, for file links, the file. The problems are
    // listed in the order the editor reports them: the title first, then the address or the file.
    // A bare name such as sh counts as present when it is an installed program, while
    // no-such-program-here is reported missing.
    const Case cases[] = {
        { true, QString(), u"http://"_s, QString(), { title } },
        { true, u"t"_s, u"  "_s, QString(), { address } },
        { true, QString(), QString(), QString(), { title, address } },
        { false, u"t"_s, QString(), QString(), { noFile } },
        { false, u"t"_s, QString(), missing, { gone } },
        { false, QString(), QString(), missing, { title, gone } },
        { false, u"t"_s, QString(), u"no-such-program-here"_s, { u"文件 no-such-program-here 不存在"_s } },
        // accepted: an address without "http://", an existing file, an installed program
        { true, u"t"_s, u"www.example.com"_s, QString(), {} },
        { false, u"t"_s, QString(), existing, {} },
        { false, u"t"_s, QString(), u"sh"_s, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.problems.join(u", "_s).toStdString() + " / " + c.file.toStdString());
        prompter->ClearEntries();
        TLink link;
        TToolEditorFrm ed(&link);
        Find<QRadioButton>(&ed, c.web ? u"rbWeb1"_s : u"rbFile1"_s)->setChecked(true);
        Type(&ed, { { u"edtTitle1"_s, c.title }, { u"edtUrl1"_s, c.address } });
        if (!c.web)
            Type(&ed, { { u"edtFile1"_s, c.file } });
        // Problems() is checked before OK is pressed. OK must then either reject and show exactly
        // the joined message, or accept and add one row.
        EXPECT_EQ(ed.Problems(), c.problems);
        const int before = Rows(u"link"_s);
        if (c.problems.isEmpty()) {
            EXPECT_EQ(PressOk(&ed), QDialog::Accepted);
            EXPECT_EQ(Rows(u"link"_s), before + 1);
            EXPECT_TRUE(Messages().isEmpty()) << Shown(Messages());
        } else {
            EXPECT_EQ(PressOk(&ed), QDialog::Rejected);
            EXPECT_EQ(Rows(u"link"_s), before);
            EXPECT_EQ(Messages(), QStringList { u"提示: "_s + Problems(c.problems) }) << Shown(Messages());
        }
    }
}

TEST_P(DocsLinks, NewLinksAreWebLinksAndTheChoiceSwitchesTheBoxes)
{
    const QString doc = files.filePath(u"手册.pdf"_s);
    WriteFile(doc, "%PDF");
    TToolsFrm form;
    modal.On([&](QDialog *d, int) -> int {
        auto *ed = As<TToolEditorFrm>(d);
        EXPECT_EQ(ed->windowTitle(), u"工具属性"_s);
        EXPECT_EQ(THelpViewer::PageOf(HelpTopicOf(ed)), u":/help/ToolEditor.html"_s);
        // A new link starts as a web link: the address holds its start text, and the file box
        // shows IEXPLORE.EXE, disabled along with Browse.
        EXPECT_TRUE(Find<QRadioButton>(ed, u"rbWeb1"_s)->isChecked());
        EXPECT_EQ(Text(ed, u"edtUrl1"_s), u"http://"_s);
        EXPECT_EQ(Text(ed, u"edtFile1"_s), u"IEXPLORE.EXE"_s);
        EXPECT_TRUE(Edit(ed, u"edtUrl1"_s)->isEnabled());
        EXPECT_FALSE(Edit(ed, u"edtFile1"_s)->isEnabled());
        EXPECT_FALSE(Find<QPushButton>(ed, u"btnBrowse1"_s)->isEnabled());
        // the other choice: the file box empty and open, the address box shut
        Find<QRadioButton>(ed, u"rbFile1"_s)->setChecked(true);
        EXPECT_EQ(Text(ed, u"edtFile1"_s), QString());
        EXPECT_TRUE(Edit(ed, u"edtFile1"_s)->isEnabled());
        EXPECT_TRUE(Find<QPushButton>(ed, u"btnBrowse1"_s)->isEnabled());
        EXPECT_FALSE(Edit(ed, u"edtUrl1"_s)->isEnabled());
        // Browse takes its path from the queued file-dialog answer.
        prompter->QueueFile(doc);
        Press(ed, u"btnBrowse1"_s);
        EXPECT_EQ(Text(ed, u"edtFile1"_s), doc);
        // back and forth keeps the chosen file
        Find<QRadioButton>(ed, u"rbWeb1"_s)->setChecked(true);
        EXPECT_EQ(Text(ed, u"edtFile1"_s), u"IEXPLORE.EXE"_s);
        Find<QRadioButton>(ed, u"rbWeb1"_s)->setChecked(false);
        Find<QRadioButton>(ed, u"rbFile1"_s)->setChecked(true);
        EXPECT_EQ(Text(ed, u"edtFile1"_s), doc);
        Find<QRadioButton>(ed, u"rbWeb1"_s)->setChecked(true);
        Type(ed,
             { { u"edtTitle1"_s, u"公司网站"_s },
               { u"edtUrl1"_s, u"www.example.com"_s },
               { u"edtNote1"_s, u"打开公司网站"_s } });
        return PressOk(ed);
    });
    Press(&form, u"btnNew1"_s);
    EXPECT_EQ(Listed(&form), QStringList { u"公司网站"_s });
    TLink web;
    ASSERT_TRUE(web.LoadById(1));
    // The web link is stored with GroupId 0, lpFile set to the IEXPLORE.EXE default, and the typed
    // address as lpParameters.
    EXPECT_EQ(std::tie(web.GroupId, web.Title, web.lpFile, web.lpParameters, web.Note),
              std::make_tuple(0, u"公司网站"_s, u"IEXPLORE.EXE"_s, u"www.example.com"_s, u"打开公司网站"_s));

    // a document link: its file; the untouched address start is no parameter
    modal.On([&](QDialog *d, int) -> int {
        auto *ed = As<TToolEditorFrm>(d);
        Find<QRadioButton>(ed, u"rbFile1"_s)->setChecked(true);
        Type(ed, { { u"edtTitle1"_s, u"手册"_s }, { u"edtFile1"_s, doc } });
        return PressOk(ed);
    });
    Press(&form, u"btnNew1"_s);
    TLink manual;
    ASSERT_TRUE(manual.LoadById(2));
    // lpParameters stays empty even though the disabled address box still held its start text.
    EXPECT_EQ(std::tie(manual.lpFile, manual.lpParameters), std::make_tuple(doc, QString()));

    // opened by a double click: the stored values, the document choice
    modal.On([&](QDialog *d, int) -> int {
        auto *ed = As<TToolEditorFrm>(d);
        EXPECT_TRUE(Find<QRadioButton>(ed, u"rbFile1"_s)->isChecked());
        EXPECT_EQ(Text(ed, u"edtFile1"_s), doc);
        EXPECT_EQ(Text(ed, u"edtTitle1"_s), u"手册"_s);
        Type(ed, { { u"edtTitle1"_s, u"设备手册"_s } });
        return PressOk(ed);
    });
    auto *list = Find<QListWidget>(&form, u"ListBox1"_s);
    QListWidgetItem *item = Select(&form, u"手册"_s);
    // A double click opens the same editor as Properties. The editor restores the file choice from
    // the stored row.
    emit list->itemDoubleClicked(item);
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(Listed(&form), (QStringList { u"公司网站"_s, u"设备手册"_s }));
    ASSERT_TRUE(manual.LoadById(2));
    EXPECT_EQ(manual.Title, u"设备手册"_s);

    // A confirmed delete removes the link's row and its list entry.
    prompter->QueueOk(true);
    Select(&form, u"公司网站"_s);
    Press(&form, u"btnDelete1"_s);
    EXPECT_EQ(prompter->LastText(), u"\r您确定要删除 公司网站 吗?\t\t"_s);
    EXPECT_EQ(Listed(&form), QStringList { u"设备手册"_s });
    EXPECT_FALSE(web.LoadById(1));
}

// ---------------------------------------------------------------------------
// The main window's menus

class DocsLinksMenus : public DocsLinks
{
protected:
    // The window is deleted before the base TearDown, while the shell is still up. Deleting
    // nullptr does nothing when a test made no window.
    void TearDown() override
    {
        delete form;
        DocsLinks::TearDown();
    }
    // The built items after the last separator.
    static QList<QAction *> Built(QMenu *menu)
    {
        QList<QAction *> out;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                out.clear();
            else
                out << a;
        }
        return out;
    }
    static QStringList Captions(QMenu *menu)
    {
        QStringList out;
        for (QAction *a : Built(menu))
            out << a->text();
        return out;
    }
    // Created only after the rows are inserted, since the checks show the menus list what the
    // tables hold when the window is built.
    TmaintyFrm *form = nullptr;
};

TEST_P(DocsLinksMenus, MenusListTheRowsAndAreBuiltAgainAfterTheirDialogs)
{
    AddLink(u"网站"_s, TLink::WebMarker, u"www.example.com/a"_s, u"公司网站"_s);
    AddDoc(u"手册"_s, u"/x/手册.pdf"_s, everyByte(), u"设备手册"_s);
    form = new TmaintyFrm();
    EXPECT_EQ(Captions(form->ToolsMenu), QStringList { u"网站"_s });
    EXPECT_EQ(Captions(form->DocsMenu), QStringList { u"手册"_s });
    // A link's note becomes its action's status tip, and a document's note becomes its action's
    // tooltip.
    EXPECT_EQ(Built(form->ToolsMenu).front()->statusTip(), u"公司网站"_s);
    EXPECT_EQ(Built(form->DocsMenu).front()->toolTip(), u"设备手册"_s);
    // the fixed items stay
    EXPECT_TRUE(form->ToolsMenu->actions().contains(Find<QAction>(form, u"ToolLinksAction1"_s)));
    EXPECT_EQ(form->DocsMenu->actions().front()->text(), u"文档管理..."_s);

    // a web link opens its address as an http address; a document its copy
    Built(form->ToolsMenu).front()->trigger();
    Built(form->DocsMenu).front()->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], u"http://www.example.com/a"_s);
    EXPECT_EQ(FileBytes(opened[1]), everyByte());

    // the manager deletes the document and the link dialog is cancelled
    // after a link was added elsewhere: both menus follow the tables
    modal.On([&](QDialog *d, int) -> int {
        if (auto *docs = qobject_cast<TDocsFrm *>(d)) {
            Select(docs, u"手册"_s);
            prompter->QueueOk(true);
            Press(docs, u"btnDelete1"_s);
        }
        return QDialog::Rejected;
    });
    // The manager deletes the row while it is open. The menu is rebuilt after the dialog closes,
    // so it ends up empty.
    Find<QAction>(form, u"DocumentsAction1"_s)->trigger();
    EXPECT_EQ(Captions(form->DocsMenu), QStringList());
    // This link is added while no dialog is open. Cancelling the link dialog still rebuilds the
    // tools menu, which then lists the link second.
    AddLink(u"计算"_s, u"sh"_s, u"-c \"echo a; echo b\""_s);
    Find<QAction>(form, u"ToolLinksAction1"_s)->trigger();
    EXPECT_EQ(modal.calls, 2);
    EXPECT_EQ(Captions(form->ToolsMenu), (QStringList { u"网站"_s, u"计算"_s }));

    // a program starts with its parameters as arguments, no shell between
    Built(form->ToolsMenu).back()->trigger();
    ASSERT_EQ(started.size(), 1);
    // The parameter string is split like a command line: the quoted part stays one argument
    // without its quotes. The program path may be resolved, so only its file name is compared.
    EXPECT_EQ(started[0].mid(1), (QStringList { u"-c"_s, u"echo a; echo b"_s }));
    EXPECT_EQ(QFileInfo(started[0][0]).fileName(), u"sh"_s);

    // a link whose file is gone, or that was deleted meanwhile: a message
    prompter->ClearEntries();
    // The file does not exist, so the first trigger reports it. The row is then deleted from under
    // the built menu, and the second trigger reports the link is gone. Neither trigger opens or
    // starts anything.
    const int gone = AddLink(u"旧文件"_s, files.filePath(u"gone.txt"_s), QString());
    Find<QAction>(form, u"ToolLinksAction1"_s)->trigger();
    Built(form->ToolsMenu).back()->trigger();
    db->ExecSql(u"delete from link where Id=:Id"_s, { Param(u"Id"_s, gone) });
    Built(form->ToolsMenu).back()->trigger();
    EXPECT_EQ(prompter->Texts(),
              (QStringList { Info(u"文件 %1 不存在"_s.arg(files.filePath(u"gone.txt"_s))),
                             Info(u"这个链接已不存在,它可能已被其他工作站删除."_s) }))
        << Shown(prompter->Texts());
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(started.size(), 1);
}

TEST_P(DocsLinksMenus, HostileTitlesAreShownLiterally)
{
    const QStringList texts = hostileTexts();
    for (const QString &text : texts) {
        // Each text becomes a web link, its title and address cut to the column lengths, and a
        // document whose title is cut while the full text serves as its source.
        AddLink(text.left(TLink::TitleLength), TLink::WebMarker, text.left(TLink::ParametersLength));
        AddDoc(text.left(TDoc::TitleLength), text, "x");
    }
    form = new TmaintyFrm();
    const QList<QAction *> links = Built(form->ToolsMenu);
    const QList<QAction *> docs = Built(form->DocsMenu);
    ASSERT_EQ(links.size(), texts.size());
    ASSERT_EQ(docs.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        QString caption = texts[i].left(TLink::TitleLength);
        // Menu captions double every '&' so Qt shows it literally rather than as a mnemonic
        // marker. The expected caption applies the same change.
        caption.replace(u"&"_s, u"&&"_s);
        EXPECT_EQ(links[i]->text(), caption);
        EXPECT_EQ(docs[i]->text(), caption);
        // run: an http address or a message, never a file or a program
        opened.clear();
        prompter->ClearEntries();
        links[i]->trigger();
        EXPECT_EQ(opened.size() + prompter->Texts().size(), 1);
        for (const QString &address : opened)
            EXPECT_TRUE(address.startsWith(u"http://"_s)) << address.toStdString();
        opened.clear();
        docs[i]->trigger();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_TRUE(opened[0].startsWith(SafeFiles::TempFolder())) << opened[0].toStdString();
        // Copies are removed on every pass, since opened is cleared before the next trigger and
        // TearDown would miss them.
        SafeFiles::RemoveCopies(opened);
    }
    // No hostile text ever led to a program start.
    EXPECT_TRUE(started.isEmpty());
}

// Both fixtures run their tests once for each engine.
ZQ_INSTANTIATE_ENGINES(DocsLinks);
ZQ_INSTANTIATE_ENGINES(DocsLinksMenus);

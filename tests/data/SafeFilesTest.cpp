/*
 * Tests SafeFiles on a POSIX system: the program's folders, files, temporary files and document
 * copies come out owner-only and never write through a symbolic link. The helpers read a path's
 * mode with lstat so that links show as links, read and write raw files, try to hand a path to
 * another user, set the umask for a scope, and turn a thrown EZqError into its message. The
 * SafeTempFolder fixture points TMPDIR at a private QTemporaryDir so that TempFolder, TempFile,
 * WriteDocumentCopy and RemoveTempFiles all work under it. Cases that need root to give a path
 * away print a skip line instead of failing.
 */
#include "data/SafeFiles.h"

#include "data/ClientDataSet.h"
#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/ExportWriters.h"
#include "data/Field.h"
#include "data/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr uid_t OtherUser = 65534; // nobody

struct stat lstatOf(const QString &path)
{
    // Zero-initialised so that a failed lstat returns a plain, empty record.
    struct stat st = {};
    // lstat, not stat, so a link reports itself; on failure the mode is set to 0, so a missing
    // path is neither a file, a folder nor a link.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

int modeOf(const QString &path)
{
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type, so a
    // folder made 0700 compares equal to 0700.
    return int(lstatOf(path).st_mode & 07777);
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    // A marker rather than empty bytes, so an unreadable file can never pass as one that was
    // written empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeRaw(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // ASSERT_TRUE in a helper returns only from this function; the calling test goes on after a
    // failed open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Another user's folder or file: root may give it away; anybody else skips.
bool giveAway(const QString &path)
{
    // lchown changes a link itself rather than its target; the call fails without root, which
    // callers take as a reason to skip.
    return ::lchown(QFile::encodeName(path).constData(), OtherUser, OtherUser) == 0;
}

// Sets the umask for one test and restores the old one.
class TUmask
{
public:
    // umask returns the previous mask, which the destructor puts back, so the new mask holds only
    // while this object lives.
    explicit TUmask(mode_t mask)
        : m_old(::umask(mask))
    { }
    ~TUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// Returns the message of an EZqError thrown by action, or an empty string when action returns
// normally; other exceptions pass through.
QString problemOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EZqError &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(SafeFiles, FoldersAndFilesAreOwnerOnlyWhateverTheUmask)
{
    // The masks run from none to 0277, which even removes the owner's write bit; the modes checked
    // below must be 0700 and 0600 under every one of them.
    for (const mode_t mask : { 0000, 0022, 0077, 0277 }) {
        SCOPED_TRACE(mask);
        QTemporaryDir root;
        const QString deep = root.filePath(u"a/b/c"_s);
        {
            TUmask umask(mask);
            // MakeFolder also makes the missing parents a and a/b, whose modes are checked too.
            SafeFiles::MakeFolder(deep);
            SafeFiles::WriteFile(deep + u"/cfg.ini"_s, "[db]\n");
            // WriteNewFile returns true when it made the file.
            EXPECT_TRUE(SafeFiles::WriteNewFile(deep + u"/report.txt"_s, "text"));
        }
        for (const char *folder : { "a", "a/b", "a/b/c" })
            EXPECT_EQ(modeOf(root.filePath(QString::fromLatin1(folder))), 0700) << folder;
        EXPECT_EQ(modeOf(deep + u"/cfg.ini"_s), 0600);
        EXPECT_EQ(modeOf(deep + u"/report.txt"_s), 0600);
        EXPECT_EQ(contents(deep + u"/report.txt"_s), "text");
        // nothing is left beside the files
        EXPECT_EQ(QDir(deep).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList { u"cfg.ini"_s, u"report.txt"_s }));
    }
}

TEST(SafeFiles, AFileIsReplacedNeverWrittenThroughALinkOrOverwrittenWhenNew)
{
    QTemporaryDir root;
    const QString victim = root.filePath(u"victim.txt"_s);
    writeRaw(victim, "the victim's own text");
    ::chmod(QFile::encodeName(victim).constData(), 0644);
    const QString cfg = root.filePath(u"cfg.ini"_s);
    // cfg.ini is a symbolic link to victim, so writing through the link would change the other
    // file.
    ASSERT_TRUE(QFile::link(victim, cfg));

    // a file that must be new does not take the place of the link either
    EXPECT_FALSE(SafeFiles::WriteNewFile(cfg, "[Login]\nLastLoginId=sa\n"));
    // Still a link, so the refused write replaced nothing.
    EXPECT_TRUE(S_ISLNK(lstatOf(cfg).st_mode));

    // WriteFile puts a regular file in the link's place: the name now holds the new text at 0600,
    // while the victim keeps its own text and 0644.
    SafeFiles::WriteFile(cfg, "[Login]\nLastLoginId=sa\n");
    EXPECT_TRUE(S_ISREG(lstatOf(cfg).st_mode));
    EXPECT_EQ(modeOf(cfg), 0600);
    EXPECT_EQ(contents(cfg), "[Login]\nLastLoginId=sa\n");
    EXPECT_EQ(contents(victim), "the victim's own text");
    EXPECT_EQ(modeOf(victim), 0644);

    // a failed write leaves the old file as it was and nothing beside it
    EXPECT_FALSE(problemOf([&] { SafeFiles::WriteFile(root.filePath(u"missing/x.ini"_s), "x"); }).isEmpty());
    // The write into a missing folder threw, and root still holds only its two names.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList { u"cfg.ini"_s, u"victim.txt"_s }));
}

TEST(SafeFiles, RefusesAFolderOthersMayWriteToOrOwn)
{
    QTemporaryDir root;
    const QString mine = root.filePath(u"mine"_s);
    ASSERT_TRUE(QDir().mkdir(mine));
    ::chmod(QFile::encodeName(mine).constData(), 0700);
    // A link to an owner-only folder; the case list expects it to be accepted.
    ASSERT_TRUE(QFile::link(mine, root.filePath(u"link-to-mine"_s)));
    writeRaw(root.filePath(u"plain-file"_s), "x");

    // In each case the folder is checked three ways: FolderProblem, MakeFolder and the data folder
    // check all give the same text.
    struct Case
    {
        const char *name;
        mode_t mode; // 0: leave as made
        bool foreign;
        const char *problem; // empty: accepted
    } const cases[] = {
        { "private", 0700, false, "" },
        { "readable", 0755, false, "" }, // made by an older version: others may read, not write
        { "world-writable", 0777, false, "允许其他用户写入" },
        { "group-writable", 0770, false, "允许其他用户写入" },
        { "sticky-shared", 01777, false, "允许其他用户写入" },
        { "foreign", 0700, true, "属于其他用户" },
        { "link-to-mine", 0, false, "" },
        { "plain-file", 0, false, "不是文件夹" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = root.filePath(QString::fromLatin1(c.name));
        // Mode 0 leaves the entries made above, the link and the plain file, as they are instead
        // of making a folder.
        if (c.mode) {
            QDir().mkdir(dir);
            ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), c.mode), 0);
        }
        if (c.foreign && !giveAway(dir)) {
            std::cout << "skipped: only root may give a folder to another user\n";
            continue;
        }
        const QString expected = QString::fromUtf8(c.problem);
        const QString problem = SafeFiles::FolderProblem(dir);
        EXPECT_EQ(problem.isEmpty(), expected.isEmpty()) << problem.toStdString();
        EXPECT_TRUE(problem.contains(expected)) << problem.toStdString();
        // The problem text is empty exactly when the folder is accepted, contains the expected
        // reason, and names the folder it refers to.
        EXPECT_TRUE(problem.isEmpty() || problem.contains(dir)) << problem.toStdString();
        // MakeFolder throws that same message, so a refused folder cannot be taken into use by
        // making it.
        EXPECT_EQ(problemOf([&] { SafeFiles::MakeFolder(dir); }), problem);

        // the data folder: refused, nothing is made in it
        ZqPaths::SetDataFolder(dir);
        EXPECT_EQ(ZqPaths::DataFolderProblem(), problem);
    }
    // a folder yet to be made is no problem
    EXPECT_TRUE(SafeFiles::FolderProblem(root.filePath(u"not-yet"_s)).isEmpty());
    ZqPaths::SetDataFolder(root.filePath(u"new-home"_s));
    EXPECT_TRUE(ZqPaths::DataFolderProblem().isEmpty());
    // Checking a data folder that did not exist also makes it, owner-only.
    EXPECT_EQ(modeOf(root.filePath(u"new-home"_s)), 0700);
}

class SafeTempFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        // Saved so that TearDown can put the caller's TMPDIR back.
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        // The expected folder is a fixed prefix plus the effective user id under TMPDIR, so each
        // user has a folder of their own.
        folder = tmp.path() + u"/chengheng-"_s + QString::number(::geteuid());
    }
    void TearDown() override
    {
        // Runs before TMPDIR is restored, so it removes what was made under the test's temporary
        // root.
        SafeFiles::RemoveTempFiles();
        qputenv("TMPDIR", m_oldTmp);
    }
    QTemporaryDir tmp;
    QString folder;

private:
    QByteArray m_oldTmp;
};

TEST_F(SafeTempFolder, IsMadeOwnerOnlyAndEmptiedWhenTheProgramCloses)
{
    {
        // Even with no mask at all, the folder must come out 0700.
        TUmask umask(0000);
        EXPECT_EQ(SafeFiles::TempFolder(), folder);
    }
    EXPECT_EQ(modeOf(folder), 0700);
    const QString a = SafeFiles::TempFile(u"a.xlsx"_s), b = SafeFiles::TempFile(u"b.pdf"_s);
    EXPECT_EQ(a, folder + u"/a.xlsx"_s);
    writeRaw(a, "a");
    writeRaw(b, "b");
    // Removes the files this program made through TempFile, then the folder once it is empty.
    SafeFiles::RemoveTempFiles();
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_FALSE(QFile::exists(folder));

    // what another running copy of the program put there stays, and so does the folder
    const QString mine = SafeFiles::TempFile(u"mine.xlsx"_s);
    writeRaw(mine, "m");
    // Written directly, not through TempFile, so it stands for a file of another running copy; it
    // keeps the folder from being removed.
    writeRaw(folder + u"/other-copy.xlsx"_s, "o");
    SafeFiles::RemoveTempFiles();
    EXPECT_FALSE(QFile::exists(mine));
    EXPECT_TRUE(QFile::exists(folder + u"/other-copy.xlsx"_s));
}

TEST_F(SafeTempFolder, DocumentCopiesStayInsideTheirOwnFolders)
{
    struct Case
    {
        const char *stored;
        const char *expected;
    };
    // Only the last part of a stored name is kept: ../../x gives x, a/b gives b, a Windows path
    // gives plan.docx. A name of nothing or only dots becomes 文档, a leading dot is dropped so the
    // copy is not hidden, and a line break is removed.
    const Case cases[] = {
        { "手册.pdf", "手册.pdf" },
        { "../../x", "x" },
        { "a/b", "b" },
        { "C:\\docs\\..\\plan.docx", "plan.docx" },
        { "..", "文档" },
        { "", "文档" },
        { ".bashrc", "bashrc" },
        { "line\nbreak.txt", "linebreak.txt" },
    };
    QStringList copies;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // Each copy goes into a subfolder of its own inside the temp folder, which is why two
        // copies named same.txt below get different paths.
        const QString path = SafeFiles::WriteDocumentCopy("bytes", QString::fromUtf8(c.stored));
        copies.append(path);
        EXPECT_EQ(QFileInfo(path).fileName(), QString::fromUtf8(c.expected));
        EXPECT_EQ(QFileInfo(QFileInfo(path).path()).path(), folder); // one folder down, never outside
        EXPECT_EQ(modeOf(path), 0600);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "bytes");
    }
    // two documents of the same name keep their own copies
    const QString first = SafeFiles::WriteDocumentCopy("one", u"same.txt"_s);
    const QString second = SafeFiles::WriteDocumentCopy("two", u"same.txt"_s);
    EXPECT_NE(first, second);
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "one");

    // RemoveCopies removes each listed copy together with its subfolder; first and second are not
    // listed, so they stay until RemoveTempFiles.
    SafeFiles::RemoveCopies(copies);
    for (const QString &path : copies)
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).path()));
    EXPECT_TRUE(QFile::exists(first));
    SafeFiles::RemoveTempFiles();
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_FALSE(QFile::exists(folder));
}

TEST_F(SafeTempFolder, RefusesAFolderSomebodyElseMadeFirst)
{
    // A private folder of this user's, so in the link case only the fact that the folder is a link
    // can be refused.
    QTemporaryDir elsewhere;
    ::chmod(QFile::encodeName(elsewhere.path()).constData(), 0700);
    struct Case
    {
        const char *name;
        std::function<bool()> plant; // false: cannot be simulated here
    } const cases[] = {
        { "open to all",
          [&] { return QDir().mkdir(folder) && ::chmod(QFile::encodeName(folder).constData(), 0777) == 0; } },
        { "readable by others",
          [&] { return QDir().mkdir(folder) && ::chmod(QFile::encodeName(folder).constData(), 0755) == 0; } },
        { "a link to a private folder", [&] { return QFile::link(elsewhere.path(), folder); } },
        { "a file",
          [&] {
              writeRaw(folder, "x");
              return true;
          } },
        { "another user's",
          [&] {
              return QDir().mkdir(folder) && ::chmod(QFile::encodeName(folder).constData(), 0700) == 0
                  && giveAway(folder);
          } },
    };
    // After each case the planted folder, file or link is removed with rmdir or unlink, whichever
    // applies, so the next case can plant its own under the same name.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.plant()) {
            std::cout << "skipped: " << c.name << '\n';
        } else {
            // TempFolder must throw and name the folder rather than use what was planted, and
            // TempFile, which needs the folder, must fail as well.
            const QString problem = problemOf([] { SafeFiles::TempFolder(); });
            EXPECT_TRUE(problem.contains(folder) && problem.contains(u"程序不"_s)) << problem.toStdString();
            EXPECT_FALSE(problemOf([] { SafeFiles::TempFile(u"x.xlsx"_s); }).isEmpty());
        }
        ::rmdir(QFile::encodeName(folder).constData());
        ::unlink(QFile::encodeName(folder).constData());
    }
}

TEST(SafeFiles, AnExportRemovesOnlyTheLeftoversOfInterruptedExports)
{
    QTemporaryDir dir;
    const auto at = [&](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    // Twenty bytes: the zip signature that xlsx files begin with, then the text.
    const QByteArray zipStart("PK\x03\x04partial workbook", 20);
    // left by exports that were killed: removed
    const char *stale[] = { ".台账.xlsx.1a2b3c4d.tmp", ".empty.xlsx.7.tmp", ".no-extension.ffff.tmp" };
    writeRaw(at(stale[0]), zipStart);
    writeRaw(at(stale[1]), QByteArray());
    writeRaw(at(stale[2]), zipStart);
    // everything else stays
    writeRaw(at("ledger.xlsx"), zipStart);
    writeRaw(at(".notes.txt.1234.tmp"), "somebody's notes"); // our pattern, not a workbook
    writeRaw(at(".x.xlsx.not-hex.tmp"), QByteArray());
    writeRaw(at("visible.xlsx.1234.tmp"), QByteArray());
    writeRaw(at(".x.xlsx.123456789.tmp"), QByteArray()); // longer than our numbers
    ASSERT_TRUE(QFile::link(at("ledger.xlsx"), at(".link.xlsx.99.tmp")));
    writeRaw(at(".foreign.xlsx.5.tmp"), QByteArray());
    const bool foreign = giveAway(at(".foreign.xlsx.5.tmp"));
    // an export running at this moment holds its file
    SafeFiles::TReplacement running(at("running.xlsx"));
    running.Write(zipStart);

    TZqClientDataSet set;
    set.AddField(TFieldType::WideString, u"Name"_s, true, u"名称"_s);
    set.CreateDataSet();
    TDataSet &ds = *set.DataSet();
    ds.Append();
    ds.Field(0)->SetAsString(u"车床"_s);
    ds.Post();
    // Writing new.xlsx is what clears the leftovers from its folder.
    Export::WriteDataSet(ds, { { u"名称"_s, 0 } }, Export::TFormat::Excel, at("new.xlsx"));

    for (const char *name : stale)
        EXPECT_FALSE(QFile::exists(at(name))) << name;
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.sort();
    QStringList expected { u".link.xlsx.99.tmp"_s,
                           u".notes.txt.1234.tmp"_s,
                           QFileInfo(running.Path()).fileName(),
                           u".x.xlsx.123456789.tmp"_s,
                           u".x.xlsx.not-hex.tmp"_s,
                           u"ledger.xlsx"_s,
                           u"new.xlsx"_s,
                           u"visible.xlsx.1234.tmp"_s };
    // Without root the file still belongs to this user, matches the stale pattern and is removed
    // like the others.
    if (foreign)
        expected << u".foreign.xlsx.5.tmp"_s;
    expected.sort();
    EXPECT_EQ(left, expected);
    // The export wrote a workbook, which starts with the zip signature.
    EXPECT_TRUE(contents(at("new.xlsx")).startsWith("PK\x03\x04"));
    EXPECT_TRUE(running.Commit());
    EXPECT_EQ(contents(at("running.xlsx")), zipStart);
}

/*
 * Owner-only files and folders through POSIX calls. Folders are made 0700 and checked for owner
 * and permissions before use. Files go through TReplacement: an exclusive, locked temporary beside
 * the target, written, flushed to disk, then renamed or linked into place. The lock held while
 * writing lets RemoveStaleTemps tell live temporaries from abandoned ones. g_tempFiles records the
 * temporary paths handed out, and RemoveCopies and RemoveTempFiles delete only those.
 */
#include "SafeFiles.h"

#include "Errors.h"
#include "Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace SafeFiles {

namespace {

// Paths from TempFile and WriteDocumentCopy; RemoveCopies deletes only paths found here.
QStringList g_tempFiles;

// Encodes a path for the POSIX calls the way QFile does.
QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void failWrite(const QString &path, int error)
{
    throw EZqError(u"无法写入文件 %1:\r\n%2"_s.arg(shown(path), systemError(error)));
}

[[noreturn]] void failFolder(const QString &dir, int error)
{
    throw EZqError(u"无法建立文件夹 %1:\r\n%2"_s.arg(shown(dir), systemError(error)));
}

QString notOwnFolder(const QString &dir)
{
    return u"文件夹 %1 属于其他用户,为了安全,程序不能使用它。"_s.arg(shown(dir));
}

QString openFolder(const QString &dir, const QString &how)
{
    return u"文件夹 %1 允许其他用户%2,为了安全,程序不能使用它。\r\n请用 chmod 700 %1 收回其他用户的权限后再试。"_s.arg(
        shown(dir), how);
}

// Makes one folder owner-only whatever the umask; never through a link.
void makeOwnerOnly(const QString &dir)
{
    // The mode given to mkdir is narrowed by the umask, hence the explicit fchmodat that follows.
    if (::mkdir(native(dir).constData(), S_IRWXU) != 0) {
        if (errno == EEXIST)
            return; // somebody else's or made at the same moment: checked afterwards
        failFolder(dir, errno);
    }
    if (::fchmodat(AT_FDCWD, native(dir).constData(), S_IRWXU, AT_SYMLINK_NOFOLLOW) != 0)
        failFolder(dir, errno);
}

// Same device and inode: the name still leads to the file that was opened.
bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A 32-bit number in 1 to 8 hex digits, the form RemoveStaleTemps matches.
QString randomHex()
{
    return QString::number(QRandomGenerator::global()->generate(), 16);
}

} // namespace

QString FolderProblem(const QString &dir)
{
    struct stat st = {};
    // A missing folder is no problem yet; MakeFolder creates it.
    if (::stat(native(dir).constData(), &st) != 0)
        return errno == ENOENT ? QString() : u"无法使用文件夹 %1:\r\n%2"_s.arg(shown(dir), systemError(errno));
    if (!S_ISDIR(st.st_mode))
        return u"%1 不是文件夹。"_s.arg(shown(dir));
    // stat follows links, so a link to a folder of this user passes; only group or other write
    // bits refuse it, read is allowed.
    if (st.st_uid != ::geteuid())
        return notOwnFolder(dir);
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return openFolder(dir, u"写入"_s);
    return QString();
}

void MakeFolder(const QString &dir)
{
    const QString target = QDir::cleanPath(QDir(dir).absolutePath());
    // the missing part of the path, from the top down
    QStringList missing;
    struct stat st = {};
    // Walks upward until lstat finds an entry, e.g. for /a/b/c with only /a present, missing
    // becomes /a/b then /a/b/c, made parent first.
    for (QString p = target; !p.isEmpty() && p != u"/"_s; p = QFileInfo(p).path()) {
        if (::lstat(native(p).constData(), &st) == 0)
            break;
        missing.prepend(p);
    }
    for (const QString &p : std::as_const(missing))
        makeOwnerOnly(p);
    // Follows a link at the target, so the check below applies to the folder it leads to.
    if (::stat(native(target).constData(), &st) != 0)
        failFolder(target, errno);
    const QString problem = FolderProblem(target);
    if (!problem.isEmpty())
        throw EZqError(problem);
}

TReplacement::TReplacement(const QString &target, TAccess access)
    : m_target(target)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    // With AsUmask, open applies the umask to 0666.
    const mode_t mode = access == TAccess::OwnerOnly ? S_IRUSR | S_IWUSR : 0666;
    // An existing name is retried under a new random name up to 100 times; any other open error
    // throws.
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_path = folder + u"/."_s + info.fileName() + u'.' + randomHex() + u".tmp"_s;
        m_fd = ::open(native(m_path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (m_fd < 0) {
            if (errno == EEXIST && attempt < 100)
                continue;
            failWrite(target, errno);
        }
        // The lock marks the file as work in progress. Until it is taken, a
        // cleaner may have removed the new file as a leftover: then start over.
        struct stat opened = {}, named = {};
        if (::flock(m_fd, LOCK_EX) != 0 || ::fstat(m_fd, &opened) != 0
            || ::lstat(native(m_path).constData(), &named) != 0 || !sameFile(opened, named)) {
            ::close(m_fd);
            // Closing without unlinking: the name may no longer be ours. More than 100 tries end
            // in EBUSY.
            m_fd = -1;
            if (attempt >= 100)
                failWrite(target, EBUSY);
        }
    }
    // open's mode was narrowed by the umask, so 0600 is set explicitly; on failure the new file is
    // removed before throwing.
    if (access == TAccess::OwnerOnly && ::fchmod(m_fd, S_IRUSR | S_IWUSR) != 0) {
        const int error = errno;
        ::unlink(native(m_path).constData());
        ::close(m_fd);
        m_fd = -1;
        failWrite(target, error);
    }
}

// After Commit m_fd is -1, so only an uncommitted temporary is unlinked here.
TReplacement::~TReplacement()
{
    if (m_fd < 0)
        return;
    if (!m_done)
        ::unlink(native(m_path).constData());
    ::close(m_fd);
}

// write may take less than asked, so it loops on the rest; EINTR retries the same chunk.
void TReplacement::Write(const QByteArray &data)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(m_fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failWrite(m_target, errno);
        }
        written += n;
    }
}

bool TReplacement::Commit(bool replace)
{
    // Flushed first, so the target name never points to data not yet on disk.
    if (::fsync(m_fd) != 0)
        failWrite(m_target, errno);
    const QByteArray from = native(m_path), to = native(m_target);
    if (replace) {
        // rename swaps the name atomically and replaces a link at the target without writing
        // through it.
        if (::rename(from.constData(), to.constData()) != 0)
            failWrite(m_target, errno);
    } else if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
    } else if (errno == EEXIST) {
        // Left uncommitted, so the destructor removes the temporary.
        return false;
    } else {
        failWrite(m_target, errno);
    }
    m_done = true;
    ::close(m_fd);
    m_fd = -1;
    return true;
}

void WriteFile(const QString &path, const QByteArray &data)
{
    TReplacement file(path);
    file.Write(data);
    file.Commit();
}

bool WriteNewFile(const QString &path, const QByteArray &data)
{
    TReplacement file(path);
    file.Write(data);
    return file.Commit(false);
}

int RemoveStaleTemps(const QString &dir)
{
    // what TReplacement names its files (a 32-bit number in hexadecimal)
    static const QRegularExpression ours(u"^\\..+\\.[0-9a-f]{1,8}\\.tmp$"_s);
    int removed = 0;
    // The glob is broad; the pattern below narrows it to TReplacement's names.
    const QStringList names = QDir(dir).entryList({ u".*.tmp"_s }, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!ours.match(name).hasMatch())
            continue;
        const QByteArray path = native(dir + u'/' + name);
        struct stat named = {}, opened = {};
        // lstat, so links are skipped; only regular files of this user go on.
        if (::lstat(path.constData(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != ::geteuid())
            continue;
        // O_NONBLOCK keeps the open from waiting, and O_NOFOLLOW refuses a link swapped in after
        // the check.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // a file whose writer still runs is locked; an interrupted one is not
        char head[4] = {};
        // LOCK_NB fails at once while a writer still holds its lock; fstat against the earlier
        // lstat confirms the name was not swapped between the checks.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && sameFile(opened, named)) {
            const ssize_t n = ::read(fd, head, sizeof head);
            // only the beginning of a workbook (a zip archive) or nothing at all
            if ((n == 0 || (n == 4 && std::memcmp(head, "PK\x03\x04", 4) == 0)) && ::unlink(path.constData()) == 0)
                ++removed;
        }
        ::close(fd);
    }
    return removed;
}

namespace {

// A folder of this user's: made owner-only when it is not there; one that is
// a link, not this user's own, or open to others is refused (what refusing
// means: nothing is written there).
QString ownFolder(const QString &dir, const QString &what)
{
    struct stat st = {};
    // lstat, unlike FolderProblem, so a link in place of the folder is refused.
    if (::lstat(native(dir).constData(), &st) != 0) {
        if (errno != ENOENT)
            failFolder(dir, errno);
        makeOwnerOnly(dir);
        if (::lstat(native(dir).constData(), &st) != 0)
            failFolder(dir, errno);
    }
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        throw EZqError(u"%1 %2 不是当前用户自己的文件夹(可能是其他用户预先建立的),为了安全,程序不使用它。"
                       u"\r\n请删除它后再试。"_s.arg(what, shown(dir)));
    // Any group or other bit refuses the folder, stricter than FolderProblem's write-only check.
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        throw EZqError(openFolder(dir, u"访问"_s));
    return dir;
}

} // namespace

// Named after the effective uid, so each user gets a folder of their own under the shared
// temporary folder.
QString TempFolder()
{
    // made in a folder every user may write to: it must be exactly ours
    return ownFolder(QDir::cleanPath(QDir::tempPath()) + u"/chengheng-"_s + QString::number(::geteuid()),
                     u"临时文件夹"_s);
}

QString ExportFolder()
{
    return ownFolder(ZqPaths::DataFolder() + u"/导出"_s, u"导出文件夹"_s);
}

QString NewExportFile(const QString &baseName, const QString &suffix)
{
    const QString dir = ExportFolder();
    // E.g. base Sales with suffix .xlsx gives Sales-<yyyyMMdd-hhmmss>.xlsx, then
    // Sales-<time>-2.xlsx, -3 and so on while taken.
    const QString stem = dir + u'/' + baseName + u'-' + QDateTime::currentDateTime().toString(u"yyyyMMdd-hhmmss"_s);
    QString path = stem + suffix;
    // isSymLink also catches a dangling link, which exists reports as absent.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = stem + u'-' + QString::number(n) + suffix;
    return path;
}

QString TempFile(const QString &fileName)
{
    const QString path = TempFolder() + u'/' + fileName;
    // Each path is recorded once however often it is asked for.
    if (!g_tempFiles.contains(path))
        g_tempFiles.append(path);
    return path;
}

QString SafeFileName(const QString &storedName)
{
    // lastIndexOf answers -1 when absent, so +1 keeps the whole name; e.g. "a\\b/c.pdf" gives
    // "c.pdf".
    QString name = storedName.mid(std::max(storedName.lastIndexOf(u'/'), storedName.lastIndexOf(u'\\')) + 1);
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format; });
    qsizetype skip = 0;
    // Leading dots would hide the file and could make "." or ".."; leading blanks go with them.
    while (skip < name.size() && (name.at(skip) == u'.' || name.at(skip).isSpace()))
        ++skip;
    name = name.mid(skip).trimmed();
    // a name longer than the file system allows (255 bytes) keeps its end,
    // where the type of the file is
    while (name.toUtf8().size() > 200)
        name.remove(0, 1);
    return name.isEmpty() ? u"文档"_s : name;
}

QString WriteDocumentCopy(const QByteArray &data, const QString &storedName)
{
    const QString base = TempFolder();
    QString folder;
    // A fresh doc- folder per copy; names already taken are retried up to about 100 times, other
    // errors throw.
    for (int attempt = 0; folder.isEmpty(); ++attempt) {
        const QString candidate = base + u"/doc-"_s + QString::number(QRandomGenerator::global()->generate(), 16);
        if (::mkdir(native(candidate).constData(), S_IRWXU) == 0)
            folder = candidate;
        else if (errno != EEXIST || attempt > 100)
            failFolder(candidate, errno);
    }
    const QString path = folder + u'/' + SafeFileName(storedName);
    // Recorded before the write, so RemoveTempFiles still reaches the doc- folder if writing
    // throws.
    g_tempFiles.append(path);
    TReplacement file(path);
    file.Write(data);
    file.Commit();
    return path;
}

void RemoveCopies(const QStringList &paths)
{
    for (const QString &path : paths) {
        // removeOne also drops the path from the record, so a second call skips it.
        if (!g_tempFiles.removeOne(path))
            continue; // not one of ours
        ::unlink(native(path).constData());
        ::rmdir(native(QFileInfo(path).path()).constData());
    }
}

void RemoveTempFiles()
{
    QStringList folders;
    for (const QString &path : std::as_const(g_tempFiles)) {
        ::unlink(native(path).constData());
        const QString folder = QFileInfo(path).path();
        if (!folders.contains(folder))
            folders.append(folder);
    }
    g_tempFiles.clear();
    for (const QString &folder : std::as_const(folders)) {
        ::rmdir(native(folder).constData()); // only when empty
        // Also tries the temporary folder above it, again only when empty.
        if (QFileInfo(folder).fileName().startsWith(u"doc-"_s)) // a document copy's own folder
            ::rmdir(native(QFileInfo(folder).path()).constData());
    }
}

} // namespace SafeFiles

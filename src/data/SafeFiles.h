#pragma once

#include <QByteArray>
#include <QString>

// Files and folders the program makes for itself, made so that other users of
// the machine can neither read them nor slip something in their place:
// folders owner-only whatever the umask, files written beside their name and
// renamed over it (a symbolic link in the file's place is replaced, its
// target never written), and one private folder per user for temporary files.
// Failures throw EZqError with a message for the user.
namespace SafeFiles {

// Creates the folder and the parents it lacks, each owner-only (0700), and
// checks that the folder may be used: a folder of this user that nobody else
// may write to. A symbolic link to such a folder is accepted.
void MakeFolder(const QString &dir);
// Why a folder may not be used; empty when it may (or does not exist yet).
QString FolderProblem(const QString &dir);

// Writes the whole file owner-only (0600): into a new file beside it, renamed
// over the name when complete, so a failure never leaves half a file.
void WriteFile(const QString &path, const QByteArray &data);
// The same for a file that must not exist yet; answers false, writing
// nothing, when the name is taken.
bool WriteNewFile(const QString &path, const QByteArray &data);

// A new file beside a target, ".NAME.<hex>.tmp", created exclusively, never
// through a link, and locked while it is open: the lock tells others that
// the file is work in progress. Commit renames it over the target; without
// Commit it is removed.
class TReplacement
{
public:
    enum class TAccess {
        OwnerOnly, // 0600
        AsUmask // 0666 less the umask, as programs usually make documents
    };
    explicit TReplacement(const QString &target, TAccess access = TAccess::OwnerOnly);
    ~TReplacement();
    TReplacement(const TReplacement &) = delete;
    TReplacement &operator=(const TReplacement &) = delete;

    const QString &Path() const { return m_path; }
    int Handle() const { return m_fd; }
    // Writes the data (the whole of it) at the current position.
    void Write(const QByteArray &data);
    // Flushes the data to the disk and renames the file over the target;
    // with replace false, fails (answering false) when the target exists.
    bool Commit(bool replace = true);

private:
    QString m_target;
    QString m_path;
    int m_fd = -1;
    bool m_done = false;
};

// Removes from a folder the temporary files of exports that were interrupted
// (".NAME.<hex>.tmp" of this user, empty or a started workbook) which no
// running export holds; answers how many were removed. Nothing else is
// touched.
int RemoveStaleTemps(const QString &dir);

// The folder of this user for temporary exports and copies of documents:
// "chengheng-<uid>" in the system's temporary folder, created owner-only.
// One that is not this user's own, is a link, or is open to others is
// refused.
QString TempFolder();
// The folder of exported files that are the user's to keep ("导出" in the data
// folder), created owner-only; checked as TempFolder. Nothing in it is ever
// removed by the program.
QString ExportFolder();
// A path in the export folder for a new file: the base name, the time and,
// when that is taken, a number, then the suffix (".xlsx").
QString NewExportFile(const QString &baseName, const QString &suffix);
// A path in the temporary folder for a new file of that name; the file is
// removed by RemoveTempFiles.
QString TempFile(const QString &fileName);
// Removes the temporary files this program made, and the folder when nothing
// else is left in it (another running copy of the program may still use it).
void RemoveTempFiles();

// A file name safe to make in a folder of ours from a name stored with a
// document: the part after the last '/' or '\\', without control characters
// and leading dots or blanks; "文档" when nothing is left.
QString SafeFileName(const QString &storedName);
// Writes a stored document's bytes into a new folder of its own inside the
// temporary folder (so two documents of the same name never meet), under
// SafeFileName of its name, owner-only and not executable, and answers the
// path. The copy is removed by RemoveCopies or at the latest RemoveTempFiles.
QString WriteDocumentCopy(const QByteArray &data, const QString &storedName);
// Removes copies made by WriteDocumentCopy and their folders.
void RemoveCopies(const QStringList &paths);

} // namespace SafeFiles

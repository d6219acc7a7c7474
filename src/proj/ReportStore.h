#pragma once

#include "data/RecordSet.h"

#include <QString>
#include <optional>

// The report templates of a group, ordered by title, for the print dialog
// and the print menus.
class TRepSet : public TRecordSet
{
public:
    explicit TRepSet(TDatabase *db = nullptr);

    TField *IdField;
    TField *TitleField;
    TField *RowVerField; // the version of each row as read

    void Open(int groupId);
};

// One stored template row.
struct TReportRow
{
    int Id = 0;
    int GroupId = 0;
    QString Title;
    // The template as text: the UTF-8 of Fr3File; empty until first saved.
    QString Text;
    int RowVer = 0; // the row's version when it was read
};

// Writes and reads the rows of table report. A template is an HTML document
// with mustache tags, stored as UTF-8 text in the blob Fr3File.
namespace TReportStore {

// The template text of stored or file bytes: UTF-8 without a byte order
// mark; nothing when the bytes are not UTF-8 text (a file of another program).
std::optional<QString> TemplateText(const QByteArray &bytes);

// The row with the key; false when there is none. A stored template that is
// not UTF-8 text (a file of another program) raises EZqError.
bool Load(int id, TReportRow &row, TDatabase *db = nullptr);
// The row for the designer: a stored template that is not UTF-8 text leaves
// the text empty and puts the message for the operator into problem, so the
// template can be written anew.
bool LoadForDesign(int id, TReportRow &row, QString &problem, TDatabase *db = nullptr);
// The row's template text for printing: EZqError with a message for the
// operator when the row is gone or its template is empty.
TReportRow LoadForPrinting(int id, TDatabase *db = nullptr);
// The ids of the templates of a group with this title.
QList<int> FindByTitle(int groupId, const QString &title, TDatabase *db = nullptr);

// A new row of the group with an empty template (version 0); answers its
// key.
int AddReport(const QString &title, int groupId, TDatabase *db = nullptr);
// The row read at version is deleted or renamed only while it is unchanged:
// a row changed elsewhere meanwhile is kept as it is (EStaleRow saying who
// changed it). A delete answers false when the row is gone already, a rename
// answers the new version.
bool DeleteReport(int id, int version, TDatabase *db = nullptr);
int RenameReport(int id, int version, const QString &title, TDatabase *db = nullptr);
// Saves the template of a row read earlier (row: its key, group, title and
// version as read): into its row while that is unchanged since it was read
// (a row changed elsewhere meanwhile is kept: EStaleRow, nothing written);
// into a new row with the group and title when the row is gone or belongs to
// another group now. Afterwards row holds the key written, its version and
// the text. Answers the key written.
int SaveTemplate(TReportRow &row, const QString &text, TDatabase *db = nullptr);

// Titles longer than the column are refused with a message.
constexpr int TitleLength = 50;

} // namespace TReportStore

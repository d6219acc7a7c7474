#pragma once

#include "data/RecordSet.h"

#include <QString>
#include <QStringList>
#include <QUrl>

// What running a link does.
struct TLinkLaunch
{
    enum class TKind {
        Web, // open Url in the desktop's browser
        Document, // open the file Url with the desktop's program for its type
        Program, // start Program with Arguments, no shell in between
        Missing, // the file or program named by Problem is not there
        Refused // the address cannot be opened; Problem says why
    };
    TKind Kind = TKind::Refused;
    QUrl Url;
    QString Program;
    QStringList Arguments;
    QString Problem;
};

// One entry of the tools menu (table link): a web address or a document or
// program to open.
class TLink
{
public:
    explicit TLink(TDatabase *db = nullptr);

    // lpFile of a web link; its address is in lpParameters.
    static inline const QString WebMarker = QStringLiteral("IEXPLORE.EXE");

    int Id = -1; // -1 until stored
    int GroupId = 0;
    QString Title;
    QString lpFile;
    QString lpParameters;
    QString Note;
    int RowVer = 0; // the version of its row when it was read

    // Reads the link with this key; false, the object unchanged, when there
    // is none.
    bool LoadById(int id);
    // Stores the link as a new row and takes its new key.
    void Insert();
    // Written only while the row is unchanged since it was read (RowVer,
    // which moves on); a row changed or deleted meanwhile is left alone and
    // EStaleRow says what happened.
    void Update();
    // Deletes the row while it is unchanged since it was read: false when it
    // is gone already, EStaleRow (row kept) when it was changed.
    bool Delete();

    bool IsWebLink() const;
    // How the link is run. A web address without a scheme is an http address,
    // never a path; only addresses of the web and mail are opened. A file that
    // the system can run (a program or a script with its interpreter line) is
    // started with the parameters split into arguments; any other file is
    // opened with the desktop. A name without a folder that is not in the
    // current folder is looked up among the installed programs.
    TLinkLaunch Launch() const;

    static constexpr int TitleLength = 50;
    static constexpr int NoteLength = 50;
    static constexpr int FileLength = 250;
    static constexpr int ParametersLength = 250;

private:
    TDatabase *database() const { return m_db ? m_db : GDatabase; }
    void checkWidths() const;
    TDatabase *m_db;
};

// The links in key order.
class TLinkSet : public TRecordSet
{
public:
    explicit TLinkSet(TDatabase *db = nullptr);

    TField *IdField;
    TField *GroupIdField;
    TField *TitleField;
    TField *FileField;
    TField *ParametersField;
    TField *NoteField;
    TField *RowVerField; // the version of each row as read

    void Open();
};

// The web address a link opens: an address with a scheme as it stands, one
// without as an http address.
QUrl WebAddressOf(const QString &address);

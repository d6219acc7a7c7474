#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TDatabase;
class TDataSet;

// The column layouts of the grids and what goes with them: the layout text
// saved per layout key (table syscols: key F02, text F06), the format of that
// text ("FieldName=True75" per column in view order, CR LF after each line),
// how a text lays out a data set's columns, and the fields the keyword quick
// filter searches. The grids and the command-line export both go through
// here, so they show and search the same columns.
class TLayoutStore
{
public:
    // One line of a layout text: a field, whether it shows and its width.
    struct TLine
    {
        QString FieldName;
        bool Visible = false;
        int Width = -1; // -1: the width is no number
    };

    // What a layout text does to a grid's columns, given the names of the
    // columns (the data set's visible fields, in field order).
    struct TColumn
    {
        bool Named = false; // the text has a line for the column
        bool Visible = true;
        int Width = -1; // -1: the column keeps its own width
    };
    struct TColumns
    {
        // Whether the columns the text does not name show.
        bool UnnamedVisible = true;
        QList<TColumn> Columns; // by column
        QList<int> Order; // columns in the order the user sees them
        // The columns that show, in view order.
        QList<int> Shown() const;
    };

    // A store on the given connection (nullptr: the program's connection).
    explicit TLayoutStore(TDatabase *db = nullptr);

    // The saved text of a key; false (and an empty text) when none is saved.
    bool Load(int key, QString &text) const;
    QString Text(int key) const;
    // Saves the text of a key, replacing the one saved before; true when the
    // row was written.
    bool Save(int key, const QString &text) const;

    // Reading and writing the text. Lines without "=" name a field with no
    // flag and no width; the flag is "True" exactly, any other text hides.
    static QList<TLine> Parse(const QString &text);
    static QString Write(const QList<TLine> &lines);

    // Applies a text to columns: named columns take their line's visibility
    // and width and the order of the lines (unknown names are skipped);
    // unnamed columns are hidden when hideUnnamed is set. An empty text
    // leaves every column showing in field order. A width that is no number
    // ends the reading at that column: later columns stay as they were and
    // the order is not applied.
    static TColumns Apply(const QStringList &columnNames, const QString &text, bool hideUnnamed = true);
    // The data set's visible fields a text shows, as field indexes in view
    // order.
    static QList<int> VisibleFields(const TDataSet &ds, const QString &text, bool hideUnnamed = true);

    // The fields the keyword quick filter searches: the stored text fields
    // (memos, numbers, dates, calculated and concealed fields are not searched).
    static QList<int> KeywordFields(const TDataSet &ds);

private:
    TDatabase *m_db;
};

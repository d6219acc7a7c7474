/*
 * Exercises the attachments of an equipment item: photos through the static operations of
 * TEqiImageSet and documents through the TAssetDocList window list and TDocumentSet. The fixture
 * inserts equipment 7 and 8, logs in an operator with the asset rights, and installs its own
 * TKeyValue2 as GKeyValue so the document size limit can be changed per test. TearDown puts both
 * globals back. Input files are written into a temporary directory. The prompter's recorded texts
 * show which messages and questions reached the user. ZQ_INSTANTIATE_ENGINES runs every test once
 * per database engine.
 */
#include "data/Errors.h"
#include "data/RecordSet.h"
#include "ledger/DocumentSet.h"
#include "ledger/EqiImageSet.h"
#include "proj/KeyValue.h"
#include "proj/Operator.h"
#include "support/TestDb.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// Two pieces of equipment (7 and 8), an operator with the rights given, and
// the key-value slots for the document limit.
class AttachmentsTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db->ExecSql(u"insert into equipments(Id, Code) values (7, 'A-7'), (8, 'A-8')"_s);
        // The global operator is saved before LogIn replaces it, so TearDown can hand the next
        // test the operator it had.
        m_savedOperator = CurrentOperator;
        LogIn({ Rights::AssetAdd, Rights::AssetEdit, Rights::AssetDelete });
        m_savedKeyValue = GKeyValue;
        // The size limit is read through GKeyValue, so it is pointed at a store on this test's
        // database that the test owns and can change.
        keyValue = std::make_unique<TKeyValue2>(db);
        GKeyValue = keyValue.get();
    }
    void TearDown() override
    {
        // GKeyValue is restored before the store is reset, so the global never points at a freed
        // object.
        GKeyValue = m_savedKeyValue;
        keyValue.reset();
        CurrentOperator = m_savedOperator;
        DbTest::TearDown();
    }
    void LogIn(const QList<int> &rights)
    {
        // The operator is rebuilt from scratch, so a second LogIn in the same test keeps no field
        // from the first one.
        op = TOperator();
        op.LoginId = u"clerk"_s;
        op.Rights = RightsText(rights);
        // CurrentOperator points at the fixture member, which lives as long as the test.
        CurrentOperator = &op;
    }
    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT is used rather than ASSERT because gtest's ASSERT macros only compile in
        // functions returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The QFile closes when it leaves scope, so the bytes are on disk before the caller hands
        // the path on.
        return path;
    }
    // The table name is pasted into the statement text, so only fixed names are passed.
    int Count(const QString &table) { return Scalar(u"select count(*) from "_s + table).toInt(); }
    TDocumentData Document(const QString &path)
    {
        TDocumentData d;
        // Equipment 7 comes from SetUp, and the subject is the bare file name taken from the path.
        d.EqiId = 7;
        d.GetDate = QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30));
        d.Subject = QFileInfo(path).fileName();
        d.FileName = path;
        d.Handman = u"clerk"_s;
        return d;
    }
    // Every byte value, then a run long enough to cross buffer sizes.
    static QByteArray AllBytes()
    {
        QByteArray bytes;
        for (int i = 0; i < 256; ++i)
            bytes.append(char(i));
        // 256 + 70000 gives 70256 bytes. The second run repeats values 0 to 250 in a scattered
        // order.
        for (int i = 0; i < 70000; ++i)
            bytes.append(char((i * 7919) % 251));
        return bytes;
    }
    static QString RefusalText(int right)
    {
        // The expected prompter text wraps the message in "\r\n" and "\t", the same framing as the
        // delete question and the size message.
        return u"\r\n对不起,您没有该功能的操作权限,请与管理员联系(%1).\t"_s.arg(right);
    }

    // op is what CurrentOperator points at while logged in.
    TOperator op;
    std::unique_ptr<TKeyValue2> keyValue;
    // Each test gets a fresh directory, removed with the fixture.
    QTemporaryDir dir;

private:
    TOperator *m_savedOperator = nullptr;
    TKeyValue2 *m_savedKeyValue = nullptr;
};

TEST_P(AttachmentsTest, PhotosAreAddedRenamedReplacedClearedAndDeleted)
{
    // The explicit length keeps the embedded zero, 0x01 and 0xff bytes, so the byte-for-byte check
    // also covers non-text data.
    const QByteArray first("first picture bytes\0\x01\xff", 23);
    TEqiImage a;
    a.EqiId = 7;
    a.Ext = u"JPG"_s;
    a.Subject = u"正面"_s;
    a.Stream = first;
    ASSERT_TRUE(TEqiImageSet::AddPhoto(a));
    TEqiImage b { 0, 7, u".png"_s, u"铭牌"_s, QByteArray("second") };
    ASSERT_TRUE(TEqiImageSet::AddPhoto(b));
    TEqiImage other { 0, 8, u".bmp"_s, u"别的设备"_s, QByteArray("third") };
    ASSERT_TRUE(TEqiImageSet::AddPhoto(other));
    EXPECT_EQ(a.Id, 1);
    // Keys follow the largest stored key, so the second photo of item 7 gets 2. Item 8's photo
    // then gets 3.
    EXPECT_EQ(b.Id, 2) << "the largest key plus one";

    TEqiImageSet set;
    ASSERT_EQ(set.Open(7), 2) << "only the photos of that equipment";
    EXPECT_EQ(set.IdFld->AsInteger(), a.Id);
    EXPECT_EQ(set.ExtFld->AsString(), u".jpg"_s) << "lower case with the dot";
    EXPECT_EQ(set.SubjectFld->AsString(), u"正面"_s);
    EXPECT_EQ(set.Photo(), first) << "stored byte for byte";

    // Each call takes the version the caller holds and returns the new one. That value has to be
    // fed into the next change; after a rename and a replace it is 2.
    a.RowVer = TEqiImageSet::RenamePhoto(a.Id, a.RowVer, u"侧面"_s);
    a.RowVer = TEqiImageSet::ReplacePhoto(a.Id, a.RowVer, u".gif"_s, QByteArray("new bytes"));
    EXPECT_EQ(a.RowVer, 2) << "every change moves the version";
    set.Open(7);
    EXPECT_EQ(set.SubjectFld->AsString(), u"侧面"_s);
    EXPECT_EQ(set.ExtFld->AsString(), u".gif"_s);
    EXPECT_EQ(set.Photo(), QByteArray("new bytes"));

    // without a picture the photo is cleared; the row and its name stay
    a.RowVer = TEqiImageSet::ReplacePhoto(a.Id, a.RowVer, u".gif"_s, QByteArray());
    set.Open(7);
    EXPECT_TRUE(set.PhotoFld->IsNull());
    EXPECT_TRUE(set.Photo().isEmpty());
    EXPECT_EQ(set.SubjectFld->AsString(), u"侧面"_s);

    EXPECT_TRUE(TEqiImageSet::DeletePhoto(b.Id, b.RowVer));
    // A delete of a row that no longer exists returns false instead of throwing.
    EXPECT_FALSE(TEqiImageSet::DeletePhoto(b.Id, b.RowVer)) << "no row any more";
    EXPECT_EQ(set.Open(7), 1);
    EXPECT_EQ(set.Open(8), 1);
}

TEST_P(AttachmentsTest, APhotoNameLongerThanTheTableHoldsIsRefusedBeforeAnythingIsWritten)
{
    TEqiImage a { 0, 7, u".png"_s, QString(TEqiImageSet::SubjectSize + 1, u'图'), QByteArray("x") };
    // The length check happens before any write, so the failed add leaves the table empty.
    EXPECT_THROW(TEqiImageSet::AddPhoto(a), EZqError);
    EXPECT_EQ(Count(u"eqimages"_s), 0);
    a.Subject = QString(TEqiImageSet::SubjectSize, u'图');
    ASSERT_TRUE(TEqiImageSet::AddPhoto(a)) << "exactly as long as the column is fine on both engines";
    // A rename past the column size throws, and the stored subject stays the one from the add.
    EXPECT_THROW(TEqiImageSet::RenamePhoto(a.Id, a.RowVer, a.Subject + u"x"_s), EZqError);
    EXPECT_EQ(Scalar(u"select Subject from eqimages"_s).toString(), a.Subject);
}

TEST_P(AttachmentsTest, ADocumentIsStoredAndLoadedByteForByteAndTheListNeverReadsTheBytes)
{
    const QByteArray bytes = AllBytes();
    const QString path = WriteFile(u"说明书.pdf"_s, bytes);
    TAssetDocList list;
    list.Open(7);
    TDocumentData d = Document(path);
    ASSERT_TRUE(list.Save(d));
    EXPECT_EQ(d.Id, 1);
    // A successful save shows no message at all.
    EXPECT_TRUE(prompter->Entries().isEmpty());

    // the cached row without a re-query, and no bytes in the list
    ASSERT_EQ(list.DataSet()->RecordCount(), 1);
    EXPECT_EQ(list.Set()->AsData().Subject, u"说明书.pdf"_s);
    EXPECT_EQ(list.Set()->AsData().Id, d.Id);
    EXPECT_EQ(list.DataSet()->FindField(u"FileData"_s), nullptr);

    TDocumentSet set;
    ASSERT_EQ(set.Open(7), 1);
    const TDocumentData stored = set.AsData();
    EXPECT_EQ(stored.GetDate, d.GetDate);
    EXPECT_EQ(stored.Subject, u"说明书.pdf"_s);
    EXPECT_EQ(stored.FileName, path);
    EXPECT_EQ(stored.Handman, u"clerk"_s);
    // Remarks is never filled in from TDocumentData here and reads back empty.
    EXPECT_EQ(Scalar(u"select Remarks from eqifile"_s).toString(), QString());
    EXPECT_EQ(set.Open(8), 0);

    const std::optional<QByteArray> loaded = TDocumentSet::LoadDocument(d.Id);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->size(), bytes.size());
    EXPECT_TRUE(*loaded == bytes) << "the stored file differs from the original";
    // An unknown key gives an empty optional, not an exception.
    EXPECT_FALSE(TDocumentSet::LoadDocument(d.Id + 1).has_value());

    // deleting asks first
    prompter->QueueOk(false);
    // With the question declined, Delete returns false and the row stays in both the table and the
    // list.
    EXPECT_FALSE(list.Delete());
    EXPECT_EQ(Count(u"eqifile"_s), 1);
    EXPECT_EQ(prompter->LastText(), u"\r\n确定要删除记录吗?\t"_s);
    prompter->QueueOk(true);
    EXPECT_TRUE(list.Delete());
    EXPECT_EQ(Count(u"eqifile"_s), 0);
    EXPECT_EQ(list.DataSet()->RecordCount(), 0);
}

TEST_P(AttachmentsTest, ADocumentLargerThanTheLimitIsRefusedWithAMessageBeforeAnythingIsStored)
{
    // The default is 100 MB, 104857600 bytes, when nothing is stored in the key-value slots.
    EXPECT_EQ(TDocumentSet::SizeLimit(), qint64(100) * 1024 * 1024) << "the default";
    keyValue->SetDocumentLimitMB(1);
    const qint64 limit = 1024 * 1024;
    ASSERT_EQ(TDocumentSet::SizeLimit(), limit);

    const QString big = WriteFile(u"big.bin"_s, QByteArray(limit + 1, 'x'));
    TAssetDocList list;
    list.Open(7);
    TDocumentData d = Document(big);
    EXPECT_FALSE(list.Save(d));
    EXPECT_EQ(Count(u"eqifile"_s), 0);
    EXPECT_EQ(list.DataSet()->RecordCount(), 0);
    ASSERT_EQ(prompter->Texts().size(), 1);
    // The one message shown is TooLargeText wrapped like every prompter text. With 1048577 bytes
    // against a 1048576 limit, it shows the limit as "1.0 MB".
    EXPECT_EQ(prompter->LastText(), u"\r\n"_s + TDocumentSet::TooLargeText(big, limit + 1, limit) + u"\t"_s);
    EXPECT_TRUE(prompter->LastText().contains(u"1.0 MB"_s));

    // the class operation refuses it too, whatever the window checked
    EXPECT_THROW(TDocumentSet::AddDocument(d), EZqError);
    EXPECT_EQ(Count(u"eqifile"_s), 0);

    // 1048576 bytes equals the limit, so the bound is inclusive.
    TDocumentData exact = Document(WriteFile(u"exact.bin"_s, QByteArray(limit, 'y')));
    EXPECT_TRUE(list.Save(exact)) << "a file of exactly the limit is taken";
    EXPECT_EQ(Count(u"eqifile"_s), 1);
}

TEST_P(AttachmentsTest, AFileThatCannotBeReadStoresNothing)
{
    TAssetDocList list;
    list.Open(7);
    TDocumentData d = Document(dir.filePath(u"gone.doc"_s));
    // A missing file throws rather than returning false, and neither the table nor the cached list
    // gets a row.
    EXPECT_THROW(list.Save(d), EZqError);
    EXPECT_EQ(Count(u"eqifile"_s), 0);
    EXPECT_EQ(list.DataSet()->RecordCount(), 0);
}

TEST_P(AttachmentsTest, LongNamesAreFittedToTheirColumns)
{
    // 60 characters plus ".docx" makes 65. Fitted to the subject size, 45 characters are kept
    // before the extension, giving 50. The "no extension" case cuts 60 to 50 the same way.
    const QString longName = QString(60, u'文') + u".docx"_s;
    const QString longPath = u"/"_s + QString(300, u'd') + u"/报告.docx"_s;
    const struct
    {
        const char *what;
        QString name, expected;
    } names[] = {
        { "short", u"a.pdf"_s, u"a.pdf"_s },
        { "keeps its extension", longName, QString(45, u'文') + u".docx"_s },
        { "no extension", QString(60, u'x'), QString(50, u'x') },
    };
    for (const auto &c : names) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TDocumentSet::FitFileName(c.name, TDocumentSet::SubjectSize), c.expected);
    }
    // FitPath shortens from the front, keeping the file name at the end, so a 300-character
    // directory part still ends in "/报告.docx" at 250 characters.
    EXPECT_EQ(TDocumentSet::FitPath(longPath, 250).size(), 250);
    EXPECT_TRUE(TDocumentSet::FitPath(longPath, 250).endsWith(u"/报告.docx"_s));

    // stored on both engines (the server refuses texts longer than a column)
    const QString path = WriteFile(longName.left(40) + u".docx"_s, QByteArray("doc"));
    TDocumentData d = Document(path);
    // The subject is set to the full 65-character name, so the save itself has to fit it before
    // writing.
    d.Subject = longName;
    d.FileName = path;
    TAssetDocList list;
    list.Open(7);
    ASSERT_TRUE(list.Save(d));
    EXPECT_EQ(Scalar(u"select Subject from eqifile"_s).toString(), QString(45, u'文') + u".docx"_s);
}

TEST_P(AttachmentsTest, AddingAndDeletingDocumentsNeedTheirRights)
{
    const QString path = WriteFile(u"a.txt"_s, QByteArray("a"));
    TAssetDocList list;
    list.Open(7);
    LogIn({ Rights::AssetEdit, Rights::AssetDelete });
    TDocumentData d = Document(path);
    // Without AssetAdd the save aborts after exactly one refusal naming that right, and nothing is
    // stored.
    EXPECT_THROW(list.Save(d), EAbort);
    EXPECT_EQ(prompter->Texts(), QStringList { RefusalText(Rights::AssetAdd) });
    EXPECT_EQ(Count(u"eqifile"_s), 0);

    LogIn({ Rights::AssetAdd });
    ASSERT_TRUE(list.Save(d));
    // Earlier entries are cleared so the next check sees only what Delete shows.
    prompter->ClearEntries();
    // The refusal comes before the delete question, so no confirmation needs to be queued.
    EXPECT_THROW(list.Delete(), EAbort);
    EXPECT_EQ(prompter->Texts(), QStringList { RefusalText(Rights::AssetDelete) }) << "refused before it asks";
    EXPECT_EQ(Count(u"eqifile"_s), 1);
}

ZQ_INSTANTIATE_ENGINES(AttachmentsTest);

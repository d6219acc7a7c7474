/*
 * Drives the report windows through TProjRep against an emptied report table and a small equipment
 * list: the print dialog TReporterFrm, the designer TReportDesignerFrm and the preview. From
 * ShellTest it uses modal, whose handler is given each dialog run modally and supplies its result.
 * It also uses prompter, which answers questions from queued replies in order and records every
 * question asked. Errors sent to the exception handler are collected in errors, and the global
 * company is swapped for a local one and restored in TearDown.
 */
#include "ShellTestSupport.h"
#include "data/DataSet.h"
#include "forms/Command.h"
#include "proj/ReportStore.h"
#include "proj/ui/ProjRep.h"
#include "proj/ui/ReportDesignerFrm.h"
#include "proj/ui/ReporterFrm.h"

#include <QAction>
#include <QLabel>
#include <QTextBlock>
#include <QTextLayout>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// The print dialog, the designer and the preview on a report table of their
// own and a small equipment list as the job's data.
class ReportWindows : public ShellTest
{
protected:
    // Deleting every report row makes Ids predictable: tests below expect a new row to take the Id
    // after the highest. Id is added as not shown and PartNo is concealed; the designer must offer
    // neither, and PartNo must print empty. criteria holds one department row and is the second
    // dataset, d1, where tests register both.
    void SetUp() override
    {
        ShellTest::SetUp();
        SetExceptionHandler([this](const QString &message, const QString &) { errors << message; });
        CurrentOperator->LoginId = u"sa"_s;
        CurrentOperator->Name = u"张三"_s;
        savedCompany = GCompany;
        company.CompanyName = u"澄衡重工"_s;
        GCompany = &company;
        db->ExecSql(u"delete from report"_s);

        list.AddField(TFieldType::Integer, u"Id"_s, 0, false);
        code = list.AddField(TFieldType::WideString, u"Code"_s, 30, true, u"设备编号"_s);
        value = list.AddField(TFieldType::Float, u"Value"_s, 0, true, u"原值"_s);
        partNo = list.AddField(TFieldType::WideString, u"PartNo"_s, 30, true, u"型号规格"_s);
        partNo->SetConcealed(true);
        list.CreateDataSet();
        criteria.AddField(TFieldType::WideString, u"DeptName"_s, 30, true, u"部门"_s);
        criteria.CreateDataSet();
        criteria.Append();
        criteria.FieldByName(u"DeptName"_s)->SetAsString(u"机修车间"_s);
        criteria.Post();
    }
    // GCompany must point back to the saved company, since the local one is destroyed with the
    // fixture.
    void TearDown() override
    {
        GCompany = savedCompany;
        SetExceptionHandler({});
        ShellTest::TearDown();
    }

    // Codes are zero-padded to three digits (7 gives EQ-007). PartNo gets a marker that must never
    // appear, since the field is concealed.
    void Fill(int rows)
    {
        for (int i = 1; i <= rows; ++i) {
            list.Append();
            code->SetAsString(u"EQ-%1"_s.arg(i, 3, 10, QChar(u'0')));
            value->SetAsFloat(i);
            partNo->SetAsString(u"secret"_s);
            list.Post();
        }
    }

    // The text is stored as UTF-8 bytes; AddStoredRow takes raw bytes for rows that are not UTF-8.
    void AddRow(int id, int group, const QString &title, const QString &text = QString())
    {
        AddStoredRow(id, group, title, text.toUtf8());
    }
    void AddStoredRow(int id, int group, const QString &title, const QByteArray &stored)
    {
        db->ExecCommand(u"insert into report(Id,GrpId,Title,Fr3File)values(:Id,:GroupId,:Title,:Fr3File)"_s,
                        { Param(u"Id"_s, id), Param(u"GroupId"_s, group), Param(u"Title"_s, title) },
                        { BlobParam(u"Fr3File"_s, stored) });
    }
    // (none) tells a missing row apart from a row whose template is empty, which loads as an empty
    // string.
    QString Stored(int id)
    {
        TReportRow row;
        return TReportStore::Load(id, row) ? row.Text : u"(none)"_s;
    }
    int Reports() { return Scalar(u"select count(*) from report"_s).toInt(); }

    // Titles in the order the list box shows them, which the tests expect sorted by title.
    static QStringList Titles(const TReporterFrm &f)
    {
        QStringList titles;
        for (int i = 0; i < f.ListBox1->count(); ++i)
            titles << f.ListBox1->item(i)->text();
        return titles;
    }

    // Throwing on a failed or short write stops the test instead of letting it read a half-written
    // file.
    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = home.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            throw std::logic_error("cannot write " + path.toStdString());
        return path;
    }

    // Runs the designer of a row on the job; the script drives it. The
    // windows it opens in turn are noted by name and title in previews.
    bool Design(TProjRep &rep, int id, std::function<void(TReportDesignerFrm *)> script)
    {
        // Every dialog is rejected after it runs. The designer is rejected after its script; any
        // other dialog, such as a preview, after its object name and title are noted. The tests
        // read the return value of Design as whether the template was saved.
        modal.On([this, script](QDialog *d, int) -> int {
            if (auto *designer = qobject_cast<TReportDesignerFrm *>(d))
                script(designer);
            else
                previews << d->objectName() + u" "_s + d->windowTitle();
            return QDialog::Rejected;
        });
        return rep.Design(id);
    }

    // Replaces the editor's text as typing does (setPlainText would start
    // the document afresh, unmodified).
    static void Write(TReportDesignerFrm *d, const QString &text)
    {
        QTextCursor cursor(d->Editor1->document());
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
    }

    TCompany company;
    TCompany *savedCompany = nullptr;
    TDataSet list;
    TDataSet criteria;
    TField *code = nullptr;
    TField *value = nullptr;
    TField *partNo = nullptr;
    // Messages sent to the exception handler; most tests end by expecting none.
    QStringList errors;
    // Object name and title of each dialog other than the designer opened during Design.
    QStringList previews;
};

// The info prompt every list command gives when no template is selected.
const QString ChooseFirst = u"请先从左框列表中选中您要操作的项目."_s;

// ---------------------------------------------------------------------------
// The print dialog

TEST_P(ReportWindows, TheListHoldsTheGroupByTitleWithTheFirstSelected)
{
    // Rows of group 100 are listed by title, so A 调拨汇总 (Id 2) comes before B 调拨单 (Id 1) and is the
    // one selected. Group 101's row stays out until SetGroupId(101).
    AddRow(1, 100, u"B 调拨单"_s, u"<p>b</p>"_s);
    AddRow(2, 100, u"A 调拨汇总"_s, u"<p>a</p>"_s);
    AddRow(3, 101, u"A 维修单"_s, u"<p>c</p>"_s);
    TProjRep rep;
    TReporterFrm f;
    f.SetReper(&rep);
    f.SetGroupId(100);
    EXPECT_EQ(f.windowTitle(), u"打印"_s);
    EXPECT_EQ(f.Label1->text(), u"请选择一种打印样式"_s);
    EXPECT_EQ(Titles(f), (QStringList { u"A 调拨汇总"_s, u"B 调拨单"_s }));
    EXPECT_EQ(f.SelectedId(), 2);
    f.SetGroupId(101);
    EXPECT_EQ(Titles(f), QStringList { u"A 维修单"_s });
    EXPECT_EQ(f.SelectedId(), 3);
}

TEST_P(ReportWindows, AnEmptyGroupAsksToChooseFirstForEveryCommand)
{
    TProjRep rep;
    TReporterFrm f;
    f.SetReper(&rep);
    f.SetCanDesign(true);
    f.SetGroupId(100);
    EXPECT_EQ(f.ListBox1->count(), 0);
    // Each command on the empty list must give only the choose-first prompt: no dialog, no new
    // row, no error.
    const std::vector<std::pair<const char *, std::function<void()>>> commands {
        { "预览", [&] { f.Button4->click(); } },
        { "删除", [&] { f.DeleteAction1->trigger(); } },
        { "重命名", [&] { f.RenameAction1->trigger(); } },
        { "设计", [&] { f.DesignAction1->trigger(); } },
    };
    for (const auto &[name, command] : commands) {
        SCOPED_TRACE(name);
        // Entries are cleared each time so every command is checked against exactly one prompt.
        prompter->ClearEntries();
        command();
        EXPECT_EQ(prompter->Texts(), QStringList { Info(ChooseFirst) });
    }
    EXPECT_EQ(modal.calls, 0);
    EXPECT_EQ(Reports(), 0);
    EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
}

TEST_P(ReportWindows, NewRenameAndDeleteFollowTheAnswers)
{
    AddRow(4, 100, u"B 调拨单"_s, u"<p>b</p>"_s);
    TProjRep rep;
    TReporterFrm f;
    f.SetReper(&rep);
    f.SetCanDesign(true);
    f.SetGroupId(100);

    // cancelled: nothing changes
    prompter->QueueInput(std::nullopt);
    // A null input answers the name prompts as cancelled, and QueueOk(false) refuses the delete
    // confirmation. The three questions are still recorded with their captions and texts.
    f.NewAction1->trigger();
    prompter->QueueInput(std::nullopt);
    f.RenameAction1->trigger();
    prompter->QueueOk(false);
    f.DeleteAction1->trigger();
    EXPECT_EQ(Titles(f), QStringList { u"B 调拨单"_s });
    const QList<ScriptedPrompter::Entry> asked = prompter->Entries();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].caption, u"添加报表"_s);
    EXPECT_EQ(asked[0].text, u"请输入报表名称:\t\t"_s);
    EXPECT_EQ(asked[1].caption, u"修改报表标题"_s);
    EXPECT_EQ(asked[1].text, u"请输入新的报表名称:\t\t"_s);
    EXPECT_EQ(asked[2].kind, ScriptedPrompter::Kind::OkCancel);
    EXPECT_EQ(asked[2].icon, Prompter::Icon::Warning);
    EXPECT_EQ(asked[2].text, u"确定要删除B 调拨单吗?"_s);

    // a new template of the group, selected; then renamed and deleted
    prompter->QueueInput(u"A 调拨清单"_s);
    // The new row takes Id 5, one past the highest (4), in the dialog's group 100. It has an empty
    // template and is selected.
    f.NewAction1->trigger();
    EXPECT_EQ(Titles(f), (QStringList { u"A 调拨清单"_s, u"B 调拨单"_s }));
    EXPECT_EQ(f.SelectedId(), 5);
    EXPECT_EQ(Scalar(u"select GrpId from report where Id=5"_s).toInt(), 100);
    EXPECT_EQ(Stored(5), QString());

    prompter->QueueInput(u"C 调拨清单"_s);
    // Renaming to C moves the row after B in the list and keeps it selected.
    f.RenameAction1->trigger();
    EXPECT_EQ(Titles(f), (QStringList { u"B 调拨单"_s, u"C 调拨清单"_s }));
    EXPECT_EQ(f.SelectedId(), 5);

    prompter->QueueOk(true);
    // After the selected row is deleted, the remaining one, Id 4, is selected.
    f.DeleteAction1->trigger();
    EXPECT_EQ(Titles(f), QStringList { u"B 调拨单"_s });
    EXPECT_EQ(f.SelectedId(), 4);
    EXPECT_EQ(Reports(), 1);
    EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
}

TEST_P(ReportWindows, TheDesignRightsEnableTheFourCommandsAndPrintingNeedsItsRight)
{
    AddRow(1, 100, u"调拨单"_s, u"<p>{{u_Company}}</p>"_s);
    // The four commands that need the design right.
    const auto designCommands = [](const TReporterFrm *f) {
        return QList<QAction *> { f->NewAction1, f->DeleteAction1, f->RenameAction1, f->DesignAction1 };
    };
    const struct
    {
        QString rights;
        bool canDesign;
    } cases[] = { { u",10002,"_s, false }, { u",10002,,10003,"_s, true } };
    // Right 10002 alone allows printing only; with 10003 added, the four design commands are
    // enabled too. PrintDialog returns false when the dialog is rejected. modal.calls is 1 in each
    // pass, so each modal.On starts the count again.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rights.toStdString());
        CurrentOperator->LoginId = u"clerk"_s;
        CurrentOperator->Rights = c.rights;
        modal.On([&](QDialog *d, int) -> int {
            auto *f = As<TReporterFrm>(d);
            EXPECT_EQ(f->CanDesign(), c.canDesign);
            for (const QAction *a : designCommands(f))
                EXPECT_EQ(a->isEnabled(), c.canDesign) << a->text().toStdString();
            EXPECT_TRUE(f->Button4->isEnabled());
            EXPECT_EQ(f->SelectedId(), 1);
            return QDialog::Rejected;
        });
        EXPECT_FALSE(TProjRep::PrintDialog(nullptr, { &list }, 100));
        EXPECT_EQ(modal.calls, 1);
    }
    // ExpectRightRefused checks both the dialog and direct printing of Id 1 against right 10002.
    ExpectRightRefused([&] { TProjRep::PrintDialog(nullptr, { &list }, 100); }, 10002);
    ExpectRightRefused([&] { TProjRep::PrintDirect(nullptr, { &list }, 1); }, 10002);
}

TEST_P(ReportWindows, PreviewShowsTheChosenTemplateAndClosesTheDialog)
{
    AddRow(1, 100, u"调拨单"_s, u"<p>{{u_Company}}</p>"_s);
    AddRow(2, 100, u"空白样式"_s);
    QStringList shown;
    // Inside the dialog, previewing the empty template 2 must leave the dialog open with its
    // message. A double click on template 1 then closes it, and that result is returned. The
    // preview it leads to is the second modal dialog, noted in shown.
    modal.On([&](QDialog *d, int) -> int {
        if (auto *f = qobject_cast<TReporterFrm *>(d)) {
            // the empty template gives its message and keeps the dialog open
            f->SelectId(2);
            f->Button4->click();
            EXPECT_FALSE(f->result() == QDialog::Accepted);
            f->SelectId(1);
            emit f->ListBox1->itemDoubleClicked(f->ListBox1->currentItem());
            return f->result();
        }
        shown << d->objectName() + u" "_s + d->windowTitle();
        return QDialog::Rejected;
    });
    TProjRep::PrintDialog(nullptr, { &list }, 100);
    EXPECT_EQ(modal.calls, 2);
    EXPECT_EQ(shown, QStringList { u"ReportPreviewFrm 打印预览 - 调拨单"_s });
    // The empty template's message arrives through the exception handler, not the prompter.
    EXPECT_EQ(errors, QStringList { u"报表样式\"空白样式\"还没有设计内容,请先在\"打印\"窗口中选中它并点\"设计\"。"_s });
}

TEST_P(ReportWindows, ALargeJobOffersAPdfInsteadOfThePreview)
{
    // One row over TRep::LargePreviewRows makes previewing ask Yes/No/Cancel, with the row count
    // in the text. Cancel does nothing and No opens the preview anyway. Yes asks for a file and
    // writes a PDF there, with .pdf added to the chosen name.
    Fill(TRep::LargePreviewRows + 1);
    TProjRep rep;
    rep.AddDataSets({ &list });
    const QString text = u"<table>{{#d0.rows}}<tr><td>{{Code}}</td></tr>{{/d0.rows}}</table>"_s;
    const QString pdf = home.filePath(u"清单"_s);
    const struct
    {
        Prompter::Answer answer;
        int previews;
        bool written;
    } cases[] = {
        { Prompter::Answer::Cancel, 0, false },
        { Prompter::Answer::No, 1, false },
        { Prompter::Answer::Yes, 0, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        prompter->ClearEntries();
        prompter->QueueAnswer(c.answer);
        if (c.written)
            prompter->QueueFile(pdf);
        modal.On([](QDialog *d, int) -> int {
            EXPECT_EQ(d->objectName(), u"ReportPreviewFrm"_s);
            return QDialog::Rejected;
        });
        rep.PreviewText(text, u"清单"_s);
        EXPECT_EQ(modal.calls, c.previews);
        ASSERT_FALSE(prompter->Entries().isEmpty());
        EXPECT_EQ(prompter->Entries().front().kind, ScriptedPrompter::Kind::YesNoCancel);
        EXPECT_TRUE(prompter->Entries().front().text.contains(QString::number(TRep::LargePreviewRows + 1)));
        EXPECT_EQ(QFile::exists(pdf + u".pdf"_s), c.written);
    }
    EXPECT_TRUE(FileBytes(pdf + u".pdf"_s).startsWith("%PDF"));

    // at the limit the preview opens at once
    list.Last();
    // Deleting the last row leaves exactly LargePreviewRows rows, where no question is asked.
    list.Delete();
    prompter->ClearEntries();
    modal.On([](QDialog *, int) -> int { return QDialog::Rejected; });
    rep.PreviewText(text, u"清单"_s);
    EXPECT_EQ(modal.calls, 1);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST(ReportDialogPlacement, NearThePointerMovedFullyOntoTheScreen)
{
    // The cases fit this rule. If a rectangle of the dialog's size placed at the pointer fits on
    // the screen, the dialog goes half its width (210) left and 80 up from the pointer, pulled in
    // to 10 from a top or left edge; otherwise it is centred. At 860, 860 + 420 = 1280 reaches the
    // right edge exactly, so 861 no longer fits.
    const QRect screen(0, 0, 1280, 800);
    const QSize size(420, 320);
    const struct
    {
        QPoint cursor;
        QPoint expected;
    } cases[] = {
        { { 400, 300 }, { 400 - 210, 300 - 80 } }, // fits at the pointer: near it
        { { 1270, 790 }, { (1280 - 420) / 2, (800 - 320) / 2 } }, // lower right corner: centred
        { { 860, 480 }, { 860 - 210, 480 - 80 } }, // just fits
        { { 861, 480 }, { (1280 - 420) / 2, (800 - 320) / 2 } }, // a pixel too far right
        { { 400, 40 }, { 400 - 210, 10 } }, // the top would be above the screen
        { { 100, 300 }, { 10, 300 - 80 } }, // the left would be off the screen
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cursor.x() << "," << c.cursor.y());
        const QPoint p = TReporterFrm::PlaceNear(screen, size, c.cursor);
        EXPECT_EQ(p, c.expected);
        // Every placement must lie wholly on the screen.
        EXPECT_TRUE(screen.contains(QRect(p, size)));
    }
    // a screen that does not start at the origin
    EXPECT_EQ(TReporterFrm::PlaceNear(QRect(1280, 0, 1024, 768), size, QPoint(2300, 760)),
              QPoint(1280 + (1024 - 420) / 2, (768 - 320) / 2));
}

// ---------------------------------------------------------------------------
// The designer

TEST_P(ReportWindows, ATemplateOpenedFromAFileIsSavedToTheOpenedRow)
{
    // Rows 5 and 6 are in the same group, and only the opened row 5 may change. A file that is not
    // UTF-8 and /dev/zero, which is too large, are refused with a warning and leave the editor
    // text and modified flag untouched. Opening a good file marks the text modified but stores
    // nothing until Save.
    AddRow(5, 141, u"设备卡片"_s, u"<p>旧</p>"_s);
    AddRow(6, 141, u"设备标签"_s, u"<p>标签</p>"_s);
    const QString text = u"<h1>{{u_Company}}</h1>\n<p>{{d0.Code}}</p>\n"_s;
    const QString good = WriteFile(u"卡片.html"_s, "\xef\xbb\xbf" + text.toUtf8());
    const QString gbk = WriteFile(u"旧卡片.html"_s, "<p>\xc9\xe8\xb1\xb8</p>");
    Fill(2);
    TProjRep rep;
    rep.AddDataSets({ &list });
    const bool saved = Design(rep, 5, [&](TReportDesignerFrm *d) {
        EXPECT_EQ(d->windowTitle(), u"报表设计 - 设备卡片[*]"_s);
        EXPECT_EQ(d->Editor1->toPlainText(), u"<p>旧</p>"_s);
        // files that are no template are refused and leave the text as it was
        const std::pair<QString, QString> refused[] = {
            { gbk, u"文件\"%1\"不是 UTF-8 文本,不能作为报表模板打开。"_s.arg(gbk) },
            { u"/dev/zero"_s, u"文件\"/dev/zero\"太大,不是报表模板。"_s },
        };
        for (const auto &[file, message] : refused) {
            prompter->QueueFile(file);
            d->OpenAction1->trigger();
            EXPECT_EQ(prompter->Entries().back().icon, Prompter::Icon::Warning);
            EXPECT_EQ(prompter->LastText(), message);
            EXPECT_EQ(d->Editor1->toPlainText(), u"<p>旧</p>"_s);
            EXPECT_FALSE(d->Modified());
        }
        prompter->ClearEntries();

        prompter->QueueFile(good);
        d->OpenAction1->trigger();
        EXPECT_EQ(d->Editor1->toPlainText(), text);
        EXPECT_TRUE(d->Modified());
        EXPECT_EQ(Stored(5), u"<p>旧</p>"_s);
        d->SaveAction1->trigger();
        EXPECT_FALSE(d->Modified());
        d->CloseAction1->trigger();
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(Stored(5), text);
    EXPECT_EQ(Stored(6), u"<p>标签</p>"_s);
    EXPECT_EQ(Reports(), 2);
    // Tag is set to the Id of the designed row.
    EXPECT_EQ(rep.Tag(), 5);
    // Entries were cleared after the refusals, so the one left is the open-file question for the
    // good file: neither Save nor Close asked anything.
    ASSERT_EQ(prompter->Entries().size(), 1) << Shown(prompter->Texts());
    EXPECT_EQ(prompter->Entries().front().kind, ScriptedPrompter::Kind::OpenFile);
    EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
}

TEST_P(ReportWindows, SavingFillsTheNewTemplateAndClosingAsksForUnsavedChanges)
{
    const struct
    {
        Prompter::Answer answer;
        bool closed;
        bool saved;
    } cases[] = {
        { Prompter::Answer::Cancel, false, false },
        { Prompter::Answer::No, true, false },
        { Prompter::Answer::Yes, true, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        prompter->ClearEntries();
        // AddReport makes a row with an empty template, as Stored shows.
        const int id = TRep::AddReport(u"新样式"_s, 1);
        EXPECT_EQ(Stored(id), QString());
        TProjRep rep;
        const bool saved = Design(rep, id, [&](TReportDesignerFrm *d) {
            EXPECT_TRUE(d->Editor1->toPlainText().isEmpty());
            Write(d, u"<p>{{u_Operator}}</p>"_s);
            EXPECT_TRUE(d->isWindowModified());
            prompter->QueueAnswer(c.answer);
            // Setting the result to -1 first makes a Rejected result afterwards proof that the
            // close went through.
            d->setResult(-1);
            d->CloseAction1->trigger();
            EXPECT_EQ(d->result() == QDialog::Rejected, c.closed);
            EXPECT_EQ(prompter->Texts(), QStringList { u"\r\n模板已经修改,是否需要保存?\t"_s });
            // Cancel kept the designer open, so it is closed here by reject() answering No.
            if (!c.closed) {
                // Escape asks the same
                prompter->QueueAnswer(Prompter::Answer::No);
                d->reject();
                EXPECT_EQ(d->result(), QDialog::Rejected);
            }
        });
        // Design returns true only when the template was saved: Yes saves, No closes without
        // saving, and Cancel followed by No saves nothing.
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(Stored(id), c.saved ? u"<p>{{u_Operator}}</p>"_s : QString());
    }

    // saved without changes since: closing asks nothing
    const int id = TRep::AddReport(u"再一个"_s, 1);
    TProjRep rep;
    prompter->ClearEntries();
    EXPECT_TRUE(Design(rep, id, [&](TReportDesignerFrm *d) {
        Write(d, u"<p>x</p>"_s);
        EXPECT_TRUE(d->isWindowModified());
        d->SaveAction1->trigger();
        EXPECT_FALSE(d->isWindowModified());
        d->CloseAction1->trigger();
    }));
    EXPECT_EQ(Stored(id), u"<p>x</p>"_s);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
    EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
}

TEST_P(ReportWindows, ATemplateDeletedWhileDesignedIsSavedAsANewRowOfItsGroup)
{
    AddRow(3, 141, u"设备卡片"_s, u"<p>旧</p>"_s);
    AddRow(9, 100, u"调拨单"_s, u"<p>调拨</p>"_s);
    TProjRep rep;
    int savedTo = 0;
    EXPECT_TRUE(Design(rep, 3, [&](TReportDesignerFrm *d) {
        // Row 3 is deleted from outside while its designer is open.
        TRep::DeleteReport(3, 0);
        d->Editor1->setPlainText(u"<p>新</p>"_s);
        d->SaveAction1->trigger();
        // The save adds row 10, past the highest left (9), with the deleted row's group 141 and
        // title. One prompt is shown on that save, and the second save goes to row 10 without
        // asking.
        savedTo = d->Row().Id;
        EXPECT_EQ(prompter->Entries().size(), 1);
        // the designer goes on with the new row
        d->Editor1->setPlainText(u"<p>新二</p>"_s);
        d->SaveAction1->trigger();
        d->CloseAction1->trigger();
    }));
    EXPECT_EQ(savedTo, 10);
    EXPECT_EQ(rep.Tag(), 10);
    EXPECT_EQ(Reports(), 2);
    EXPECT_EQ(Scalar(u"select GrpId from report where Id=10"_s).toInt(), 141);
    EXPECT_EQ(Scalar(u"select Title from report where Id=10"_s).toString(), u"设备卡片"_s);
    EXPECT_EQ(Stored(10), u"<p>新二</p>"_s);
    EXPECT_EQ(Stored(9), u"<p>调拨</p>"_s);

    // a row that is gone cannot be opened
    EXPECT_THROW(rep.Design(3), EZqError);
}

// Another workstation saves the template while it is designed here: the
// designer's save is refused and, on request, the template is read again;
// what was typed here stays one 撤销 away.
TEST_P(ReportWindows, ADesignerSaveOverATemplateChangedElsewhereIsRefusedAndOffersToReadItAgain)
{
    AddRow(3, 141, u"设备卡片"_s, u"<p>旧</p>"_s);
    // A second connection plays the other workstation; its saves change the row under the open
    // designer.
    TDatabase other;
    ASSERT_TRUE(other.Connect(test->ConnectionString()));
    // The tail of the refusal message: the question whether to read the row again.
    const QString readAgain = u"\r\n\r\n是否重新读取该记录?"_s;
    TProjRep rep;
    EXPECT_TRUE(Design(rep, 3, [&](TReportDesignerFrm *d) {
        Write(d, u"<p>我的</p>"_s);
        TReportRow theirs;
        ASSERT_TRUE(TReportStore::Load(3, theirs, &other));
        TReportStore::SaveTemplate(theirs, u"<p>他的</p>"_s, &other);

        // No to reading again: the save fails, the row keeps their text and the editor keeps ours,
        // still modified.
        prompter->QueueYes(false);
        EXPECT_FALSE(d->SaveClick());
        EXPECT_EQ(prompter->Entries().back().kind, ScriptedPrompter::Kind::YesNo);
        EXPECT_TRUE(prompter->LastText().endsWith(readAgain)) << prompter->LastText().toStdString();
        EXPECT_EQ(Stored(3), u"<p>他的</p>"_s);
        EXPECT_TRUE(d->Modified());
        EXPECT_EQ(d->Editor1->toPlainText(), u"<p>我的</p>"_s);

        // Yes: the editor shows their text, unmodified, with ours one undo back. Saving after that
        // undo is then accepted, being based on the row as read again.
        prompter->QueueYes(true);
        EXPECT_FALSE(d->SaveClick());
        EXPECT_EQ(d->Editor1->toPlainText(), u"<p>他的</p>"_s) << "read again";
        EXPECT_FALSE(d->Modified());
        d->Editor1->undo();
        EXPECT_EQ(d->Editor1->toPlainText(), u"<p>我的</p>"_s);
        EXPECT_TRUE(d->SaveClick()) << "over the template as it was read again";
        d->CloseAction1->trigger();
    }));
    EXPECT_EQ(Stored(3), u"<p>我的</p>"_s);
    EXPECT_EQ(Reports(), 1);

    // closing with changes over a template changed meanwhile: the refused
    // save keeps the designer open
    EXPECT_FALSE(Design(rep, 3, [&](TReportDesignerFrm *d) {
        Write(d, u"<p>关闭前</p>"_s);
        // An update that leaves the text unchanged still counts as a change made elsewhere, and
        // the next save is refused.
        other.ExecSql(u"update report set Fr3File=Fr3File where Id=3"_s);
        // The first close answers Yes to saving and No to reading again, so the refused save keeps
        // the designer open and modified. The second close answers No to saving, so Design returns
        // false and the stored text stays ours.
        prompter->QueueAnswer(Prompter::Answer::Yes);
        prompter->QueueYes(false);
        d->CloseAction1->trigger();
        EXPECT_TRUE(d->Modified());
        EXPECT_EQ(prompter->Entries().back().kind, ScriptedPrompter::Kind::YesNo);
        prompter->QueueAnswer(Prompter::Answer::No);
        d->CloseAction1->trigger();
    }));
    EXPECT_EQ(Stored(3), u"<p>我的</p>"_s);
    EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
}

// The list's 重命名 and 删除 go only over templates as the list read them.
TEST_P(ReportWindows, RenameAndDeleteKeepATemplateChangedElsewhere)
{
    AddRow(4, 100, u"调拨单"_s, u"<p>b</p>"_s);
    TDatabase other;
    ASSERT_TRUE(other.Connect(test->ConnectionString()));
    TProjRep rep;
    TReporterFrm f;
    f.SetReper(&rep);
    f.SetCanDesign(true);
    f.SetGroupId(100);
    // The title changes elsewhere after the list was read.
    other.ExecSql(u"update report set Title='他的调拨单' where Id=4"_s);

    // Yes to reading again after the refused rename: the row keeps their title and the list shows
    // it.
    prompter->QueueInput(u"我的调拨单"_s);
    prompter->QueueYes(true);
    f.RenameAction1->trigger();
    EXPECT_EQ(Scalar(u"select Title from report where Id=4"_s).toString(), u"他的调拨单"_s);
    EXPECT_EQ(Titles(f), QStringList { u"他的调拨单"_s }) << "read again";

    // A no-change update makes the listed row stale again. The delete is confirmed and refused,
    // and No to reading again leaves the row and its selection.
    other.ExecSql(u"update report set Fr3File=Fr3File where Id=4"_s);
    prompter->QueueOk(true);
    prompter->QueueYes(false);
    f.DeleteAction1->trigger();
    EXPECT_EQ(Reports(), 1);
    EXPECT_EQ(f.SelectedId(), 4);

    // as the list reads it now: renamed, then deleted
    prompter->QueueInput(u"我的调拨单"_s);
    // SetGroupId reads the list again, so the rename and delete after it go through.
    f.SetGroupId(100);
    f.RenameAction1->trigger();
    EXPECT_EQ(Scalar(u"select Title from report where Id=4"_s).toString(), u"我的调拨单"_s);
    prompter->QueueOk(true);
    f.DeleteAction1->trigger();
    EXPECT_EQ(Reports(), 0);
    EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
}

TEST_P(ReportWindows, AStoredTemplateThatIsNotUtf8OpensEmptyWithItsMessageToBeWrittenAnew)
{
    // The stored bytes are not UTF-8. Opening shows a warning and an empty editor, and saving
    // writes the new text over the old bytes.
    AddStoredRow(1, 1, u"旧格式"_s, "<p>\xc9\xe8\xb1\xb8</p>");
    TProjRep rep;
    EXPECT_TRUE(Design(rep, 1, [&](TReportDesignerFrm *d) {
        EXPECT_EQ(
            prompter->Texts(),
            QStringList {
                u"这个报表样式不是本系统的模板(不是 UTF-8 文本),请在\"设计\"中重新编写或从文件打开一个模板。"_s });
        EXPECT_TRUE(d->Editor1->toPlainText().isEmpty());
        d->Editor1->setPlainText(u"<p>新</p>"_s);
        d->SaveAction1->trigger();
        d->CloseAction1->trigger();
    }));
    EXPECT_EQ(Stored(1), u"<p>新</p>"_s);
    EXPECT_EQ(prompter->Entries().front().icon, Prompter::Icon::Warning);
}

TEST_P(ReportWindows, ADoubleClickInsertsTheTagOfTheEntry)
{
    // Row 1 has an empty template, so closing without saving leaves it empty.
    AddRow(1, 1, u"台账"_s);
    Fill(3);
    TProjRep rep;
    rep.AddDataSets({ &list, &criteria });
    Design(rep, 1, [&](TReportDesignerFrm *d) {
        // the shown fields only, and totals of the numbers
        for (const QString &name : { u"rows"_s, u"Code"_s, u"Value"_s, u"count"_s, u"sum_Value"_s })
            EXPECT_NE(d->Entry(u"d0"_s, name), nullptr) << name.toStdString();
        // Id is not shown and PartNo is concealed, so neither appears. Sums are offered only for
        // the shown number field Value.
        for (const QString &name : { u"Id"_s, u"PartNo"_s, u"sum_Code"_s, u"sum_Id"_s })
            EXPECT_EQ(d->Entry(u"d0"_s, name), nullptr) << name.toStdString();
        // Column 1 shows the field's caption, and for a variable its label and current value.
        EXPECT_EQ(d->Entry(u"d0"_s, u"Code"_s)->text(1), u"设备编号"_s);
        EXPECT_NE(d->Entry(u"d1"_s, u"DeptName"_s), nullptr);
        for (const QString &name :
             { u"u_Company"_s, u"u_Tel"_s, u"u_Fax"_s, u"u_Address"_s, u"u_Zip"_s, u"u_Operator"_s, u"u_Login"_s,
               u"u_Date"_s, u"u_Time"_s, u"Show1"_s, u"money"_s, u"barcode"_s, u"qrcode"_s })
            EXPECT_NE(d->Entry(QString(), name), nullptr) << name.toStdString();
        EXPECT_EQ(d->Entry(QString(), u"u_Company"_s)->text(1), u"企业名称: 澄衡重工"_s);

        const struct
        {
            QString before; // the text before the cursor
            QString owner, name;
            QString inserted;
        } cases[] = {
            { u"<p>"_s, u"d0"_s, u"Code"_s, u"{{d0.Code}}"_s },
            { u"{{#d0.rows}}<td>"_s, u"d0"_s, u"Code"_s, u"{{Code}}"_s },
            { u"{{#d0.rows}}{{#qrcode}}"_s, u"d0"_s, u"Code"_s, u"{{Code}}"_s },
            { u"{{#d0.rows}}{{Code}}{{/d0.rows}}"_s, u"d0"_s, u"Code"_s, u"{{d0.Code}}"_s },
            { u"{{#d0.rows}}"_s, u"d1"_s, u"DeptName"_s, u"{{d1.DeptName}}"_s },
            { u"{{#d0.rows}}"_s, u"d0"_s, u"sum_Value"_s, u"{{d0.sum_Value}}"_s },
            { QString(), u"d0"_s, u"count"_s, u"{{d0.count}}"_s },
            { u"{{#d0.rows}}"_s, QString(), u"u_Company"_s, u"{{u_Company}}"_s },
            { u"<table>"_s, u"d0"_s, u"rows"_s, u"{{#d0.rows}}{{/d0.rows}}"_s },
            { QString(), QString(), u"qrcode"_s, u"{{#qrcode}}{{/qrcode}}"_s },
        };
        // The inserted tag depends on the cursor's place. Inside an open {{#d0.rows}} section a d0
        // field is written bare, as {{Code}}, also within a {{#qrcode}} inside it. After the
        // section is closed, and for another dataset, a count or a sum, the name is qualified with
        // its dataset. rows and qrcode insert an opening and closing pair.
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name.toStdString() + " after " + c.before.toStdString());
            // A closing </p> after the cursor checks that the tag goes exactly at the cursor, not
            // at the end of the text.
            d->Editor1->setPlainText(c.before + u"</p>"_s);
            QTextCursor cursor = d->Editor1->textCursor();
            cursor.setPosition(int(c.before.size()));
            d->Editor1->setTextCursor(cursor);
            QTreeWidgetItem *item = d->Entry(c.owner, c.name);
            ASSERT_NE(item, nullptr);
            emit d->FieldTree1->itemDoubleClicked(item, 0);
            EXPECT_EQ(d->Editor1->toPlainText(), c.before + c.inserted + u"</p>"_s);
        }
        // a section pair goes around the selection, the cursor inside it
        d->Editor1->setPlainText(u"<p>EQ-001</p>"_s);
        QTextCursor cursor = d->Editor1->textCursor();
        // Positions 3 to 9 select EQ-001. The pair wraps it, and the cursor ends at 3 + 12
        // ({{#barcode}}) + 6 = 21, just before {{/barcode}}.
        cursor.setPosition(3);
        cursor.setPosition(9, QTextCursor::KeepAnchor);
        d->Editor1->setTextCursor(cursor);
        emit d->FieldTree1->itemDoubleClicked(d->Entry(QString(), u"barcode"_s), 0);
        EXPECT_EQ(d->Editor1->toPlainText(), u"<p>{{#barcode}}EQ-001{{/barcode}}</p>"_s);
        EXPECT_EQ(d->Editor1->textCursor().position(), 21);
        // a heading inserts nothing
        emit d->FieldTree1->itemDoubleClicked(d->FieldTree1->topLevelItem(0), 0);
        EXPECT_EQ(d->Editor1->toPlainText(), u"<p>{{#barcode}}EQ-001{{/barcode}}</p>"_s);
        // No to saving, so row 1 keeps its empty template.
        prompter->QueueAnswer(Prompter::Answer::No);
        d->CloseAction1->trigger();
    });
    EXPECT_EQ(Stored(1), QString());
    EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
}

TEST_P(ReportWindows, VariablesAndDataSetsReachTheLivePreview)
{
    AddRow(1, 1, u"台账"_s, u"<p>{{u_Company}}</p>"_s);
    // Ten rows more than the preview uses: 60 rows against a preview of the first 50, as the
    // status line says.
    Fill(TReportDesignerFrm::PreviewRows + 10);
    TProjRep rep;
    rep.AddDataSets({ &list, &criteria });
    Design(rep, 1, [&](TReportDesignerFrm *d) {
        // The preview is filled on opening from the stored template.
        EXPECT_EQ(d->Preview1->toPlainText(), u"澄衡重工"_s);
        EXPECT_EQ(d->StatusLabel1->text(),
                  u"右边的预览只用了每个数据集的前 50 行(d0 共 60 行),合计也只算这些行;\"预览\"用全部数据。"_s);

        d->Editor1->setPlainText(u"<p>{{u_Company}}|{{u_Operator}}|{{d1.DeptName}}|{{d0.count}}|"
                                 u"{{#d0.rows}}{{Code}}[{{PartNo}}];{{/d0.rows}}</p>"_s);
        // the preview follows after a pause in typing
        EXPECT_EQ(d->Preview1->toPlainText(), u"澄衡重工"_s);
        // Waits up to 40 × 50 ms for the delayed preview to change.
        for (int i = 0; i < 40 && d->Preview1->toPlainText() == u"澄衡重工"_s; ++i)
            QTest::qWait(50);
        QString rows;
        for (int i = 1; i <= TReportDesignerFrm::PreviewRows; ++i)
            rows += u"EQ-%1[];"_s.arg(i, 3, 10, QChar(u'0'));
        // The preview counts 50, not 60, and the concealed PartNo prints empty between the
        // brackets.
        EXPECT_EQ(d->Preview1->toPlainText(), u"澄衡重工|张三|机修车间|50|"_s + rows);

        // a broken template shows in the status line, the last preview stays
        d->Editor1->setPlainText(u"{{#d0.rows}}<p>{{Code}}</p>"_s);
        // UpdatePreview runs at once instead of waiting. The unclosed section is reported in the
        // status line, not through the prompter.
        d->UpdatePreview();
        EXPECT_TRUE(d->StatusLabel1->text().startsWith(u"报表模板有误"_s)) << d->StatusLabel1->text().toStdString();
        EXPECT_EQ(d->Preview1->toPlainText(), u"澄衡重工|张三|机修车间|50|"_s + rows);
        EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());

        // 预览 shows the editor's text on the whole data
        d->Editor1->setPlainText(u"<p>{{d0.count}}</p>"_s);
        // 预览 opens a preview dialog titled with the row's title, noted in previews by the Design
        // handler. Expanding the same text over all rows gives 60.
        d->PreviewAction1->trigger();
        EXPECT_EQ(previews, QStringList { u"ReportPreviewFrm 打印预览 - 台账"_s });
        EXPECT_EQ(rep.Expand(d->Editor1->toPlainText()), u"<p>60</p>"_s);
        prompter->QueueAnswer(Prompter::Answer::No);
        d->CloseAction1->trigger();
    });
    EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
}

TEST_P(ReportWindows, SaveAsWritesAnHtmlFileAndTheHighlightTellsTheTagsApart)
{
    // The title contains a slash; the file name comes from the queued save answer, not from the
    // title.
    AddRow(1, 1, u"设备/台账"_s, u"<td class=\"n\">{{#d0.rows}}{{Code}}{{/d0.rows}}</td>"_s);
    TProjRep rep;
    const QString file = home.filePath(u"台账"_s);
    Design(rep, 1, [&](TReportDesignerFrm *d) {
        // Save As writes the editor text to the chosen name with .html added, and nothing under
        // the bare name.
        prompter->QueueFile(file);
        d->SaveAsAction1->trigger();
        EXPECT_EQ(prompter->Entries().back().kind, ScriptedPrompter::Kind::SaveFile);

        const QTextBlock block = d->Editor1->document()->firstBlock();
        // The highlighter's format at a position, or a default format where no range covers it, as
        // past the end of the text.
        auto formatAt = [&](int position) {
            for (const QTextLayout::FormatRange &r : block.layout()->formats()) {
                if (position >= r.start && position < r.start + r.length)
                    return r.format;
            }
            return QTextCharFormat();
        };
        const QString text = block.text();
        const QTextCharFormat tag = formatAt(1);
        const QTextCharFormat attribute = formatAt(int(text.indexOf(u"\"n\""_s)));
        const QTextCharFormat section = formatAt(int(text.indexOf(u"{{#"_s)) + 1);
        const QTextCharFormat closing = formatAt(int(text.indexOf(u"{{/"_s)) + 1);
        const QTextCharFormat value = formatAt(int(text.indexOf(u"{{Code"_s)) + 1);
        const QTextCharFormat plain = formatAt(int(text.size()) + 1);
        // Tags, attribute values, section tags and value tags must each differ in colour from the
        // others checked, and opening and closing section tags must share one.
        EXPECT_NE(tag.foreground(), plain.foreground());
        EXPECT_NE(attribute.foreground(), tag.foreground());
        EXPECT_NE(section.foreground(), value.foreground());
        EXPECT_NE(section.foreground(), tag.foreground());
        EXPECT_NE(value.foreground(), tag.foreground());
        EXPECT_EQ(closing.foreground(), section.foreground());
        d->CloseAction1->trigger();
    });
    EXPECT_EQ(FileBytes(file + u".html"_s), u"<td class=\"n\">{{#d0.rows}}{{Code}}{{/d0.rows}}</td>"_s.toUtf8());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
}

TEST_P(ReportWindows, StayOnTopWindowsGiveWayWhileTheDesignerIsOpen)
{
    AddRow(1, 1, u"台账"_s, u"<p>x</p>"_s);
    // A visible, moved window must lose the stay-on-top flag while the designer runs. Afterwards
    // it must have the flag again, with its place and visibility unchanged.
    TWinFrm *window = new TWinFrm;
    window->setObjectName(u"SomeListFrm"_s);
    window->show();
    window->move(123, 145);
    const QRect geometry = window->geometry();
    TProjRep rep;
    bool onTopMeanwhile = true;
    Design(rep, 1, [&](TReportDesignerFrm *d) {
        onTopMeanwhile = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(window->isVisible());
        d->CloseAction1->trigger();
    });
    EXPECT_FALSE(onTopMeanwhile);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), geometry);

    // also when the designer fails
    modal.On([](QDialog *, int) -> int { throw EZqError(u"失败"_s); });
    // The handler throws in place of the designer; the error reaches the caller, and the flag and
    // geometry are still restored.
    EXPECT_THROW(rep.Design(1), EZqError);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window->geometry(), geometry);
    delete window;
}

// Creates the parameterised instances of ReportWindows.
ZQ_INSTANTIATE_ENGINES(ReportWindows);

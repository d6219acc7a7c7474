/*
 * Provides a modal window for editing one report template: a list of insertable tags on the left,
 * the highlighted editor in the middle and a live HTML preview on the right. The preview uses its
 * own template, which holds the job's variables and at most PreviewRows rows of each data set, and
 * a single-shot timer that restarts on every edit refreshes it. Each list entry keeps its kind,
 * owner and name in item roles, and TagFor builds the inserted text from them; a field's tag
 * depends on whether the cursor is inside that set's rows section. Saving goes through
 * SaveOrReload with a copy of the row as read. Closing asks whether to save while the document is
 * modified.
 */
#include "ReportDesignerFrm.h"

#include "ProjRep.h"
#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/Prompter.h"
#include "data/SafeFiles.h"
#include "forms/Command.h"
#include "forms/ReportRenderer.h"
#include "forms/StaleSave.h"
#include "proj/ReportTemplate.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QSyntaxHighlighter>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString TemplateFilter = u"模板文件 (*.html);;所有文件 (*)"_s;

// What an entry of the list inserts.
enum class TEntryKind { Heading, Field, Count, Sum, Rows, Variable, Section };
// Item roles on list entries: the entry's kind, the data set it belongs to (empty for variables
// and sections) and the name used in the tag.
constexpr int KindRole = Qt::UserRole;
constexpr int OwnerRole = Qt::UserRole + 1;
constexpr int NameRole = Qt::UserRole + 2;

// Only these types count as numbers: they keep their type in the preview copy and get a sum entry
// in the list.
bool isNumeric(TFieldType t)
{
    return t == TFieldType::Integer || t == TFieldType::LargeInt || t == TFieldType::Float;
}

// The fields a template may show, as the template engine offers them.
bool shown(const TField *f)
{
    return f->Visible() && !f->Concealed() && f->DataType() != TFieldType::Blob;
}

// Gives a label for each standard variable. Any other name gives an empty string, and its entry
// then shows the value alone.
QString variableLabel(const QString &name)
{
    static const QHash<QString, QString> labels {
        { u"u_Company"_s, u"企业名称"_s }, { u"u_Tel"_s, u"联系电话"_s },  { u"u_Fax"_s, u"传真号码"_s },
        { u"u_Address"_s, u"地址"_s },     { u"u_Zip"_s, u"邮编"_s },      { u"u_Operator"_s, u"操作员"_s },
        { u"u_Login"_s, u"登录名"_s },     { u"u_Date"_s, u"打印日期"_s }, { u"u_Time"_s, u"打印时间"_s },
    };
    return labels.value(name);
}

// The first rows in view of a data set with the shown fields, their texts
// as the set shows them and numbers as numbers (for the totals), so the
// live preview stays quick on a whole ledger.
std::unique_ptr<TDataSet> firstRows(const TDataSet &source, int rows)
{
    // Non-numeric fields become wide strings filled with the source's display text, so the preview
    // shows what the set shows. Numeric fields keep their type and decimals so that sums still
    // work. fields pairs each source index with its copy.
    auto copy = std::make_unique<TDataSet>();
    std::vector<std::pair<int, TField *>> fields;
    for (int i = 0; i < source.FieldCount(); ++i) {
        const TField *f = source.Field(i);
        if (!shown(f))
            continue;
        const bool number = isNumeric(f->DataType());
        TField *c = copy->AddField(number ? f->DataType() : TFieldType::WideString, f->FieldName(), f->Size(), true,
                                   f->RawDisplayLabel());
        if (number)
            c->SetDecimals(f->Decimals());
        fields.emplace_back(i, c);
    }
    copy->CreateDataSet();
    // An inactive source gives a copy with the fields but no rows. Otherwise at most rows records
    // are copied: with rows 200 and a 50-record set, 50 are copied.
    const int count = source.Active() ? std::min(rows, source.RecordCount()) : 0;
    for (int r = 0; r < count; ++r) {
        // PhysicalRow maps the r-th row in view to its stored row, so the copy follows the order
        // the set currently shows.
        const qint64 row = source.PhysicalRow(r);
        copy->Append();
        for (const auto &[index, field] : fields) {
            if (isNumeric(field->DataType()))
                field->SetValue(source.RowValue(row, index));
            else
                field->SetAsString(source.RowText(row, index));
        }
        copy->Post();
    }
    return copy;
}

// Marks up the template: HTML tags and comments, mustache tags, and the
// opening and closing tags of mustache sections in a colour of their own.
class TTemplateHighlighter : public QSyntaxHighlighter
{
public:
    explicit TTemplateHighlighter(QTextDocument *document)
        : QSyntaxHighlighter(document)
    {
        m_tag.setForeground(QColor(0x1f, 0x4e, 0x9a));
        m_attribute.setForeground(QColor(0xa0, 0x52, 0x2d));
        m_comment.setForeground(QColor(0x80, 0x80, 0x80));
        m_comment.setFontItalic(true);
        m_value.setForeground(QColor(0x8b, 0x00, 0x8b));
        m_value.setFontWeight(QFont::Bold);
        m_section.setForeground(QColor(0x00, 0x7a, 0x33));
        m_section.setBackground(QColor(0xe6, 0xf4, 0xea));
        m_section.setFontWeight(QFont::Bold);
    }

protected:
    void highlightBlock(const QString &text) override
    {
        // Tags are formatted first, then the quoted values inside each tag, then comments and
        // mustache tags on top. A later setFormat wins, so a {{x}} inside an attribute value shows
        // as a mustache tag.
        static const QRegularExpression tag(u"</?[A-Za-z!][^<>]*>"_s);
        static const QRegularExpression quoted(u"\"[^\"]*\"|'[^']*'"_s);
        // The pattern allows two or three braces. Group 1 is the sigil: ! gives the comment
        // format, no sigil gives the value format, and #, ^ or / gives the section format. So
        // {{#d0.rows}} is shown as a section and {{u_Date}} as a value.
        static const QRegularExpression mustache(u"\\{\\{\\{?\\s*([#^/!]?)[^}]*\\}?\\}\\}"_s);

        for (auto it = tag.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), m_tag);
            for (auto q = quoted.globalMatch(m.captured()); q.hasNext();) {
                const QRegularExpressionMatch v = q.next();
                setFormat(int(m.capturedStart() + v.capturedStart()), int(v.capturedLength()), m_attribute);
            }
        }
        highlightComments(text);
        for (auto it = mustache.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString sigil = m.captured(1);
            const QTextCharFormat &format = sigil == u"!"_s ? m_comment : (sigil.isEmpty() ? m_value : m_section);
            setFormat(int(m.capturedStart()), int(m.capturedLength()), format);
        }
    }

private:
    // HTML comments, also over several lines (block state 1: inside one).
    void highlightComments(const QString &text)
    {
        // State 1 carries an unclosed comment into the next block; a block that continues a
        // comment starts formatting at position 0.
        setCurrentBlockState(0);
        qsizetype start = previousBlockState() == 1 ? 0 : text.indexOf(u"<!--"_s);
        while (start >= 0) {
            const qsizetype end = text.indexOf(u"-->"_s, start);
            qsizetype length;
            if (end < 0) {
                setCurrentBlockState(1);
                length = text.size() - start;
            } else {
                // The length covers the closing marker: for "<!--a-->" at position 0, end is 5 and
                // the length is 8.
                length = end - start + 3;
            }
            setFormat(int(start), int(length), m_comment);
            // The search resumes after the comment just formatted; an unclosed comment ends the
            // loop.
            start = end < 0 ? -1 : text.indexOf(u"<!--"_s, start + length);
        }
    }

    QTextCharFormat m_tag;
    QTextCharFormat m_attribute;
    QTextCharFormat m_comment;
    QTextCharFormat m_value;
    QTextCharFormat m_section;
};

// A file name made of a title: no folder parts, no hidden file.
QString fileNameOf(const QString &title)
{
    // Slashes, backslashes, colons and control characters become underscores, and leading dots are
    // dropped: "../a/b" becomes "_a_b.html". A title of only dots or spaces gives 报表模板.html.
    QString name = title.trimmed();
    for (QChar &c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    return name.isEmpty() ? u"报表模板.html"_s : name + u".html"_s;
}

} // namespace

TReportDesignerFrm::TReportDesignerFrm(TRep &rep, const TReportRow &row, QWidget *parent)
    : TaFrm(parent, Qt::Window)
    , m_rep(rep)
    , m_row(row)
{
    setObjectName(u"ReportDesignerFrm"_s);
    Position = poScreenCenter;
    // The [*] placeholder shows the modified mark that setWindowModified switches on and off.
    setWindowTitle(u"报表设计 - %1[*]"_s.arg(row.Title));
    resize(1180, 720);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto action = [this](const QString &name, const QString &text, QStyle::StandardPixmap icon, const QString &tip) {
        QAction *a = NewToolAction(ToolBar1, name, text, icon);
        a->setToolTip(tip);
        return a;
    };
    SaveAction1
        = action(u"SaveAction1"_s, u"保存"_s, QStyle::SP_DialogSaveButton, u"把模板保存到数据库中的这个报表样式"_s);
    SaveAction1->setShortcut(QKeySequence::Save);
    OpenAction1 = action(u"OpenAction1"_s, u"打开文件"_s, QStyle::SP_DialogOpenButton,
                         u"从文件读入模板,保存时仍然保存到这个报表样式"_s);
    SaveAsAction1 = action(u"SaveAsAction1"_s, u"另存为"_s, QStyle::SP_DriveHDIcon, u"把模板写到一个文件中"_s);
    PreviewAction1 = action(u"PreviewAction1"_s, u"预览"_s, QStyle::SP_FileDialogContentsView,
                            u"用全部数据预览这个模板,可以打印和导出 PDF"_s);
    CloseAction1 = action(u"CloseAction1"_s, u"关闭"_s, QStyle::SP_DialogCloseButton, u"关闭设计窗口"_s);

    FieldTree1 = new QTreeWidget(this);
    FieldTree1->setObjectName(u"FieldTree1"_s);
    FieldTree1->setColumnCount(2);
    FieldTree1->setHeaderLabels({ u"名称"_s, u"说明"_s });
    FieldTree1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    FieldTree1->setToolTip(u"双击插入标签到光标处:\n"
                           u"字段在 {{#d0.rows}}…{{/d0.rows}} 之间插入 {{字段名}}(每行的值),\n"
                           u"在其他地方插入 {{d0.字段名}}(第一行的值);\n"
                           u"rows、money、barcode、qrcode、Show1 插入一对开始和结束标签,选中的文字放在中间。"_s);

    Editor1 = new QPlainTextEdit(this);
    Editor1->setObjectName(u"Editor1"_s);
    Editor1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Editor1->setTabStopDistance(4 * Editor1->fontMetrics().horizontalAdvance(u' '));
    Editor1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The highlighter is parented to the editor's document, which owns it.
    new TTemplateHighlighter(Editor1->document());

    Preview1 = new QTextBrowser(this);
    Preview1->setObjectName(u"Preview1"_s);
    Preview1->setDocument(new TReportDocument(Preview1));
    // Links in the preview are not followed, so a click cannot replace the shown report.
    Preview1->setOpenLinks(false);
    Preview1->setOpenExternalLinks(false);

    StatusLabel1 = new QLabel(this);
    StatusLabel1->setObjectName(u"StatusLabel1"_s);
    // Plain text, so template error messages shown here are never read as markup.
    StatusLabel1->setTextFormat(Qt::PlainText);
    StatusLabel1->setWordWrap(true);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(u"Splitter1"_s);
    splitter->addWidget(FieldTree1);
    splitter->addWidget(Editor1);
    splitter->addWidget(Preview1);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 2);
    splitter->setSizes({ 260, 520, 400 });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->addWidget(ToolBar1);
    layout->addWidget(splitter, 1);
    layout->addWidget(StatusLabel1);

    // Every text change restarts this single-shot timer, so the preview is rebuilt only after
    // typing has paused for PreviewPauseMs.
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(PreviewPauseMs);

    // Order matters. The preview data must exist before UpdatePreview runs. The text is loaded and
    // marked unmodified before the signals are connected, so loading neither flags the window as
    // modified nor starts the timer.
    preparePreviewData();
    fillEntries();
    Editor1->setPlainText(row.Text);
    Editor1->document()->setModified(false);
    UpdatePreview();

    connect(Editor1->document(), &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);
    connect(Editor1, &QPlainTextEdit::textChanged, m_pause, qOverload<>(&QTimer::start));
    connect(m_pause, &QTimer::timeout, this, &TReportDesignerFrm::UpdatePreview);
    ConnectCommand(SaveAction1, &QAction::triggered, this, &TReportDesignerFrm::SaveClick);
    ConnectCommand(OpenAction1, &QAction::triggered, this, &TReportDesignerFrm::OpenClick);
    ConnectCommand(SaveAsAction1, &QAction::triggered, this, &TReportDesignerFrm::SaveAsClick);
    ConnectCommand(PreviewAction1, &QAction::triggered, this, &TReportDesignerFrm::PreviewClick);
    ConnectCommand(CloseAction1, &QAction::triggered, this, &TReportDesignerFrm::CloseClick);
    ConnectCommand(FieldTree1, &QTreeWidget::itemDoubleClicked, this,
                   [this](QTreeWidgetItem *item, int) { InsertTag(item); });
}

TReportDesignerFrm::~TReportDesignerFrm() = default;

bool TReportDesignerFrm::Modified() const
{
    return Editor1->document()->isModified();
}

// Variables are copied by value into the preview template. Each data set is replaced by its first
// PreviewRows rows, and m_previewSets owns these copies while the preview template uses them.
void TReportDesignerFrm::preparePreviewData()
{
    m_preview = std::make_unique<TReportTemplate>();
    for (const QString &name : m_rep.VariableNames())
        m_preview->AddVariable(name, m_rep.Template().Variable(name));
    QStringList cut;
    for (const auto &[name, ds] : m_rep.DataSets()) {
        const int rows = ds->Active() ? ds->RecordCount() : 0;
        m_previewSets.push_back(firstRows(*ds, PreviewRows));
        m_preview->AddDataSet(name, m_previewSets.back().get());
        // Sets longer than PreviewRows are named in the status note, for example "d0 共 8000 行".
        if (rows > PreviewRows)
            cut << u"%1 共 %2 行"_s.arg(name).arg(rows);
    }
    if (!cut.isEmpty())
        m_rowsNote
            = u"右边的预览只用了每个数据集的前 %1 行(%2),合计也只算这些行;\"预览\"用全部数据。"_s.arg(PreviewRows)
                  .arg(cut.join(u","_s));
}

void TReportDesignerFrm::fillEntries()
{
    // Each entry keeps its kind, owner and name in column 0 for TagFor. The note fills the second
    // column and is also its tooltip.
    auto add
        = [](QTreeWidgetItem *parent, TEntryKind kind, const QString &owner, const QString &name, const QString &note) {
              auto *item = new QTreeWidgetItem(parent, { name, note });
              item->setData(0, KindRole, int(kind));
              item->setData(0, OwnerRole, owner);
              item->setData(0, NameRole, name);
              item->setToolTip(1, note);
              return item;
          };
    for (const auto &[name, ds] : m_rep.DataSets()) {
        const int rows = ds->Active() ? ds->RecordCount() : 0;
        auto *set = new QTreeWidgetItem(FieldTree1, { name, u"数据集,%1 行"_s.arg(rows) });
        set->setData(0, KindRole, int(TEntryKind::Heading));
        add(set, TEntryKind::Rows, name, u"rows"_s, u"每一行重复一次的区段"_s);
        // sums holds each numeric field's name followed by its label, and these pairs are read two
        // at a time below. A set without a shown numeric field gets no sum entries.
        QStringList sums;
        for (int i = 0; i < ds->FieldCount(); ++i) {
            const TField *f = ds->Field(i);
            if (!shown(f))
                continue;
            add(set, TEntryKind::Field, name, f->FieldName(), f->DisplayLabel());
            if (isNumeric(f->DataType()))
                sums << f->FieldName() << f->DisplayLabel();
        }
        add(set, TEntryKind::Count, name, u"count"_s, u"行数"_s);
        // i + 1 < size keeps each read inside a pair: with four entries, i takes the values 0 and
        // 2.
        for (qsizetype i = 0; i + 1 < sums.size(); i += 2)
            add(set, TEntryKind::Sum, name, u"sum_"_s + sums.at(i), u"合计: "_s + sums.at(i + 1));
        set->setExpanded(true);
    }
    auto *variables = new QTreeWidgetItem(FieldTree1, { u"变量"_s, u"公司信息、操作员和打印时间"_s });
    variables->setData(0, KindRole, int(TEntryKind::Heading));
    for (const QString &name : m_rep.VariableNames()) {
        const QString label = variableLabel(name);
        const QString value = m_rep.Template().Variable(name);
        // The note shows the variable's current value, after its label when the name is a standard
        // one.
        add(variables, TEntryKind::Variable, QString(), name, label.isEmpty() ? value : label + u": "_s + value);
    }
    add(variables, TEntryKind::Section, QString(), u"Show1"_s, u"显示设置: 中间写 字段名,数字;没有设置时为 1"_s);
    add(variables, TEntryKind::Section, QString(), u"money"_s, u"金额: 中间的数字印成两位小数、带千位分隔符"_s);
    add(variables, TEntryKind::Section, QString(), u"barcode"_s, u"条形码(code128): 中间的文字印成条形码"_s);
    add(variables, TEntryKind::Section, QString(), u"qrcode"_s, u"二维码: 中间的文字印成二维码"_s);
    variables->setExpanded(true);
}

// Searches only the children of each top-level node and matches both owner and name, so heading
// nodes never match. Variables and sections have an empty owner.
QTreeWidgetItem *TReportDesignerFrm::Entry(const QString &owner, const QString &name) const
{
    for (int i = 0; i < FieldTree1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = FieldTree1->topLevelItem(i);
        for (int j = 0; j < top->childCount(); ++j) {
            QTreeWidgetItem *item = top->child(j);
            if (item->data(0, OwnerRole).toString() == owner && item->data(0, NameRole).toString() == name)
                return item;
        }
    }
    return nullptr;
}

// Scans the text before the selection for section tags and keeps a stack of open names. A closing
// tag cuts the stack back to its last matching opening tag, which drops anything opened after it;
// an unmatched closing tag is ignored. The innermost open name ending in .rows gives the data set:
// for "{{#d0.rows}}{{#money}}" the result is d0.
QString TReportDesignerFrm::rowsSectionAtCursor() const
{
    static const QRegularExpression sectionTag(u"\\{\\{\\s*([#^/])\\s*([^}\\s]+)\\s*\\}\\}"_s);
    const QString before = Editor1->toPlainText().left(Editor1->textCursor().selectionStart());
    QStringList open;
    for (auto it = sectionTag.globalMatch(before); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(2);
        if (m.captured(1) != u"/"_s) {
            open << name;
            continue;
        }
        const qsizetype at = open.lastIndexOf(name);
        if (at >= 0)
            open.resize(at);
    }
    for (qsizetype i = open.size() - 1; i >= 0; --i) {
        if (open.at(i).endsWith(u".rows"_s))
            return open.at(i).chopped(5);
    }
    return QString();
}

QString TReportDesignerFrm::TagFor(const QTreeWidgetItem *item) const
{
    if (!item)
        return QString();
    const auto kind = TEntryKind(item->data(0, KindRole).toInt());
    const QString owner = item->data(0, OwnerRole).toString();
    const QString name = item->data(0, NameRole).toString();
    switch (kind) {
    case TEntryKind::Heading:
        return QString();
    case TEntryKind::Field:
        // Inside the owner's rows section, the bare field name reads each row; anywhere else, the
        // name qualified by the set reads the first row.
        return rowsSectionAtCursor() == owner ? u"{{%1}}"_s.arg(name) : u"{{%1.%2}}"_s.arg(owner, name);
    case TEntryKind::Count:
    case TEntryKind::Sum:
        return u"{{%1.%2}}"_s.arg(owner, name);
    case TEntryKind::Variable:
        return u"{{%1}}"_s.arg(name);
    case TEntryKind::Rows:
        return u"{{#%1.rows}}{{/%1.rows}}"_s.arg(owner);
    case TEntryKind::Section:
        return u"{{#%1}}{{/%1}}"_s.arg(name);
    }
    return QString();
}

void TReportDesignerFrm::InsertTag(const QTreeWidgetItem *item)
{
    const QString tag = TagFor(item);
    if (tag.isEmpty())
        return;
    QTextCursor cursor = Editor1->textCursor();
    const auto kind = TEntryKind(item->data(0, KindRole).toInt());
    if (kind == TEntryKind::Rows || kind == TEntryKind::Section) {
        // the pair goes around the selection; the cursor ends inside it
        const qsizetype middle = tag.indexOf(u"{{/"_s);
        const QString opening = tag.left(middle);
        const QString closing = tag.mid(middle);
        // selectedText returns line breaks as paragraph separators; they are turned back into
        // newlines so the wrapped text is unchanged.
        const QString inside = cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
        cursor.beginEditBlock();
        cursor.insertText(opening + inside);
        // This position is after the opening tag and the selection, just before the closing tag.
        // The cursor moves there after the edit block, so wrapping "x" in money leaves the cursor
        // between x and {{/money}}.
        const int position = cursor.position();
        cursor.insertText(closing);
        cursor.endEditBlock();
        cursor.setPosition(position);
    } else {
        cursor.insertText(tag);
    }
    Editor1->setTextCursor(cursor);
    Editor1->setFocus();
}

void TReportDesignerFrm::UpdatePreview()
{
    // The timer is stopped because this method is also called directly, and a pending refresh
    // would otherwise run again.
    m_pause->stop();
    QString html;
    try {
        // On an error, the previous preview stays shown and the status turns red with the message;
        // the std::exception branch catches other failures from the template engine.
        html = m_preview->Expand(Editor1->toPlainText());
    } catch (const EZqError &e) {
        setStatus(e.Message(), true);
        return;
    } catch (const std::exception &e) {
        setStatus(u"报表模板有误: %1"_s.arg(QString::fromLocal8Bit(e.what())), true);
        return;
    }
    QScrollBar *bar = Preview1->verticalScrollBar();
    // The scroll position is kept across setHtml, so the preview does not jump to the top after
    // each edit.
    const int scrolled = bar->value();
    Preview1->setHtml(html);
    bar->setValue(scrolled);
    // On success, the status shows the note about cut-off rows, which is empty when no set was
    // cut.
    setStatus(m_rowsNote, false);
}

void TReportDesignerFrm::setStatus(const QString &text, bool error)
{
    StatusLabel1->setText(text);
    StatusLabel1->setStyleSheet(error ? u"color: #b00020;"_s : QString());
}

bool TReportDesignerFrm::SaveClick()
{
    const QString text = Editor1->toPlainText();
    const int opened = m_row.Id;
    // row is a copy, so a failed or refused save leaves m_row unchanged. The Id read before the
    // save is kept to detect a save to a new row. The second lambda is given to SaveOrReload as
    // the reload action.
    TReportRow row = m_row;
    if (!SaveOrReload([&] { return TReportStore::SaveTemplate(row, text) > 0; }, [this] { reloadRow(); }))
        return false;
    m_row = row;
    m_saved = true;
    Editor1->document()->setModified(false);
    // A different Id means the template went to a new row, and the user is told so.
    if (m_row.Id != opened)
        GPrompter().Message(
            Prompter::Icon::Information,
            u"报表样式\"%1\"已经不在数据库中(可能已被其他工作站删除),模板已保存为同名的新报表样式。"_s.arg(
                m_row.Title));
    return true;
}

// When the row cannot be read, m_row and the editor text stay as they were. Otherwise the stored
// text replaces the editor's text as one undoable edit, is marked unmodified, and the preview is
// rebuilt at once.
void TReportDesignerFrm::reloadRow()
{
    TReportRow row;
    QString problem;
    if (!TReportStore::LoadForDesign(m_row.Id, row, problem)) {
        GPrompter().Message(Prompter::Icon::Warning, u"没有找到这个报表样式,它可能已被其他工作站删除。"_s);
        return;
    }
    if (!problem.isEmpty())
        GPrompter().Message(Prompter::Icon::Warning, problem);
    m_row = row;
    // one edit: 撤销 brings the text typed here back
    QTextCursor cursor(Editor1->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(row.Text);
    cursor.endEditBlock();
    Editor1->document()->setModified(false);
    Editor1->moveCursor(QTextCursor::Start);
    UpdatePreview();
}

void TReportDesignerFrm::OpenClick()
{
    // An open failure throws EZqError. A file that is too large or not UTF-8 only gives a warning
    // and leaves the editor text alone.
    const QString file = GPrompter().OpenFile(u"打开模板文件"_s, QString(), TemplateFilter);
    if (file.isEmpty())
        return;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw EZqError(u"不能打开文件\"%1\": %2"_s.arg(file, in.errorString()));
    // read no further than the limit: a device or a pipe has no size to check first
    const QByteArray bytes = in.read(MaxFileBytes + 1);
    // Reading one byte past MaxFileBytes separates a file exactly at the limit from a larger one.
    if (bytes.size() > MaxFileBytes) {
        GPrompter().Message(Prompter::Icon::Warning, u"文件\"%1\"太大,不是报表模板。"_s.arg(file));
        return;
    }
    const std::optional<QString> text = TReportStore::TemplateText(bytes);
    if (!text) {
        GPrompter().Message(Prompter::Icon::Warning, u"文件\"%1\"不是 UTF-8 文本,不能作为报表模板打开。"_s.arg(file));
        return;
    }
    // replaced as one edit, so 撤销 (Ctrl+Z) brings the previous text back
    QTextCursor cursor(Editor1->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(*text);
    cursor.endEditBlock();
    // Unlike reloadRow, the document stays modified here, because the opened text is not yet in
    // the database.
    Editor1->moveCursor(QTextCursor::Start);
    UpdatePreview();
}

void TReportDesignerFrm::SaveAsClick()
{
    QString file = GPrompter().SaveFile(u"模板另存为"_s, fileNameOf(m_row.Title), TemplateFilter);
    if (file.isEmpty())
        return;
    // Only a name without a suffix gets .html. Because the final name then differs from the one
    // chosen in the dialog, it is checked again for an existing file.
    if (QFileInfo(file).suffix().isEmpty()) {
        file += u".html"_s;
        if (QFileInfo::exists(file)
            && !GPrompter().OkCancel(Prompter::Icon::Question, u"文件\"%1\"已经存在,要替换它吗?"_s.arg(file)))
            return;
    }
    SafeFiles::TReplacement out(file, SafeFiles::TReplacement::TAccess::AsUmask);
    // The editor text is written as UTF-8, the encoding OpenClick requires when it reads a
    // template back.
    out.Write(Editor1->toPlainText().toUtf8());
    out.Commit();
}

void TReportDesignerFrm::PreviewClick()
{
    // This preview uses the job's full data sets, not the cut-down copies, so the large-data
    // question in PreviewText can appear.
    m_rep.PreviewText(Editor1->toPlainText(), m_row.Title, this);
}

void TReportDesignerFrm::CloseClick()
{
    if (queryClose())
        QDialog::reject();
}

// The window's own close (Esc or the close button) asks the same question as the Close command,
// and it runs inside RunCommand like the toolbar commands.
void TReportDesignerFrm::reject()
{
    RunCommand(this, [this] {
        if (queryClose())
            QDialog::reject();
    });
}

bool TReportDesignerFrm::queryClose()
{
    if (!Modified())
        return true;
    // Yes closes only when the save succeeds, No closes without saving, and Cancel or any other
    // answer keeps the window open.
    switch (GPrompter().YesNoCancel(Prompter::Icon::Question, u"\r\n模板已经修改,是否需要保存?\t"_s)) {
    case Prompter::Answer::Yes:
        // a refused save keeps the window open
        return SaveClick();
    case Prompter::Answer::No:
        return true;
    default:
        return false;
    }
}

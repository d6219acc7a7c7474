// The system's edit controls, popup menu, thumbnails and picture window,
// driven offscreen.

#include "data/Errors.h"
#include "grids/ImageDlgFrm.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "grids/ZqImageBox.h"
#include "grids/ZqLabel.h"
#include "grids/ZqMemo.h"
#include "grids/ZqPhoto.h"
#include "grids/ZqPopupMenu.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QCompleter>
#include <QCursor>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialog>
#include <QEnterEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The colours the edits and other controls are expected to take: aqua while focused and editable,
// yellow while focused and read-only, white when the combo, memo or picker lose focus.
const QColor Aqua(0x00, 0xFF, 0xFF);
const QColor Yellow(Qt::yellow);
const QColor White(Qt::white);

// The palette's Base role is the background of the text area, which is where the focus colours are
// expected.
QColor BaseOf(const QWidget *w)
{
    return w->palette().color(QPalette::Base);
}

// Runs read and returns the message of the EZqError it throws, or a fixed marker text when nothing
// is thrown, so a missing error fails the comparison instead of passing silently; any other
// exception type propagates out of the test.
template<class F> QString ErrorOf(F &&read)
{
    try {
        read();
    } catch (const EZqError &e) {
        return e.Message();
    }
    return u"(no error)"_s;
}

// Sets the program's default locale for one test.
struct DefaultLocale
{
    QLocale saved;
    // saved is initialised before the constructor body runs, so it holds the default locale from
    // before setDefault, and the destructor puts that back even when an assertion fails.
    explicit DefaultLocale(const QLocale &l) { QLocale::setDefault(l); }
    ~DefaultLocale() { QLocale::setDefault(saved); }
};

} // namespace

// Typed input

TEST(ZqEditKeys, NumberAndIntegerBoxesLetThroughOnlyWhatTheRulesAllow)
{
    // Backspace and carriage return as raw control characters; both number types must let them
    // through or the box could not be corrected or left with Enter.
    const QChar backspace(8), enter(13);
    // Each row is the edit type, the text already in the box, the character typed and whether
    // AcceptsKey should let it in; the decision depends on the existing text, not just on the
    // character.
    const std::tuple<TEditType, QString, QChar, bool> cases[] = {
        // a second decimal point, a leading one, a first one
        { etNumber, u"12.5"_s, u'.', false },
        { etNumber, u""_s, u'.', false },
        { etNumber, u"12"_s, u'.', true },
        // "0" then "0" leaves "0"; other zeros and digits pass
        { etNumber, u"0"_s, u'0', false },
        { etNumber, u"0"_s, u'5', true },
        { etNumber, u"0."_s, u'0', true },
        { etNumber, u"10"_s, u'0', true },
        { etNumber, u""_s, u'0', true },
        { etNumber, u""_s, u'7', true },
        // no signs, letters, spaces or separators
        { etNumber, u""_s, u'-', false },
        { etNumber, u"12"_s, u'-', false },
        { etNumber, u""_s, u'+', false },
        { etNumber, u"1"_s, u'a', false },
        { etNumber, u"1"_s, u' ', false },
        { etNumber, u"1"_s, u',', false },
        { etNumber, u"12.5"_s, backspace, true },
        { etNumber, u"12.5"_s, enter, true },
        { etInteger, u""_s, u'5', true },
        { etInteger, u"0"_s, u'0', true },
        { etInteger, u"12"_s, u'.', false },
        { etInteger, u""_s, u'-', false },
        { etInteger, u"1"_s, u'x', false },
        { etInteger, u"1"_s, QChar(0xFF15), false }, // a full-width digit
        { etInteger, u"12"_s, backspace, true },
        { etInteger, u"12"_s, enter, true },
        { etFree, u""_s, u'.', true },
        { etFree, u"1.5"_s, u'.', true },
        { etFree, u"1"_s, u'-', true },
        { etFree, u""_s, u'字', true },
    };
    // The failure message prints the typed character as a number, since control characters and
    // full-width digits would not show readably.
    for (const auto &[type, text, typed, accepted] : cases)
        EXPECT_EQ(TzqEdit::AcceptsKey(type, text, typed), accepted)
            << "type " << type << ", text \"" << text.toStdString() << "\", typed " << int(typed.unicode());
}

TEST(ZqEditKeys, TypingAndPastingIntoABoxKeepOnlyAcceptedCharacters)
{
    // The keys are typed one by one, so each character is judged against the text built so far:
    // "00.5" loses its second zero, ".5" its leading point, and "-12.5.x" its sign, second point
    // and letter.
    const std::tuple<TEditType, QString, QString> cases[] = {
        { etNumber, u"00.5"_s, u"0.5"_s },    { etNumber, u"-12.5.x"_s, u"12.5"_s }, { etNumber, u".5"_s, u"5"_s },
        { etInteger, u"-1.2a3"_s, u"123"_s }, { etFree, u"-1.2a"_s, u"-1.2a"_s },
    };
    for (const auto &[type, keys, result] : cases) {
        TzqEdit e;
        e.SetEditType(type);
        QTest::keyClicks(&e, keys);
        EXPECT_EQ(e.text(), result) << keys.toStdString();
    }

    // Backspace must still work in a number box, and removing the last digit leaves a trailing
    // point that the box accepts as text.
    TzqEdit e;
    e.SetEditType(etNumber);
    QTest::keyClicks(&e, u"12.5"_s);
    QTest::keyClick(&e, Qt::Key_Backspace);
    EXPECT_EQ(e.text(), u"12."_s);

    // Pasted text is filtered against the existing text "1": the sign, the second point, the space
    // and the letter are dropped, leaving "2.56" to insert.
    EXPECT_EQ(TzqEdit::FilterPasted(etNumber, u"1"_s, u"-2.5.6 元"_s), u"2.56"_s);
    EXPECT_EQ(TzqEdit::FilterPasted(etNumber, u""_s, u".5"_s), u"5"_s);
    EXPECT_EQ(TzqEdit::FilterPasted(etInteger, u""_s, u"1,234"_s), u"1234"_s);
    EXPECT_EQ(TzqEdit::FilterPasted(etFree, u""_s, u"-1,2"_s), u"-1,2"_s);
}

// Typed accessors

TEST(ZqEditValues, NumbersReadEmptyAsZeroAndWriteZeroAsEmpty)
{
    // An empty box reads as zero through both numeric accessors rather than failing.
    TzqEdit e;
    EXPECT_EQ(e.AsInteger(), 0);
    EXPECT_EQ(e.AsDouble(), 0.0);

    e.setText(u"42"_s);
    EXPECT_EQ(e.AsInteger(), 42);
    // Writing zero empties the box rather than showing "0"; negative values keep their sign.
    e.SetAsInteger(0);
    EXPECT_EQ(e.text(), QString());
    e.SetAsInteger(-7);
    EXPECT_EQ(e.text(), u"-7"_s);

    // The box is set to "x" before every write so each case shows the write replacing old text,
    // including zero writing an empty text.
    const std::pair<double, QString> doubles[]
        = { { 12.5, u"12.5"_s }, { 0, u""_s }, { 1000000, u"1000000"_s }, { 0.1, u"0.1"_s }, { -3.25, u"-3.25"_s } };
    for (const auto &[value, text] : doubles) {
        e.setText(u"x"_s);
        e.SetAsDouble(value);
        EXPECT_EQ(e.text(), text) << value;
        EXPECT_EQ(e.AsDouble(), value);
    }
}

TEST(ZqEditValues, TextThatIsNoValueFailsWithTheTextInTheMessage)
{
    // The readers discard their results; they are wrapped in std::function so one table can hold
    // lambdas of different types.
    const auto asDouble = [](const TzqEdit &e) { e.AsDouble(); };
    const auto asInteger = [](const TzqEdit &e) { e.AsInteger(); };
    const auto asDate = [](const TzqEdit &e) { e.AsDate(); };
    const auto asDateTime = [](const TzqEdit &e) { e.AsDateTime(); };
    const auto asVariant = [](const TzqEdit &e) { e.AsVariant(); };
    // The month 13 case shows that AsDateTime reports the same date message as AsDate; through
    // AsVariant the message follows the edit type.
    const std::tuple<TEditType, QString, std::function<void(const TzqEdit &)>, QString> cases[] = {
        { etFree, u"abc"_s, asDouble, u"\"abc\" 不是有效的数字."_s },
        { etFree, u"1.5"_s, asInteger, u"\"1.5\" 不是有效的整数."_s },
        { etFree, u"abc"_s, asDate, u"\"abc\" 不是有效的日期."_s },
        { etFree, u"2024-13-01"_s, asDateTime, u"\"2024-13-01\" 不是有效的日期."_s },
        { etNumber, u"12x"_s, asVariant, u"\"12x\" 不是有效的数字."_s },
        { etInteger, u"9x"_s, asVariant, u"\"9x\" 不是有效的整数."_s },
    };
    for (const auto &[type, text, read, message] : cases) {
        TzqEdit e;
        e.SetEditType(type);
        e.setText(text);
        // The init-capture binds the structured binding read by reference so the lambda can call
        // it.
        EXPECT_EQ(ErrorOf([&e, &r = read] { r(e); }), message) << text.toStdString();
    }
}

TEST(ZqEditValues, DatesUseTheFixedFormatsWhateverTheLocale)
{
    // A German default locale writes dates differently, so matching text here shows the box uses
    // its fixed formats and not the locale's.
    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    TzqEdit e;
    e.SetAsDate(QDate(2024, 3, 5));
    EXPECT_EQ(e.text(), u"2024-03-05"_s);
    EXPECT_EQ(e.AsDate().typeId(), QMetaType::QDate);
    EXPECT_EQ(e.AsDate().toDate(), QDate(2024, 3, 5));

    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    e.SetAsDateTime(when);
    EXPECT_EQ(e.text(), u"2024-03-05 14:07:09"_s);
    EXPECT_EQ(e.AsDateTime().toDateTime(), when);
    EXPECT_EQ(e.AsDate().toDate(), QDate(2024, 3, 5));

    // A date-time string given to SetAsDate keeps only its date part.
    e.SetAsDate(u"2023-12-31 08:00:00"_s);
    EXPECT_EQ(e.text(), u"2023-12-31"_s);

    // A null variant empties the box, and the empty box then reads back as an invalid date.
    e.SetAsDateTime(QVariant());
    EXPECT_EQ(e.text(), QString());
    EXPECT_FALSE(e.AsDate().isValid());
}

TEST(ZqEditValues, VariantsFollowTheEditType)
{
    using Case = std::tuple<TEditType, QString, QVariant>;
    // An empty text reads as a null variant whatever the edit type; a free box keeps digits as a
    // string.
    const Case reads[] = {
        { etFree, u""_s, QVariant() },          { etFree, u"abc"_s, QVariant(u"abc"_s) },
        { etNumber, u""_s, QVariant() },        { etNumber, u"12.5"_s, QVariant(12.5) },
        { etInteger, u""_s, QVariant() },       { etInteger, u"42"_s, QVariant(42) },
        { etFree, u"42"_s, QVariant(u"42"_s) },
    };
    for (const auto &[type, text, value] : reads) {
        TzqEdit e;
        e.SetEditType(type);
        e.setText(text);
        const QVariant v = e.AsVariant();
        // The type is checked on its own because QVariant equality can compare numbers of
        // different types by value, so an int would otherwise pass for a double.
        EXPECT_EQ(v.typeId(), value.typeId()) << text.toStdString();
        EXPECT_EQ(v, value) << text.toStdString();
    }

    // Through SetAsVariant a zero is written as "0", unlike SetAsInteger and SetAsDouble which
    // write zero as an empty text; a null variant still empties the box.
    const Case writes[] = {
        { etNumber, u"12.5"_s, QVariant(12.5) }, { etNumber, u"0"_s, QVariant(0.0) },
        { etInteger, u"7"_s, QVariant(7) },      { etInteger, u"0"_s, QVariant(0) },
        { etFree, u"甲"_s, QVariant(u"甲"_s) },  { etInteger, u""_s, QVariant() },
    };
    for (const auto &[type, text, value] : writes) {
        TzqEdit e;
        e.SetEditType(type);
        e.setText(u"old"_s);
        e.SetAsVariant(value);
        EXPECT_EQ(e.text(), text);
    }

    TzqEdit e;
    e.SetEditType(etNumber);
    // Writing a non-numeric string into a number box throws the same message that reading it
    // would.
    EXPECT_EQ(ErrorOf([&] { e.SetAsVariant(u"abc"_s); }), u"\"abc\" 不是有效的数字."_s);
}

TEST(ZqEditValues, NumbersShowAtFifteenDigitsWithoutNoise)
{
    const struct
    {
        double value;
        const char16_t *text;
    } cases[] = {
        { 0.1 + 0.2, u"0.3" }, { 1234567.891, u"1234567.891" },     { 100, u"100" },
        { -0.5, u"-0.5" },     { 12345678901.5, u"12345678901.5" }, { 1e-7, u"0.0000001" },
        { 1e15, u"1e+15" },
    };
    for (const auto &c : cases) {
        TzqEdit e;
        e.SetEditType(etNumber);
        e.SetAsVariant(c.value);
        EXPECT_EQ(e.text(), QString::fromUtf16(c.text));
        // what is shown reads back as the value
        EXPECT_DOUBLE_EQ(e.AsVariant().toDouble(), c.value) << QString::fromUtf16(c.text).toStdString();
    }
}

// Enter and the focus colours, in a shown and active window

class EditControlsWindow : public testing::Test
{
protected:
    // The dialog must be shown and active, because focus and the focus colours only change in an
    // active window; the ASSERT in the last line only leaves SetUp, and gtest then skips the test
    // body.
    void SetUp() override
    {
        // the focus moves in the order the controls are made
        auto *layout = new QVBoxLayout(&w);
        // Adds the control to the layout and returns it with its own type, so the fixture pointers
        // need no casts.
        const auto add = [&](auto *control) {
            layout->addWidget(control);
            return control;
        };
        first = add(new TzqEdit(&w));
        second = add(new TzqEdit(&w));
        combo = add(new TzqComboBox(&w));
        combo->addItems({ u"甲"_s, u"乙"_s, u"丙"_s });
        editCombo = add(new TzqComboBox(&w));
        editCombo->setEditable(true);
        editCombo->addItems({ u"甲"_s, u"乙"_s, u"丙"_s });
        memo = add(new TzqMemo(&w));
        picker = add(new TzqDateTimePicker(&w));
        last = add(new TzqEdit(&w));
        // A default button is placed last so a test can detect an Enter that leaks from a control
        // to the dialog; defaultClicks counts such presses.
        defaultButton = add(new QPushButton(u"确定"_s, &w));
        defaultButton->setDefault(true);
        QObject::connect(defaultButton, &QPushButton::clicked, [this] { ++defaultClicks; });
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    // The editable combo and the picker pass focus to an inner editor, so focus inside the control
    // counts as focus on it.
    void Focus(QWidget *c)
    {
        c->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(c->hasFocus() || c->isAncestorOf(QApplication::focusWidget()));
    }

    QDialog w;
    TzqEdit *first, *second, *last;
    TzqComboBox *combo, *editCombo;
    TzqMemo *memo;
    TzqDateTimePicker *picker;
    QPushButton *defaultButton;
    int defaultClicks = 0;
};

TEST_F(EditControlsWindow, EnterMovesToTheNextControlAndShiftEnterBack)
{
    Focus(first);
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), second);
    QTest::keyClick(second, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), first);

    Focus(second);
    // The keypad Enter key is handled like Return.
    QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), combo);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), editCombo);
    // an editable combo neither completes nor adds the typed text on Enter
    EXPECT_EQ(editCombo->lineEdit()->completer(), nullptr);
    // Typed text that is not in the list must not become a fourth item when Enter moves the focus
    // on.
    QTest::keyClicks(editCombo, u"xyz"_s);
    QTest::keyClick(editCombo, Qt::Key_Return);
    EXPECT_EQ(editCombo->count(), 3);
    EXPECT_EQ(QApplication::focusWidget(), memo);
    // the memo keeps Enter as a line break
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), memo);
    EXPECT_EQ(memo->toPlainText(), u"\n"_s);
    // the key never reaches the dialog's default button
    EXPECT_EQ(defaultClicks, 0);

    // With SetTabOnEnter(false) Return leaves the focus where it was.
    first->SetTabOnEnter(false);
    Focus(first);
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), first);
}

TEST_F(EditControlsWindow, EditsShowTheirFocusColourAndGiveTheOldColourBack)
{
    // A custom background is set first so the test can tell a restored colour from the palette
    // default.
    const QColor linen(250, 240, 230);
    QPalette p = second->palette();
    p.setColor(QPalette::Base, linen);
    second->setPalette(p);

    Focus(second);
    EXPECT_EQ(BaseOf(second), Aqua);
    Focus(first);
    EXPECT_EQ(BaseOf(second), linen);
    EXPECT_EQ(BaseOf(first), Aqua);

    // Read-only edits show yellow instead of aqua; first, never customised, goes back to the
    // application palette's Base colour.
    second->setReadOnly(true);
    Focus(second);
    EXPECT_EQ(BaseOf(second), Yellow);
    EXPECT_EQ(BaseOf(first), QApplication::palette().color(QPalette::Base));
    Focus(last);
    EXPECT_EQ(BaseOf(second), linen);

    second->setReadOnly(false);
    // SetColorOnEnter replaces the aqua for this edit only.
    second->SetColorOnEnter(QColor(Qt::green));
    Focus(second);
    EXPECT_EQ(BaseOf(second), QColor(Qt::green));
    // a context menu taking the focus for a moment leaves the colour on
    QFocusEvent popupOut(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(second, &popupOut);
    EXPECT_EQ(BaseOf(second), QColor(Qt::green));
}

TEST_F(EditControlsWindow, ComboMemoAndPickerAreAquaWhileFocusedAndWhiteOtherwise)
{
    // Unlike the edits, these controls fall back to white when they lose focus, not to an earlier
    // palette colour.
    Focus(combo);
    EXPECT_EQ(BaseOf(combo), Aqua);
    Focus(memo);
    EXPECT_EQ(BaseOf(combo), White);
    EXPECT_EQ(BaseOf(memo), Aqua);
    Focus(picker);
    EXPECT_EQ(BaseOf(memo), White);
    // The picker's colour is checked on its inner editor, which is the widget that holds the
    // focus.
    EXPECT_EQ(BaseOf(picker->Editor()), Aqua);
    Focus(first);
    EXPECT_EQ(BaseOf(picker->Editor()), White);

    memo->setReadOnly(true);
    Focus(memo);
    EXPECT_EQ(BaseOf(memo), Yellow);
}

TEST(ZqComboBoxKeys, DeleteClearsTheChoiceOfADropDownListOnly)
{
    TzqComboBox list;
    list.addItems({ u"甲"_s, u"乙"_s });
    list.setCurrentIndex(1);
    // The spy checks that clearing with Delete emits exactly one currentIndexChanged carrying -1,
    // so listeners see the choice removed.
    QSignalSpy changed(&list, &QComboBox::currentIndexChanged);
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(list.currentIndex(), -1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), -1);

    // In an editable combo Delete belongs to the line edit, so the current index stays at 0.
    TzqComboBox editable;
    editable.setEditable(true);
    editable.addItems({ u"甲"_s, u"乙"_s });
    editable.setCurrentIndex(0);
    QTest::keyClick(&editable, Qt::Key_Delete);
    EXPECT_EQ(editable.currentIndex(), 0);
}

// Date picker

TEST(ZqDateTimePickerValues, AShownUntickedCheckBoxMeansNoDate)
{
    // A new picker starts at today, unticked, with a date-only display format.
    TzqDateTimePicker p;
    EXPECT_FALSE(p.Checked());
    EXPECT_EQ(p.DateTime().date(), QDate::currentDate());
    EXPECT_EQ(p.Editor()->displayFormat(), u"yyyy-MM-dd"_s);
    // without the check box there is always a date
    EXPECT_EQ(p.AsDate().toDate(), QDate::currentDate());

    // Once the check box is shown, unticked means every accessor returns a null variant.
    p.SetShowCheckBox(true);
    EXPECT_FALSE(p.AsDateTime().isValid());
    EXPECT_FALSE(p.AsDate().isValid());
    EXPECT_FALSE(p.AsTime().isValid());

    p.SetKind(dtkTime);
    EXPECT_EQ(p.Editor()->displayFormat(), u"yyyy-MM-dd hh:mm:ss"_s);
    const QDateTime when(QDate(2023, 6, 1), QTime(8, 30, 15));
    p.SetAsDateTime(when);
    EXPECT_TRUE(p.Checked());
    EXPECT_EQ(p.AsDateTime().toDateTime(), when);
    EXPECT_EQ(p.AsDate().toDate(), QDate(2023, 6, 1));
    EXPECT_EQ(p.AsTime().toTime(), QTime(8, 30, 15));
    // null time: unticked, the value stays
    p.SetAsTime(QVariant());
    EXPECT_FALSE(p.Checked());
    EXPECT_EQ(p.DateTime(), when);
    EXPECT_FALSE(p.AsTime().isValid());

    // Setting only the time ticks the box again and keeps the date part that was already there.
    p.SetAsTime(QTime(9, 15, 0));
    EXPECT_TRUE(p.Checked());
    EXPECT_EQ(p.AsDateTime().toDateTime(), QDateTime(QDate(2023, 6, 1), QTime(9, 15, 0)));

    p.SetAsDate(QDate(2022, 1, 2));
    EXPECT_EQ(p.AsDate().toDate(), QDate(2022, 1, 2));
    // null date: now and unticked
    p.SetAsDate(QVariant());
    EXPECT_FALSE(p.Checked());
    EXPECT_EQ(p.DateTime().date(), QDate::currentDate());
    EXPECT_FALSE(p.AsDate().isValid());
    // a date picked by hand ticks the box
    QSignalSpy changed(&p, &TzqDateTimePicker::changed);
    // Changing the inner editor directly acts as a user's choice; changed is checked with at least
    // one emission because the editor may report the change more than once.
    p.Editor()->setDate(QDate(2021, 5, 6));
    EXPECT_TRUE(p.Checked());
    EXPECT_EQ(p.AsDate().toDate(), QDate(2021, 5, 6));
    EXPECT_GE(changed.count(), 1);

    // Reset both unticks and returns to today, so the date-time reads as null.
    p.Reset();
    EXPECT_FALSE(p.Checked());
    EXPECT_EQ(p.DateTime().date(), QDate::currentDate());
    EXPECT_FALSE(p.AsDateTime().isValid());
}

TEST(ZqDateTimePickerValues, WithoutCheckBoxNullWritesNow)
{
    // Without the check box a null cannot be shown, so writing a null time or date-time moves the
    // value to now instead.
    TzqDateTimePicker p;
    p.SetKind(dtkTime);
    p.SetAsDateTime(QDateTime(QDate(2020, 2, 29), QTime(23, 0, 0)));
    p.SetAsTime(QVariant());
    EXPECT_EQ(p.AsDate().toDate(), QDate::currentDate());

    p.SetAsDate(QDate(2020, 2, 29));
    p.SetAsDateTime(QVariant());
    EXPECT_EQ(p.AsDateTime().toDateTime().date(), QDate::currentDate());
    EXPECT_FALSE(p.CheckBox()->isVisibleTo(&p));
}

// Link label

TEST(ZqLabelLink, LinkModeColoursTheTextAndHoverUnderlinesIt)
{
    // SetLink colours the text blue and shows the pointing-hand cursor.
    TzqLabel label(u"待审批"_s);
    label.SetLink(true);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);

    // Enter and leave events are sent by hand because no real pointer moves in the offscreen
    // tests; hovering turns the text red and underlined.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&label, &enter);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(label.font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_FALSE(label.font().underline());

    QSignalSpy clicked(&label, &TzqLabel::clicked);
    // Only the left click emits clicked; the right click must not.
    QTest::mouseClick(&label, Qt::LeftButton);
    QTest::mouseClick(&label, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 1);

    // Leaving link mode restores the label's normal palette colour and cursor, and hovering no
    // longer underlines.
    label.SetLink(false);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QApplication::palette(&label).color(QPalette::WindowText));
    EXPECT_EQ(label.cursor().shape(), Qt::ArrowCursor);
    QApplication::sendEvent(&label, &enter);
    EXPECT_FALSE(label.font().underline());
}

// Popup menu

TEST(ZqPopupMenuItems, ItemsGoFirstOrLastAndClearRemovesTheMenusOwn)
{
    // The given actions and the submenu are declared before the menu, so they outlive it when the
    // test's locals are destroyed.
    QAction outside(u"丙"_s);
    QAction inSub(u"丁"_s);
    QMenu sub;
    TzqPopupMenu menu;
    int calls = 0;
    // AddItem's second argument puts the item first: b is added first, then a goes before it,
    // while "-" becomes a separator at the end.
    QAction *b = menu.AddItem(u"乙"_s, false, [&] { ++calls; });
    QAction *a = menu.AddItem(u"甲"_s, true, {});
    QAction *sep = menu.AddItem(u"-"_s, false, [&] { ++calls; });
    EXPECT_EQ(menu.actions(), (QList<QAction *> { a, b, sep }));
    EXPECT_EQ(a->text(), u"甲"_s);
    EXPECT_TRUE(sep->isSeparator());
    // Only b's callback counts; a was given an empty callback, so triggering it does nothing.
    b->trigger();
    a->trigger();
    EXPECT_EQ(calls, 1);

    // AddAction inserts an existing action at the index given, here between a and b.
    menu.AddAction(&outside, 1);
    EXPECT_EQ(menu.actions(), (QList<QAction *> { a, &outside, b, sep }));
    QAction *top = menu.AddSeparator(0);
    EXPECT_TRUE(top->isSeparator());
    EXPECT_EQ(menu.actions().first(), top);
    // An index past the end appends the separator, bringing the menu to six actions.
    menu.AddSeparator(99);
    EXPECT_TRUE(menu.actions().last()->isSeparator());
    EXPECT_EQ(menu.actions().size(), 6);

    // With a submenu the action goes into that menu, and the popup menu's own list stays at six.
    menu.AddAction(&inSub, -1, &sub);
    EXPECT_EQ(sub.actions(), QList<QAction *> { &inSub });
    EXPECT_EQ(menu.actions().size(), 6);

    // The QPointer becomes null only if Clear deleted b, while an action handed in from outside
    // keeps existing.
    const QPointer<QAction> own(b);
    menu.Clear();
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_TRUE(own.isNull());
    EXPECT_EQ(outside.text(), u"丙"_s); // given actions stay with their owner
}

TEST(ZqPopupMenuItems, PopupUnderOpensAtTheBottomLeftCorner)
{
    QWidget anchor;
    // The anchor is never shown; mapToGlobal still uses its geometry, so the bottom-left corner is
    // its global origin moved down by its height of 20.
    anchor.setGeometry(50, 60, 100, 20);
    TzqPopupMenu menu;
    menu.AddItem(u"打印..."_s, false, {});
    menu.PopupUnder(&anchor);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.pos(), anchor.mapToGlobal(QPoint(0, 20)));
    // The menu is hidden again so no open popup outlasts the test.
    menu.hide();
}

// Thumbnails

TEST(ZqPhotoFit, PicturesAreScaledAlongTheSideThatOverflowsMost)
{
    const QSize thumb(120, 100);
    // Each row is the picture size, the thumbnail size and the expected image rectangle; for
    // 400x100 in 120x100 the width overflows most, so it becomes 104, the height 100 x 104 / 400 =
    // 26, centred at (8, 37).
    const std::tuple<QSize, QSize, QRect> cases[] = {
        { QSize(400, 100), thumb, QRect(8, 37, 104, 26) },
        { QSize(100, 400), thumb, QRect(49, 8, 21, 84) },
        { QSize(120, 100), thumb, QRect(9, 8, 101, 84) },
        { QSize(1000, 100), thumb, QRect(8, 45, 104, 10) },
        { QSize(10, 10), thumb, QRect(18, 8, 84, 84) },
        { QSize(150, 84), thumb, QRect(2, 8, 150, 84) }, // kept 2 pixels from the left
        // nothing to draw, or no room to draw it in
        { QSize(0, 0), thumb, QRect() },
        { QSize(50, 0), thumb, QRect() },
        { QSize(400, 100), QSize(10, 10), QRect() },
    };
    for (const auto &[picture, bevel, image] : cases) {
        // FitPicture is a static function, so the sizing can be checked without any widget.
        const QRect r = TzqPhoto::FitPicture(picture, bevel);
        EXPECT_EQ(r, image) << picture.width() << "x" << picture.height() << " in " << bevel.width() << "x"
                            << bevel.height() << " gives " << r.x() << "," << r.y() << " " << r.width() << "x"
                            << r.height();
    }
}

TEST(ZqPhotoFit, ThumbnailDrawsItsPictureFrameAndCaption)
{
    TzqPhoto photo;
    // The default thumbnail is 120 wide, so the wide picture gets the same 104x26 rectangle as the
    // first FitPicture case.
    EXPECT_EQ(photo.width(), 120);
    QPixmap wide(400, 100);
    wide.fill(Qt::red);
    photo.SetPicture(wide);
    EXPECT_EQ(photo.ImageRect().size(), QSize(104, 26));
    EXPECT_EQ(photo.CaptionRect().top(), 98);
    EXPECT_EQ(photo.CaptionRect().height(), 17);

    photo.SetSelected(true);
    EXPECT_TRUE(photo.Selected());
    // Pixels are read from a grab of the widget: (60, 10) lies in the frame above the image, (60,
    // 50) inside the image and (60, 106) in the caption area.
    const QImage selected = photo.grab().toImage();
    EXPECT_EQ(selected.pixelColor(60, 10), photo.palette().color(QPalette::Highlight));
    EXPECT_EQ(selected.pixelColor(60, 50), QColor(Qt::red));
    EXPECT_EQ(selected.pixelColor(60, 106), QColor(0xFF, 0xFB, 0xF0));

    photo.SetSelected(false);
    // Deselecting removes the highlight from the frame.
    EXPECT_NE(photo.grab().toImage().pixelColor(60, 10), photo.palette().color(QPalette::Highlight));
}

class ZqImageBoxMouse : public testing::Test
{
protected:
    void SetUp() override
    {
        // The box is wide enough for the three thumbnails to fit in one row.
        box.resize(600, 200);
        QPixmap pic(40, 30);
        pic.fill(Qt::darkGreen);
        a = box.AddPhoto(pic, u"jpg"_s, 1, u"正面"_s);
        b = box.AddPhoto(pic, u"png"_s, 2, u"铭牌"_s);
        // c has a null pixmap, to check what the box shows for a picture that cannot be drawn.
        c = box.AddPhoto(QPixmap(), u"gif"_s, 3, u"背面"_s);
        // The photo menu gets an item so that it has something to show when a right click opens
        // it.
        box.PhotoMenu->AddItem(u"打开"_s, false, {});
        box.show();
    }
    QList<TzqPhoto *> Selected() const
    {
        QList<TzqPhoto *> out;
        for (TzqPhoto *p : box.Photos())
            if (p->Selected())
                out << p;
        return out;
    }

    TzqImageBox box;
    TzqPhoto *a, *b, *c;
};

TEST_F(ZqImageBoxMouse, ArrangeLinesThePhotosUpFromTheLeft)
{
    EXPECT_FALSE(a->isVisibleTo(&box)); // hidden until arranged
    box.Arrange();
    EXPECT_EQ(box.Photos(), (QList<TzqPhoto *> { a, b, c }));
    // The photos are expected 140 pixels apart from a 10-pixel margin, in the order they were
    // added.
    const int lefts[] = { 10, 150, 290 };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(box.Photos().at(i)->pos(), QPoint(lefts[i], 10));
        EXPECT_TRUE(box.Photos().at(i)->isVisibleTo(&box));
    }
    EXPECT_EQ(b->Id(), 2);
    EXPECT_EQ(b->Ext(), u"png"_s);
    EXPECT_EQ(b->Caption(), u"铭牌"_s);
    EXPECT_FALSE(c->Picture().isNull()); // stands in for a picture that cannot be shown
}

TEST_F(ZqImageBoxMouse, PressingSelectsOnePhotoAndTheEmptyAreaDeselects)
{
    box.Arrange();
    QSignalSpy changed(&box, &TzqImageBox::selectionChanged);
    EXPECT_EQ(box.SelectedPhoto(), nullptr);

    // Clicks are placed inside the thumbnails; a second click on the photo already selected must
    // not emit selectionChanged again.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(Selected(), QList<TzqPhoto *> { b });
    EXPECT_EQ(changed.count(), 1);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(50, 50)); // already selected: no news
    EXPECT_EQ(changed.count(), 1);
    // the right button selects too, then opens the photo menu beside the pointer
    QTest::mouseClick(c, Qt::RightButton, {}, QPoint(20, 30));
    EXPECT_EQ(Selected(), QList<TzqPhoto *> { c });
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(box.PhotoMenu->isVisible());
    // The menu is expected at the pointer (20, 30) moved by (10, 15) in c's coordinates.
    EXPECT_EQ(box.PhotoMenu->pos(), c->mapToGlobal(QPoint(30, 45)));
    box.PhotoMenu->hide();

    // With every photo selected, SelectedPhoto reports the first of them.
    box.SelectAll(true);
    EXPECT_EQ(Selected().size(), 3);
    EXPECT_EQ(box.SelectedPhoto(), a);
    // right on the empty area keeps the selection, left clears it; both tell
    QTest::mouseClick(box.widget(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(Selected().size(), 3);
    EXPECT_EQ(changed.count(), 3);
    QTest::mouseClick(box.widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(Selected().isEmpty());
    EXPECT_EQ(changed.count(), 4);

    TzqPhoto *opened = nullptr;
    QObject::connect(&box, &TzqImageBox::photoDoubleClicked, [&](TzqPhoto *p) { opened = p; });
    // The release after the double click completes the click sequence the box listens for.
    QTest::mouseDClick(a, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseRelease(a, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(opened, a);

    const QPointer<TzqPhoto> gone(a);
    // Clear empties the list and the selection, emitting once for the double click that selected a
    // and once for the clear, which makes six.
    box.Clear();
    EXPECT_TRUE(box.Photos().isEmpty());
    EXPECT_EQ(box.SelectedPhoto(), nullptr);
    EXPECT_EQ(changed.count(), 6); // the double click selected a first
    // The photos are removed with deferred deletion, so the posted DeferredDelete events must run
    // before the QPointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

// Picture window

class ImageWindow : public testing::Test
{
protected:
    // A tool button in a tool bar is hidden through its action, so visibility is read from the
    // action whose widget is this button; a button not in the tool bar counts as hidden.
    bool ButtonShown(const QToolButton *button) const
    {
        for (QAction *action : dlg.ToolBar1->actions())
            if (dlg.ToolBar1->widgetForAction(action) == button)
                return action->isVisible();
        return false;
    }

    // The members are destroyed in reverse order, so the dialog goes first and the scripted
    // prompter outlives it.
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    TImageDlgFrm dlg;
};

TEST_F(ImageWindow, HasItsButtonsAndOffersEveryReadableFormat)
{
    EXPECT_EQ(dlg.objectName(), u"ImageDlgFrm"_s);
    EXPECT_EQ(dlg.windowTitle(), u"图像"_s);
    const std::pair<const QToolButton *, QString> buttons[] = {
        { dlg.LoadBtn1, u"载入    "_s }, { dlg.SaveBtn1, u"输出"_s },   { dlg.ClearBtn1, u"清除"_s },
        { dlg.OkBtn1, u"确定"_s },       { dlg.CancelBtn1, u"取消"_s },
    };
    for (const auto &[button, text] : buttons) {
        EXPECT_EQ(button->text(), text);
        EXPECT_TRUE(ButtonShown(button)) << text.toStdString();
    }
    // The zoom buttons are in the tool bar but hidden.
    EXPECT_FALSE(ButtonShown(dlg.ZoomInBtn1));
    EXPECT_FALSE(ButtonShown(dlg.ZoomOutBtn1));

    // The filter lists JPEG first, then an entry for every image format Qt can read, so PNG and
    // BMP must be in it.
    const QString filter = TImageDlgFrm::FileFilter();
    EXPECT_TRUE(filter.startsWith(u"JPEG Image File (*.jpg *.jpeg);;所有图像 ("_s)) << filter.toStdString();
    EXPECT_TRUE(filter.contains(u"*.png"_s)) << filter.toStdString();
    EXPECT_TRUE(filter.contains(u"*.bmp"_s)) << filter.toStdString();
}

TEST_F(ImageWindow, LoadsAPictureKeepsItsExtensionGrowsToShowItAndWritesItOut)
{
    QImage image(500, 400, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The upper-case extension checks that Ext stores the extension in lower case.
    const QString path = dir.filePath(u"铭牌.PNG"_s);
    ASSERT_TRUE(image.save(path, "PNG"));
    // The dialog starts smaller than the picture and is expected to grow to 530x500 to show all
    // 500x400 pixels.
    dlg.resize(480, 360);
    prompter.QueueFile(path);
    dlg.LoadBtn1->click();
    EXPECT_EQ(dlg.Picture().size(), QSize(500, 400));
    EXPECT_EQ(dlg.Ext(), u"png"_s);
    EXPECT_EQ(dlg.Image1->pixmap().size(), QSize(500, 400));
    EXPECT_EQ(dlg.size(), QSize(530, 500));
    // Only the queued file choice is recorded; a good load shows no message.
    EXPECT_EQ(prompter.Entries().size(), 1);
    // a file that is no picture is reported and changes nothing
    QFile junk(dir.filePath(u"说明.png"_s));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    // A file with a picture extension but no picture data is refused with a message naming it, and
    // the old picture and extension stay.
    prompter.QueueFile(junk.fileName());
    dlg.LoadBtn1->click();
    EXPECT_EQ(dlg.Picture().size(), QSize(500, 400));
    EXPECT_EQ(dlg.Ext(), u"png"_s);
    EXPECT_TRUE(prompter.LastText().contains(junk.fileName())) << prompter.LastText().toStdString();
    // written out, and a name without extension gets the picture's own
    prompter.QueueFile(dir.filePath(u"副本"_s));
    dlg.SaveBtn1->click();
    EXPECT_EQ(QImage(dir.filePath(u"副本.png"_s)).size(), QSize(500, 400));

    // A folder that does not exist makes the save fail, and the failure is reported.
    prompter.QueueFile(dir.filePath(u"没有的文件夹/副本.png"_s));
    dlg.SaveBtn1->click();
    EXPECT_TRUE(prompter.LastText().contains(u"不能保存图像文件"_s)) << prompter.LastText().toStdString();

    dlg.ClearBtn1->click();
    EXPECT_TRUE(dlg.Picture().isNull());
    EXPECT_EQ(dlg.Ext(), QString());
}

TEST_F(ImageWindow, OkAsksTheConfirmCallbackWithThePicture)
{
    QPixmap picture(30, 20);
    picture.fill(Qt::green);
    // The given extension is stored in lower case.
    dlg.SetPicture(picture, u"PNG"_s);
    EXPECT_EQ(dlg.Ext(), u"png"_s);

    int asked = 0;
    QSize seen;
    dlg.OnConfirm = [&](const QPixmap &p) {
        ++asked;
        seen = p.size();
        return false;
    };
    // The result is set to Rejected first, so an Accepted left by an earlier click cannot hide a
    // refusal.
    dlg.setResult(QDialog::Rejected);
    dlg.OkBtn1->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(seen, QSize(30, 20));
    EXPECT_EQ(dlg.result(), QDialog::Rejected);

    // A callback that returns true lets OK accept the dialog.
    dlg.OnConfirm = [&](const QPixmap &) { return true; };
    dlg.OkBtn1->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // With no callback OK accepts at once.
    dlg.OnConfirm = nullptr;
    dlg.setResult(QDialog::Rejected);
    dlg.OkBtn1->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // Cancel rejects whatever the earlier result was.
    dlg.CancelBtn1->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

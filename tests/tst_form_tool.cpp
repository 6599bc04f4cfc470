// Filling in a form on the page: editors placed over the fields by clicks
// and Tab, keys, buttons, undo, and the values read back from the saved
// file with the engine and with mutool.
#include "support/FormPdfFixtures.h"
#include "support/PageOnScreen.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"

#include "core/Facilities.h"
#include "core/PdfEngine.h"
#include "document/PDFDocument.h"
#include "session/DocumentSession.h"
#include "session/FormFields.h"
#include "tools/AnnotationTool.h"
#include "tools/FormBar.h"
#include "tools/FormTool.h"
#include "view/PDFView.h"
#include "workflow/DocumentSaver.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {
// Set before main() builds the application, since the platform plugin is loaded then. The windows,
// focus changes and clicks below work in memory without a screen.
const bool offscreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// A small reader put together from the real parts, so that a click or key travels from the page
// view through the form tool to the session, as it would in use. The order of the members matters:
// the session needs the document, and the view, tools, bar and saver need the session. They are
// built from the top down and destroyed from the bottom up, so nothing outlives what it refers to.
struct Reader
{
    PDFDocument document;
    DocumentSession session{document};
    QWidget window; // the bar above the page, as the reader's window has it
    PDFView view{session};
    AnnotationTool annotations{session, nullptr, &view};
    FormTool tool{session};
    FormBar bar{session};
    DocumentSaver saver{session, &view};
    // The last status message, where the tests look for the reason when a click is turned down.
    QString status;

    Reader()
    {
        view.setDocument(&document);
        auto *layout = new QVBoxLayout(&window);
        // Adding the bar and the view makes the window their parent. Both are declared after it
        // and so are destroyed first, which takes them off its list of children before it would
        // delete them itself.
        layout->addWidget(&bar);
        layout->addWidget(&view, 1);
        window.resize(900, 1000);
        window.show();
        window.activateWindow();
        // Key events and the focus checks need an active window; without the wait, focusWidget()
        // could still be null when a test begins.
        QTest::qWaitForWindowActive(&window);
        tool.attach();
        // Hands each form change over as a step in the annotations' history. That is why the tests
        // undo form changes through the annotation tool.
        tool.setStepRecorder([this](std::function<bool(bool, QString *)> apply) {
            annotations.recordStep(std::move(apply));
        });
        QObject::connect(&bar, &FormBar::highlightToggled, &tool, &FormTool::setHighlightFields);
        QObject::connect(&session, &DocumentSession::statusMessage, [this](const QString &text) { status = text; });
    }

    // Closes the document in the destructor body, while the view, tool and bar still exist to
    // react to it. The members are destroyed after that.
    ~Reader() { document.close(); }

    // Both waits are needed: one for the page's picture, the other for the field lists, which
    // arrive on their own schedule. place() and field() find nothing until the lists are read.
    // Each wait gives up after 10 seconds, and open() then returns false.
    bool open(const QString &path)
    {
        if (!document.load(path))
            return false;
        return QTest::qWaitFor([&] { return !view.isRendering() && !view.currentPixmap().isNull(); }, 10000)
               && QTest::qWaitFor([&] { return session.formFields().allPagesRead(); }, 10000);
    }

    // Pages count from 1 here, while the engine's calls count from 0. nth goes down just when the
    // name matches, so place("colour", 1, 1) passes the first button and returns the second. A
    // name that is not found gives a default Place.
    FormFields::Place place(const QString &name, int page = 1, int nth = 0) const
    {
        for (const PdfFormField &field : session.formFields().pageFields(page)) {
            if (field.name == name && nth-- == 0)
                return {page, field.id};
        }
        return {};
    }
    // Looks the field up in the session at each call, so the tests see the value as it is now and
    // not as it was when the file was opened.
    const PdfFormField *field(const QString &name, int page = 1, int nth = 0) const
    {
        return session.formFields().field(place(name, page, nth));
    }
    // Empty when no field has the focus, which lets a list of visited names show a gap instead of
    // crashing.
    QString focusedName() const
    {
        const PdfFormField *focused = session.formFields().field(tool.focusedField());
        return focused ? focused->name : QString();
    }
    // Where the middle of a field shows on screen, as a user would aim.
    QPoint middleOf(const QString &name, int page = 1, int nth = 0) const
    {
        // A missing field gives (-1, -1), a point outside the page area, so a check that the area
        // contains it fails.
        const PdfFormField *target = field(name, page, nth);
        return target ? view.viewportPositionOf(page, target->rect.center()).toPoint() : QPoint(-1, -1);
    }
    // Sends a real mouse click to the page area, so finding the field under the pointer is tested
    // too. It aims at fields of page 1, which must be in view.
    void click(const QString &name, int nth = 0)
    {
        QTest::mouseClick(pageArea(view), Qt::LeftButton, Qt::NoModifier, middleOf(name, 1, nth));
    }
};

// An outside look at the saved file. If mutool does not run, the text is empty and the contains()
// checks on it fail.
QString mutoolShow(const QString &path, const QString &what)
{
    QProcess mutool;
    mutool.start(QStringLiteral("mutool"), {QStringLiteral("show"), path, what});
    mutool.waitForFinished(30000);
    return QString::fromLatin1(mutool.readAllStandardOutput());
}

} // namespace

class TestFormTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyKindFilledThroughThePage();
    void tabGoesThroughTheFieldsAcrossPages();
    void keysOfCheckBoxesAndRadioButtons();
    void readOnlyFieldsTakeNothing();
    void buttonsResetOrSayWhyNot();
    void formChangesUndoAndRedo();
    void editorSitsOverItsField_data();
    void editorSitsOverItsField();
    void typingCountsAsAChangeAtOnce();
    void formBarTellsWhatTheFormHolds_data();
    void formBarTellsWhatTheFormHolds();
    void highlightTintsTheFields();
    void passwordsShowAsDots();

private:
    // Writes the form into the test's own directory and returns the path. Each Reader works on its
    // own file, so saving in one test does not disturb another.
    QString fixture(const QString &name, const FormPdfFixtures::Options &options = {})
    {
        return FormPdfFixtures::writeEveryKind(_dir.filePath(name), options);
    }
    QTemporaryDir _dir;
};

// The mode is set once, as no test here changes it. Skipping at this point skips the whole class
// when the engine module is not built.
void TestFormTool::initTestCase()
{
    useEngineMode(EngineMode::Full);
    if (!facilities().full_engine)
        QSKIP("The MuPDF engine module is not built");
}

// Keys and clicks only, then Save: the file holds every value.
void TestFormTool::everyKindFilledThroughThePage()
{
    Reader reader;
    const QString file = fixture(QStringLiteral("fill.pdf"));
    QVERIFY(reader.open(file));

    reader.click(QStringLiteral("name"));
    // The type of the editor follows the kind of field: a line edit for text, a plain text edit
    // for several lines, a combo box and a list widget for the choices. The casts check this, and
    // a null means the wrong kind was opened.
    auto *line = qobject_cast<QLineEdit *>(reader.tool.editor());
    QVERIFY(line);
    QCOMPARE(QApplication::focusWidget(), line);
    QTest::keyClicks(line, QStringLiteral("Ada Lovelace"));
    // Tab does two things: it puts the text into the field and opens the next field's editor. The
    // old editor pointer is not used after it.
    QTest::keyClick(line, Qt::Key_Tab);
    QCOMPARE(reader.focusedName(), QStringLiteral("pin"));
    auto *pin = qobject_cast<QLineEdit *>(reader.tool.editor());
    QVERIFY(pin);
    QCOMPARE(pin->echoMode(), QLineEdit::Password); // typed, never shown
    // The field allows 4 characters, so the editor itself stops the typing: of "123456" the last
    // two keys have no effect.
    QTest::keyClicks(pin, QStringLiteral("123456"));
    QCOMPARE(pin->text(), QStringLiteral("1234"));
    QTest::keyClick(pin, Qt::Key_Tab);
    auto *notes = qobject_cast<QPlainTextEdit *>(reader.tool.editor());
    QVERIFY(notes);
    QTest::keyClicks(notes, QStringLiteral("one"));
    // In a field of several lines Return is part of the text. Escape is used to leave instead, and
    // it keeps what was typed, as the saved "one" and "two" show.
    QTest::keyClick(notes, Qt::Key_Return);
    QTest::keyClicks(notes, QStringLiteral("two"));
    QTest::keyClick(notes, Qt::Key_Escape);
    QVERIFY(!reader.tool.editor());
    // The keyboard goes back to the page when an editor closes, so Tab and Space keep working
    // without another click.
    QCOMPARE(QApplication::focusWidget(), pageKeyTarget(reader.view));

    // Check boxes and radio buttons open no editor; the click itself changes them. The 1 in the
    // next call picks the second "colour" button, Blue.
    reader.click(QStringLiteral("agree"));
    reader.click(QStringLiteral("colour"), 1);
    reader.click(QStringLiteral("country"));
    auto *country = qobject_cast<QComboBox *>(reader.tool.editor());
    QVERIFY(country && country->isEditable());
    QCOMPARE(country->count(), 2);
    // The editor starts with the field's value, "France", so it is selected first to let the
    // typing replace it.
    country->lineEdit()->selectAll();
    QTest::keyClicks(country->lineEdit(), QStringLiteral("Spain"));
    QTest::keyClick(country->lineEdit(), Qt::Key_Return);
    QVERIFY(!reader.tool.editor());

    reader.click(QStringLiteral("fruits"));
    auto *fruits = qobject_cast<QListWidget *>(reader.tool.editor());
    QVERIFY(fruits);
    // The plain click selects Apple alone, and the click with Ctrl adds Cherry to it. Without the
    // modifier the second click would replace the first choice.
    QTest::mouseClick(fruits->viewport(), Qt::LeftButton, Qt::NoModifier,
                      fruits->visualItemRect(fruits->item(0)).center());
    QTest::mouseClick(fruits->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      fruits->visualItemRect(fruits->item(2)).center());
    // Typed into the first widget of "city": the one on page 2 shows it too.
    reader.click(QStringLiteral("city"));
    // There is no Return or Tab after this, so the text is still in the open editor when the save
    // begins.
    QTest::keyClicks(reader.tool.editor(), QStringLiteral("Paris"));

    QVERIFY(reader.session.changes().hasUnsavedChanges());
    QVERIFY(reader.saver.save()); // what is still in the editor goes in first
    QVERIFY(!reader.session.changes().hasUnsavedChanges());

    QString error;
    // Opens the saved file as a new document straight from the engine, so the values cannot come
    // from what the reader still holds in memory.
    auto saved = facilities().full_engine->open(file, &error);
    QVERIFY2(saved, qPrintable(error));
    QList<PdfFormField> page1, page2;
    QVERIFY(saved->pageFormFields(0, &page1, &error));
    QVERIFY(saved->pageFormFields(1, &page2, &error));
    QHash<QString, QString> values;
    // Collects the values by name. The two radio buttons share theirs, so the on-state is added to
    // the key, as in "colour:Red". For other names on both pages the later one wins, so "city" is
    // judged by its widget on page 2.
    for (const PdfFormField &field : page1 + page2) {
        if (field.kind == PdfFieldKind::RadioButton)
            values[field.name + QLatin1Char(':') + field.on_state] = field.value;
        else if (field.kind == PdfFieldKind::ListBox)
            values[field.name] = field.selected.join(QLatin1Char(','));
        else
            values[field.name] = field.value;
    }
    QCOMPARE(values.value("name"), QStringLiteral("Ada Lovelace"));
    QCOMPARE(values.value("pin"), QStringLiteral("1234"));
    QCOMPARE(values.value("notes"), QStringLiteral("one\ntwo"));
    QCOMPARE(values.value("agree"), QStringLiteral("Yes"));
    QCOMPARE(values.value("colour:Red"), QStringLiteral("Off"));
    QCOMPARE(values.value("colour:Blue"), QStringLiteral("Blue"));
    QCOMPARE(values.value("country"), QStringLiteral("Spain"));
    QCOMPARE(values.value("fruits"), QStringLiteral("a,Cherry"));
    QCOMPARE(values.value("city"), QStringLiteral("Paris"));
    QCOMPARE(values.value("locked"), QStringLiteral("fixed"));

    // Every reader sees them: the values and their appearances are in the file.
    auto idOf = [&](const QString &name) {
        // The names looked up below occur once on page 1, so the first match is the right one. An
        // unknown name gives an empty string.
        for (const PdfFormField &field : page1) {
            if (field.name == name)
                return QString::number(field.id);
        }
        return QString();
    };
    QVERIFY(mutoolShow(file, idOf("name")).contains(QStringLiteral("/V (Ada Lovelace)")));
    QVERIFY(mutoolShow(file, idOf("agree")).contains(QStringLiteral("/AS /Yes")));
    QVERIFY(mutoolShow(file, idOf("fruits")).contains(QStringLiteral("/V [ (a) (Cherry) ]")));
    QVERIFY(mutoolShow(file, idOf("country")).contains(QStringLiteral("/AP")));
}

void TestFormTool::tabGoesThroughTheFieldsAcrossPages()
{
    Reader reader;
    // With continuous scrolling both pages lie in one long view, so moving to page 2 is a matter
    // of scrolling.
    reader.view.setContinuousScrolling(true);
    QVERIFY(reader.open(fixture(QStringLiteral("tabs.pdf"))));
    // Rows from the top, each from the left; the read-only field is passed over.
    const QStringList expected = {"name", "pin", "notes", "agree", "colour", "colour", "fruits", "country",
                                  "city", "email", "reset", "submit", "city", "email", "last", "name"};
    // Tab is first pressed with the page itself focused and no field chosen, which must lead to
    // the first field.
    QWidget *page = pageKeyTarget(reader.view);
    page->setFocus();
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
        // Fields such as check boxes and buttons have no editor, and there the page receives the
        // keys. The receiver is therefore chosen again at each step.
        QWidget *target = reader.tool.editor() ? reader.tool.editor() : page;
        QTest::keyClick(target, Qt::Key_Tab);
        visited << reader.focusedName();
        // Page 1 has 13 widgets, and the read-only one is passed over, so indexes 0 to 11 are on
        // page 1 and index 12 is "city", the first stop on page 2.
        if (i == 12) {
            // The second page's field is scrolled into view.
            QCOMPARE(reader.tool.focusedField().page, 2);
            QVERIFY(QTest::qWaitFor([&] {
                return pageArea(reader.view)->rect().contains(reader.middleOf("city", 2));
            }));
            QVERIFY(reader.tool.editor()->isVisible());
            QVERIFY(reader.tool.editor()->geometry().contains(reader.middleOf("city", 2)));
        }
    }
    // The 16 stops are 12 on page 1, 3 on page 2 and then "name" again, which shows that Tab wraps
    // round at the end of the document.
    QCOMPARE(visited, expected);
    // And back again, from the first field to the last of the document.
    QTest::keyClick(reader.tool.editor(), Qt::Key_Backtab);
    QCOMPARE(reader.focusedName(), QStringLiteral("last"));
    QTest::keyClick(reader.tool.editor(), Qt::Key_Backtab);
    QCOMPARE(reader.focusedName(), QStringLiteral("email"));
    // "email" exists on both pages, so the name alone does not prove that Backtab stayed on page
    // 2.
    QCOMPARE(reader.tool.focusedField().page, 2);
}

void TestFormTool::keysOfCheckBoxesAndRadioButtons()
{
    Reader reader;
    QVERIFY(reader.open(fixture(QStringLiteral("keys.pdf"))));
    // Gives the focus without a click, since a click would already tick the box.
    QVERIFY(reader.tool.focusField(reader.place("agree")));
    QWidget *page = pageKeyTarget(reader.view);
    QCOMPARE(QApplication::focusWidget(), page);
    QTest::keyClick(page, Qt::Key_Space);
    QVERIFY(reader.field("agree")->isChecked());
    QTest::keyClick(page, Qt::Key_Space);
    QVERIFY(!reader.field("agree")->isChecked());

    // Focusing a radio button does not choose it. The arrow key then moves to its neighbour and
    // chooses that one in a single press, which also turns the others off.
    QVERIFY(reader.tool.focusField(reader.place("colour", 1, 0)));
    QTest::keyClick(page, Qt::Key_Right);
    QVERIFY(reader.field("colour", 1, 1)->isChecked());
    QVERIFY(!reader.field("colour", 1, 0)->isChecked());
    QTest::keyClick(page, Qt::Key_Left);
    QVERIFY(reader.field("colour", 1, 0)->isChecked());
    QVERIFY(!reader.field("colour", 1, 1)->isChecked());
    QTest::keyClick(page, Qt::Key_Escape);
    QVERIFY(!reader.tool.focusedField().isValid());
    // Space is the page's own again.
    QTest::keyClick(page, Qt::Key_Space);
    // Escape let go of the field, so this Space must leave the group as it was: Red is still
    // chosen.
    QVERIFY(reader.field("colour", 1, 0)->isChecked());
}

void TestFormTool::readOnlyFieldsTakeNothing()
{
    Reader reader;
    QVERIFY(reader.open(fixture(QStringLiteral("readonly.pdf"))));
    reader.click(QStringLiteral("locked"));
    QVERIFY(!reader.tool.editor());
    QVERIFY2(reader.status.contains(QStringLiteral("read-only")), qPrintable(reader.status));
    QCOMPARE(reader.field("locked")->value, QStringLiteral("fixed"));
    // The refusal holds for focus set by code as well as for clicks, so Tab and other callers
    // cannot open an editor here.
    QVERIFY(!reader.tool.focusField(reader.place("locked")));
    // A refused click must not mark the document as changed, or closing it would ask about saving
    // nothing.
    QVERIFY(!reader.session.changes().hasUnsavedChanges());
}

void TestFormTool::buttonsResetOrSayWhyNot()
{
    Reader reader;
    QVERIFY(reader.open(fixture(QStringLiteral("buttons.pdf"))));
    reader.click(QStringLiteral("name"));
    QTest::keyClicks(reader.tool.editor(), QStringLiteral("typed"));
    reader.click(QStringLiteral("agree")); // ends the typing, ticks the box
    reader.click(QStringLiteral("country"));
    auto *country = qobject_cast<QComboBox *>(reader.tool.editor());
    // Replaces the current "France"; typed without this, the letters would be added to it.
    country->lineEdit()->selectAll();
    QTest::keyClicks(country->lineEdit(), QStringLiteral("Germany"));
    QTest::keyClick(country->lineEdit(), Qt::Key_Return);
    QCOMPARE(reader.field("name")->value, QStringLiteral("typed"));
    QVERIFY(reader.field("agree")->isChecked());
    QCOMPARE(reader.field("country")->value, QStringLiteral("Germany"));

    reader.click(QStringLiteral("reset"));
    // Reset goes back to the defaults and does not simply clear: "name" has none and becomes
    // empty, while "country" returns to "France". The read-only "locked" keeps its value.
    QCOMPARE(reader.field("name")->value, QString());
    QVERIFY(!reader.field("agree")->isChecked());
    QCOMPARE(reader.field("country")->value, QStringLiteral("France")); // its default
    QCOMPARE(reader.field("locked")->value, QStringLiteral("fixed"));

    // The button is recognised but not carried out, and the click must say so instead of seeming
    // to do nothing.
    reader.click(QStringLiteral("submit"));
    QVERIFY2(reader.status.contains(QStringLiteral("does not send forms")), qPrintable(reader.status));
}

// A value typed, a box ticked and a reset are each one step of the undo
// history the annotations share.
void TestFormTool::formChangesUndoAndRedo()
{
    Reader reader;
    QVERIFY(reader.open(fixture(QStringLiteral("undo.pdf"))));
    reader.click(QStringLiteral("name"));
    // Five keys make one step, because the text goes into the field as a whole when Return is
    // pressed.
    QTest::keyClicks(reader.tool.editor(), QStringLiteral("first"));
    QTest::keyClick(reader.tool.editor(), Qt::Key_Return);
    reader.click(QStringLiteral("colour"), 0);
    reader.click(QStringLiteral("colour"), 1);
    QVERIFY(reader.annotations.canUndo());

    // There are three steps: the text, Red and Blue. The first undo takes Blue back and chooses
    // Red again, both in one step. The second leaves the group with no choice, the third empties
    // "name", and then nothing is left to undo.
    QVERIFY(reader.annotations.undo());
    QVERIFY(reader.field("colour", 1, 0)->isChecked());
    QVERIFY(!reader.field("colour", 1, 1)->isChecked());
    QVERIFY(reader.annotations.undo());
    QVERIFY(!reader.field("colour", 1, 0)->isChecked());
    QVERIFY(reader.annotations.undo());
    QCOMPARE(reader.field("name")->value, QString());
    QVERIFY(!reader.annotations.canUndo());
    // Redo runs in the order the changes were made: the text first, then Red.
    QVERIFY(reader.annotations.redo());
    QCOMPARE(reader.field("name")->value, QStringLiteral("first"));
    QVERIFY(reader.annotations.redo());
    QVERIFY(reader.field("colour", 1, 0)->isChecked());
}

// The rows separate turning the view from a rotation stored in the page, as the two reach the
// screen position by different ways. The stored rotation is a byte string because it goes into the
// file's text as it stands.
void TestFormTool::editorSitsOverItsField_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("turns");
    QTest::addColumn<QByteArray>("page_rotation");
    QTest::addColumn<bool>("continuous");
    QTest::addRow("as it is") << 1.0 << 0 << QByteArray("0") << false;
    QTest::addRow("zoomed in") << 2.0 << 0 << QByteArray("0") << false;
    QTest::addRow("view turned") << 1.0 << 1 << QByteArray("0") << false;
    QTest::addRow("page rotated in the file") << 1.0 << 0 << QByteArray("90") << false;
    QTest::addRow("continuous, zoomed out") << 0.6 << 0 << QByteArray("0") << true;
}

// The editor covers the field as shown, also after the view changes.
void TestFormTool::editorSitsOverItsField()
{
    QFETCH(double, zoom);
    QFETCH(int, turns);
    QFETCH(QByteArray, page_rotation);
    QFETCH(bool, continuous);
    Reader reader;
    reader.view.setContinuousScrolling(continuous);
    FormPdfFixtures::Options options;
    options.page_rotation = page_rotation;
    QVERIFY(reader.open(fixture(QStringLiteral("place.pdf"), options)));
    reader.click(QStringLiteral("name"));
    QVERIFY(reader.tool.editor());
    // The editor is already open when the zoom and the rotation change, so it has to follow its
    // field and not just start in the right place.
    reader.view.setZoomFactor(zoom);
    reader.view.rotateBy(turns);
    QVERIFY(QTest::qWaitFor([&] { return !reader.view.isRendering(); }));
    QVERIFY(reader.tool.focusField(reader.place("name"))); // scrolled back into view
    QWidget *editor = reader.tool.editor();
    const PdfFormField *name = reader.field("name");
    // The editor is moved some time after the view changes, so its place is polled. Rounding to
    // whole pixels may cost a little at either edge, hence the 2 pixels of tolerance.
    QVERIFY(QTest::qWaitFor([&] {
        const QRect shown = reader.tool.shownRect(1, name->rect).toAlignedRect();
        return editor->isVisible() && (editor->geometry().intersected(shown).width() >= shown.width() - 2);
    }));
    const QRect shown = reader.tool.shownRect(1, name->rect).toAlignedRect();
    QVERIFY2(editor->geometry().contains(shown.center()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                         .arg(editor->x())
                                                                         .arg(editor->y())
                                                                         .arg(editor->width())
                                                                         .arg(editor->height())));
    // The field's own size, 10 pt, at the scale on screen.
    const double pixels_per_point = qMax(shown.width(), shown.height()) / qMax(name->rect.width(), name->rect.height());
    // The longer sides are compared so that a quarter turn does not matter. The field is 200 by 20
    // points: shown 400 by 40 pixels, the scale is 400 / 200 = 2 and the font 20 pixels. Shown
    // upright as 20 by 200, it is 200 / 200 = 1 and the font 10 pixels.
    QCOMPARE(editor->font().pixelSize(), qRound(10 * pixels_per_point));
    // Focusing the field again must keep the open editor and not replace it, or text being typed
    // would be lost.
    QVERIFY(reader.tool.editor() == qobject_cast<QLineEdit *>(editor));
    QVERIFY(pageArea(reader.view)->rect().contains(reader.middleOf("name")));
}

// What is in an editor counts before it goes into the field: closing asks.
void TestFormTool::typingCountsAsAChangeAtOnce()
{
    Reader reader;
    QVERIFY(reader.open(fixture(QStringLiteral("typing.pdf"))));
    reader.click(QStringLiteral("name"));
    // Opening an editor is not a change yet; the first character is.
    QVERIFY(!reader.session.changes().hasUnsavedChanges());
    QTest::keyClicks(reader.tool.editor(), QStringLiteral("x"));
    QVERIFY(reader.session.changes().hasUnsavedChanges());
    // A million characters pasted are taken whole.
    auto *line = qobject_cast<QLineEdit *>(reader.tool.editor());
    reader.click(QStringLiteral("email"));
    // The click on "email" closed the first editor and opened another, so the pointer has to be
    // fetched again. The "x" went into "name" on the way, as the last check confirms.
    line = qobject_cast<QLineEdit *>(reader.tool.editor());
    // insert() adds the text in one go, as a paste does; a million key events would take far too
    // long.
    line->insert(QString(1000000, QLatin1Char('y')));
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(reader.field("email")->value.size(), 1000000);
    QCOMPARE(reader.field("name")->value, QStringLiteral("x"));
}

// "EMPTY" is a marker for the test and not PDF text: it selects the branch that builds a form
// without fields. The expected texts come from FormBar's own constants, so rewording them does not
// break the rows.
void TestFormTool::formBarTellsWhatTheFormHolds_data()
{
    QTest::addColumn<QByteArray>("form_entries");
    QTest::addColumn<QByteArray>("field_entries");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("scripts");
    QTest::addRow("plain form") << QByteArray() << QByteArray() << FormBar::FIELDS_TEXT << QString();
    QTest::addRow("with scripts") << QByteArray() << QByteArray("/AA << /K << /S /JavaScript /JS (1) >> >>")
                                  << FormBar::FIELDS_TEXT << FormBar::SCRIPTS_TEXT;
    QTest::addRow("xfa only") << QByteArray("/XFA [(template) 5 0 R]") << QByteArray("EMPTY") << FormBar::XFA_TEXT
                              << QString();
}

void TestFormTool::formBarTellsWhatTheFormHolds()
{
    QFETCH(QByteArray, form_entries);
    QFETCH(QByteArray, field_entries);
    QFETCH(QString, message);
    QFETCH(QString, scripts);
    Reader reader;
    FormPdfFixtures::Options options;
    options.form_entries = form_entries;
    QString file;
    if (field_entries == "EMPTY") {
        // An AcroForm without fields, the XFA beside it.
        QByteArray bytes = FormPdfFixtures::everyKind(options);
        // Puts an empty /Fields in front and keeps the old list under a key that means nothing to
        // a form reader. The brackets still match, and the long list need not be cut out.
        bytes.replace("/Fields [", "/Fields [] /Unused [");
        file = _dir.filePath(QStringLiteral("xfa.pdf"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The file object ends with this block, which flushes and closes it before the reader
        // opens the path.
        out.write(bytes);
    } else {
        options.name_field_entries = field_entries;
        file = fixture(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf"), options);
    }
    QVERIFY(reader.open(file));
    // The summary arrives separately from the field lists, so the wait in open() does not cover
    // it, and the bar's message depends on it.
    QVERIFY(QTest::qWaitFor([&] { return reader.session.formFields().summaryKnown(); }));
    QCOMPARE(reader.bar.message(), message);
    QCOMPARE(reader.bar.scriptText(), scripts);
    // Asks whether the button would show inside the bar, whatever the state of the window around
    // it. It is offered just when there are fields to highlight.
    QCOMPARE(reader.bar.highlightButton()->isVisibleTo(&reader.bar), message == FormBar::FIELDS_TEXT);
    reader.document.close();
    // Closing the document must clear the bar, or the next file would open under the old message.
    QCOMPARE(reader.bar.message(), QString());
}

void TestFormTool::highlightTintsTheFields()
{
    Reader reader;
    QVERIFY(reader.open(fixture(QStringLiteral("tint.pdf"))));
    const QPoint spot = reader.middleOf(QStringLiteral("email"));
    // The colour before is the reference for both directions: the tint must differ from it, and
    // switching off must bring back exactly this colour.
    const QColor before = pageAreaImage(reader.view).pixelColor(spot);
    reader.bar.highlightButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return pageAreaImage(reader.view).pixelColor(spot) != before; }));
    const QColor tinted = pageAreaImage(reader.view).pixelColor(spot);
    // On plain white paper red and blue are equal, so more blue than red shows that a bluish tint
    // was laid over the field.
    QVERIFY(tinted.blue() > tinted.red());
    reader.bar.highlightButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return pageAreaImage(reader.view).pixelColor(spot) == before; }));
}

// The page draws a password field's value as it is; the reader covers it.
void TestFormTool::passwordsShowAsDots()
{
    Reader reader;
    QVERIFY(reader.open(fixture(QStringLiteral("password.pdf"))));
    // Cuts the field's rectangle out of the page as shown on screen. Comparing whole pages would
    // also catch changes that have nothing to do with this field.
    auto shownPin = [&] {
        const PdfFormField *pin = reader.field("pin");
        return pageAreaImage(reader.view).copy(reader.tool.shownRect(1, pin->rect).toAlignedRect());
    };
    // Selects the old text first, so that the second filling replaces it; the 4-character limit
    // would otherwise leave no room for new digits. Return puts the value in and closes the
    // editor, which would cover the field in the picture.
    auto fill = [&](const QString &text) {
        reader.click(QStringLiteral("pin"));
        auto *line = qobject_cast<QLineEdit *>(reader.tool.editor());
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        return QTest::qWaitFor([&] { return !reader.view.isRendering(); });
    };
    const QImage empty = shownPin();
    QVERIFY(fill(QStringLiteral("1234")));
    QCOMPARE(reader.field("pin")->value, QStringLiteral("1234"));
    // Rules out a field that merely stays blank: the later comparison of two equal pictures would
    // pass then as well.
    QVERIFY(QTest::qWaitFor([&] { return shownPin() != empty; }));
    const QImage first = shownPin();
    // As many characters as before but different digits. If the page's own drawing showed through,
    // the two pictures would differ.
    QVERIFY(fill(QStringLiteral("9876")));
    QCOMPARE(reader.field("pin")->value, QStringLiteral("9876"));
    // Four dots either way.
    QVERIFY(QTest::qWaitFor([&] { return shownPin() == first; }));
}

// The tests use widgets, so the main() made here has to create a QApplication. The moc output
// follows because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestFormTool)
#include "tst_form_tool.moc"

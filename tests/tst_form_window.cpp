// Forms in the reader's window: the bar above the page, typing that marks
// the document changed, Undo from the window, and the question on close.
#include "support/FormPdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"
#include "support/WindowTestFixture.h"

#include "app/window/TarvikPDFReader.h"
#include "core/Facilities.h"
#include "core/PdfEngine.h"
#include "session/DocumentSession.h"
#include "session/FormFields.h"
#include "tools/AnnotationTool.h"
#include "tools/FormBar.h"
#include "tools/FormTool.h"
#include "view/PDFView.h"

#include <QAction>
#include <QLineEdit>
#include <QSystemTrayIcon>
#include <QTest>

// Takes one form through a single window session: load it, type a value, commit, undo, redo, then
// close while a second editor is still open. Each step builds on the state the last one left, so
// the order matters: without the redo, the name would be empty when the file is saved. The final
// check reopens the file from disk through the engine instead of asking the window.
class TestFormWindow : public QObject, public WindowTestFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }
    void initTestCase()
    {
        useEngineMode(EngineMode::Full);
        // A skip in initTestCase skips the tests of the class too, so they can use full_engine
        // without a null check.
        if (!facilities().full_engine)
            QSKIP("The MuPDF engine module is not built");
    }

    void formInTheWindow()
    {
        TarvikPDFReader &w = newWindow(EngineMode::Full);
        if (w.tray_icon)
            w.tray_icon->hide();
        const QString file = FormPdfFixtures::writeEveryKind(path(QStringLiteral("form.pdf")));
        w.open_file(file);
        QVERIFY(w.is_pdf_loaded);
        // The fields may still be arriving when open_file returns; the bar's text and pageFields
        // are read only after this wait.
        QVERIFY(QTest::qWaitFor([&] { return w.session->formFields().allPagesRead(); }));
        QCOMPARE(w.form_bar->message(), FormBar::FIELDS_TEXT);
        // isVisibleTo asks whether the bar would show if the window did, so it works before
        // show().
        QVERIFY(w.form_bar->isVisibleTo(&w));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Above the page.
        QVERIFY(w.form_bar->mapTo(&w, QPoint(0, 0)).y() < w.pdf_view->graphicsView()->mapTo(&w, QPoint(0, 0)).y());

        FormFields::Place name;
        for (const PdfFormField &field : w.session->formFields().pageFields(1)) {
            if (field.name == QLatin1String("name"))
                name = {1, field.id};
        }
        const QString clean_title = w.windowTitle();
        QVERIFY(w.form_tool->focusField(name));
        auto *line = qobject_cast<QLineEdit *>(w.form_tool->editor());
        QVERIFY(line);
        QTest::keyClicks(line, QStringLiteral("Grace"));
        // The star must come while typing, before Return commits the value.
        QVERIFY(w.windowTitle().startsWith(QLatin1Char('*')));
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(w.session->formFields().field(name)->value, QStringLiteral("Grace"));

        // The window's Undo takes the value back.
        QAction *undo = nullptr;
        for (QAction *action : w.annotation_tool->actions()) {
            if (action->shortcut() == QKeySequence(QKeySequence::Undo))
                undo = action;
        }
        QVERIFY(undo && undo->isEnabled());
        undo->trigger();
        QCOMPARE(w.session->formFields().field(name)->value, QString());

        QVERIFY(w.annotation_tool->redo());

        // Closing asks; Save writes also what is still in an editor.
        FormFields::Place pin = name;
        for (const PdfFormField &field : w.session->formFields().pageFields(1)) {
            if (field.name == QLatin1String("pin"))
                pin = {1, field.id};
        }
        QVERIFY(w.form_tool->focusField(pin));
        // No Return follows, so "12" exists only in the open editor when the window closes.
        QTest::keyClicks(w.form_tool->editor(), QStringLiteral("12"));
        // The answer is queued first because the question is asked inside close_current_file().
        prompts->buttons << QMessageBox::Save;
        w.close_current_file();
        QCOMPARE(prompts->records.size(), 1);
        QVERIFY(!w.is_pdf_loaded);
        QString error;
        auto saved = facilities().full_engine->open(file, &error);
        QVERIFY2(saved, qPrintable(error));
        QList<PdfFormField> fields;
        // The engine counts pages from 0, the session from 1: this is the page read above as 1.
        QVERIFY(saved->pageFormFields(0, &fields, &error));
        QStringList values;
        for (const PdfFormField &field : fields) {
            if (field.name == QLatin1String("name") || field.name == QLatin1String("pin"))
                values << field.value;
        }
        QCOMPARE(values, QStringList({"Grace", "12"}));
        // Shows that the star came from the typing and was not there after loading.
        QVERIFY(!clean_title.startsWith(QLatin1Char('*')));
    }
};

QTEST_MAIN(TestFormWindow)
#include "tst_form_window.moc"

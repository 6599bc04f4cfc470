// The Settings dialog, what its preferences do, and the exit flow of the
// main window, headless, with every box and dialog answered by the recorder.

#include "support/ObjectPdf.h"
#include "support/PageOnScreen.h"
#include "support/PdfFixtures.h"
#include "support/PromptRecorder.h"
#include "support/TestFacilities.h"

#include "app/ReaderStartup.h"
#include "app/SettingsWriteBack.h"
#include "app/window/TarvikPDFReader.h"
#include "core/Facilities.h"
#include "session/DocumentSession.h"
#include "workflow/WelcomeLabel.h"
#include "document/PDFDocument.h"
#include "view/PDFView.h"
#include "workflow/PageNumberOverlay.h"
#include "workflow/PagePositionStore.h"
#include "workflow/ReaderPreferences.h"
#include "workflow/SettingsDialog.h"
#include "workflow/SmoothScroller.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

#include <functional>

// The data tables below keep lists of positions in their columns, and QtTest carries each cell as
// a meta type. The element type is declared here so that those columns can be added and fetched.
Q_DECLARE_METATYPE(PagePositionStore::Position)

namespace {
// A new QSettings on each call, yet objects in one process that name the same organisation and
// application share their values, so a value set through one is seen through the next without a
// sync. main() points the configuration folder at a temporary one before the first call.
QSettings store() { return QSettings(QStringLiteral("MerolinExpo"), QStringLiteral("PDFReader")); }

// The lists of six bools in this file are matched to these keys by position alone. A key moved or
// inserted here must move likewise in boxes_of() and in every expected list.
const QStringList PREFERENCE_KEYS{"auto_open_last", "show_welcome",  "remember_position",
                                  "confirm_exit",   "smooth_scroll", "show_page_numbers"};

// Reads the boxes in the order of PREFERENCE_KEYS, so that the result can be compared directly
// with stored_preferences().
QList<bool> boxes_of(const SettingsDialog *dialog)
{
    return {dialog->chk_auto_open->isChecked(),        dialog->chk_show_welcome->isChecked(),
            dialog->chk_remember_position->isChecked(), dialog->chk_confirm_exit->isChecked(),
            dialog->chk_smooth_scroll->isChecked(),     dialog->chk_show_page_numbers->isChecked()};
}

// Reads the six keys from the store itself, past the dialog. The fallback text converts to true,
// as QVariant does with text other than empty, "0" or "false", so an expected false also shows
// that its key was written.
QList<bool> stored_preferences()
{
    QSettings settings = store();
    QList<bool> values;
    for (const QString &key : PREFERENCE_KEYS)
        values << settings.value(key, QStringLiteral("absent")).toBool();
    return values;
}

// `values` needs one entry for each key, in the same order, since it is read by the index of the
// key.
void store_preferences(const QList<bool> &values)
{
    QSettings settings = store();
    for (int i = 0; i < PREFERENCE_KEYS.size(); ++i)
        settings.setValue(PREFERENCE_KEYS.at(i), values.at(i));
}

// Runs the Settings dialog with `work` done on it while it is open.
void run_settings(TarvikPDFReader &window, PromptRecorder &recorder, const std::function<void(SettingsDialog *)> &work)
{
    // The callback holds `work` and the locals by reference, which works because open_settings()
    // returns only after the dialog has been dealt with. It is emptied afterwards, so that a later
    // dialog cannot call into a function that has ended.
    recorder.on_dialog = [&](QDialog *dialog) {
        auto *settings_dialog = qobject_cast<SettingsDialog *>(dialog);
        // On failure QVERIFY returns from this lambda alone: the failure is recorded, but the test
        // function goes on. The same holds for the checks inside each `work`.
        QVERIFY(settings_dialog);
        work(settings_dialog);
    };
    window.open_settings();
    recorder.on_dialog = {};
}

QStringList titles_of(const QList<PromptRecord> &records)
{
    // Keeps the order in which the prompts came, so a comparison checks the sequence of questions
    // as well as their number.
    QStringList titles;
    for (const PromptRecord &record : records)
        titles << record.title;
    return titles;
}

// Fixes whether the window has a tray icon, whatever it set up for itself, since the exit flow
// offers the tray only when there is one. The pointer is set to null after the delete so that the
// window is not left with a dangling one.
void use_tray(TarvikPDFReader &window, bool visible)
{
    delete window.tray_icon;
    window.tray_icon = nullptr;
    if (!visible)
        return;
    // Being a child of the window, the icon is deleted with it unless a later use_tray() deletes
    // it first.
    window.tray_icon = new QSystemTrayIcon(window.windowIcon(), &window);
    window.tray_icon->show();
}

bool send_wheel(QWidget *target, int vertical_delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The event carries its position twice, local to the target and global, and both have to name
    // the same point. A vertical delta of 120 is one notch of a common wheel, positive for up; the
    // pixel delta stays empty, as with a plain mouse.
    const QPointF centre(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(centre, target->mapToGlobal(centre), QPoint(), QPoint(0, vertical_delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    // sendEvent() delivers before it returns, so the event can live on the stack and its accepted
    // flag is already final in the next line.
    QCoreApplication::sendEvent(target, &event);
    return event.isAccepted();
}
} // namespace

// QtTest runs the private slots in the order declared here. A slot ending in _data fills the table
// for the slot of the same name, which then runs once for each row, and init() runs before each of
// these runs, so no row sees the settings of another. Most tests build a real main window, act on
// it and then read the store, or build a second window to stand for the next start.
class TestSettingsExit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void dialog_layout();
    void boxes_start_from_stored_values_data();
    void boxes_start_from_stored_values();
    void apply_then_cancel_keeps_applied_values();
    void ok_without_confirm_skips_next_question();
    void failed_write_shows_error_and_closes_on_ok();
    void writes_held_while_the_window_comes_up_data();
    void writes_held_while_the_window_comes_up();

    void exit_flow_data();
    void exit_flow();
    void exit_from_tray_runs_the_flow_again();
    void geometry_of_a_real_close_restores_at_next_start();

    void welcome_page_can_be_turned_off();
    void continuous_scrolling_across_restart();
    void trim_margins_across_restart();
    void last_file_and_page_across_restart_data();
    void last_file_and_page_across_restart();
    void page_positions_from_stored_value_data();
    void page_positions_from_stored_value();
    void page_positions_are_bounded();
    void page_position_written_once_the_reader_stops();
    void page_position_written_at_once_when_the_file_goes_data();
    void page_position_written_at_once_when_the_file_goes();
    void place_and_zoom_across_restart_data();
    void place_and_zoom_across_restart();
    void pages_side_by_side_across_restart_data();
    void pages_side_by_side_across_restart();
    void page_numbers_over_the_view_data();
    void page_numbers_over_the_view();
    void smooth_scrolling_data();
    void smooth_scrolling();

private:
    // One folder for the whole run, removed with the test object at the end of main(). Tests that
    // delete their files or want fresh paths for each row make a folder of their own instead.
    QTemporaryDir _files;
};

// Starts every row from an empty store, so the preferences a test does not set are at their
// defaults and a key found later was written by that test. The engine mode is global too and is
// put back here.
void TestSettingsExit::init()
{
    QSettings settings = store();
    settings.clear();
    settings.sync();
    useEngineMode(EngineMode::Full);
}

void TestSettingsExit::dialog_layout()
{
    TarvikPDFReader window;
    PromptRecorder recorder;
    run_settings(window, recorder, [&](SettingsDialog *dialog) {
        QCOMPARE(dialog->parentWidget(), &window);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(dialog->minimumSize(), QSize(600, 500));
        QCOMPARE(dialog->tabs->count(), 3);
        QCOMPARE(dialog->tabs->tabText(0), QStringLiteral("General"));
        QCOMPARE(dialog->tabs->tabText(1), QStringLiteral("View"));
        QCOMPARE(dialog->tabs->tabText(2), QStringLiteral("SyncTeX"));

        QStringList groups;
        // Stops before the SyncTeX tab, whose boxes are not part of the expected list.
        for (int tab = 0; tab < 2; ++tab) {
            // findChildren() searches the whole subtree and gives siblings in the order they were
            // added to their parent. The expected list therefore depends on the order in which the
            // dialog creates its groups and boxes.
            for (QGroupBox *group : dialog->tabs->widget(tab)->findChildren<QGroupBox *>()) {
                QStringList boxes;
                for (QCheckBox *box : group->findChildren<QCheckBox *>())
                    boxes << box->text();
                groups << QStringLiteral("%1: %2 > %3").arg(tab).arg(group->title(), boxes.join(" | "));
            }
        }
        QCOMPARE(groups, (QStringList{
                             "0: Startup Settings > Automatically open last file on startup | Show welcome page",
                             "0: File Settings > Remember file browsing position | Confirm on exit | Reload the document when the file changes",
                             "0: Tabs > Open files in new tabs | Always show the tab bar | Reopen the documents that were open when the reader closed",
                             "1: Display Settings > Smooth scrolling | Show page numbers",
                             "1: Page Colours > Keep images as they are | Darken pages in night mode"}));
        QCOMPARE(dialog->chk_confirm_exit->text(), QStringLiteral("Confirm on exit"));

        // OK, Apply, Cancel from left to right at the right edge.
        dialog->resize(700, 550);
        // The layout gives the buttons their places when the dialog is shown; before that their
        // x() values would say nothing about left and right.
        dialog->show();
        QCOMPARE(dialog->ok_btn->text(), QStringLiteral("OK"));
        QCOMPARE(dialog->apply_btn->text(), QStringLiteral("Apply"));
        QCOMPARE(dialog->cancel_btn->text(), QStringLiteral("Cancel"));
        QVERIFY(dialog->ok_btn->x() < dialog->apply_btn->x());
        QVERIFY(dialog->apply_btn->x() < dialog->cancel_btn->x());
        QVERIFY(dialog->ok_btn->x() > dialog->width() / 2);
        dialog->hide();
    });
    // The dialog is recorded as a prompt like any other, so a single title here means that no
    // message box came up beside it.
    QCOMPARE(titles_of(recorder.records), QStringList{"Settings"});
}

void TestSettingsExit::boxes_start_from_stored_values_data()
{
    QTest::addColumn<QList<bool>>("stored"); // empty: nothing stored
    QTest::addColumn<QList<bool>>("shown");
    // With nothing stored, the welcome page, the question on exit and smooth scrolling are on, and
    // the other three are off.
    QTest::newRow("fresh store") << QList<bool>{} << QList<bool>{false, true, false, true, true, false};
    // Each value is the opposite of its default in the row above, so a box that ignored the store
    // would show up here.
    QTest::newRow("every choice turned") << QList<bool>{true, false, true, false, false, true}
                                         << QList<bool>{true, false, true, false, false, true};
    QTest::newRow("all on") << QList<bool>(6, true) << QList<bool>(6, true);
}

void TestSettingsExit::boxes_start_from_stored_values()
{
    // An empty `stored` leaves the store as init() cleared it, so that row tests the defaults of
    // the dialog and not values written by the test.
    QFETCH(QList<bool>, stored);
    QFETCH(QList<bool>, shown);
    if (!stored.isEmpty())
        store_preferences(stored);
    TarvikPDFReader window;
    PromptRecorder recorder;
    recorder.dialog_results = {QDialog::Accepted};
    run_settings(window, recorder, [&](SettingsDialog *dialog) {
        QCOMPARE(boxes_of(dialog), shown);
        dialog->ok_btn->click();
    });
    // OK with nothing changed writes back what was there.
    QCOMPARE(stored_preferences(), shown);
}

void TestSettingsExit::apply_then_cancel_keeps_applied_values()
{
    TarvikPDFReader window;
    PromptRecorder recorder;
    run_settings(window, recorder, [&](SettingsDialog *dialog) {
        dialog->chk_auto_open->setChecked(true);
        dialog->chk_smooth_scroll->setChecked(false);
        dialog->apply_btn->click();
        QCOMPARE(window.status_label->text(), QStringLiteral("Settings saved"));
        // The recorder may run this without the dialog on screen, so a result still at zero counts
        // as open as well. Accepted is 1 and would fail here.
        QVERIFY(dialog->isVisible() || !dialog->result()); // still open: not accepted
        // Changed after Apply and then cancelled, so this tick must not reach the store.
        dialog->chk_show_page_numbers->setChecked(true);
        dialog->cancel_btn->click();
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    });
    // The defaults are false, true, false, true, true, false. Apply stored the first turned on and
    // the fifth turned off; the sixth, ticked after Apply, is still false because Cancel dropped
    // it.
    QCOMPARE(stored_preferences(), (QList<bool>{true, true, false, true, false, false}));
    QCOMPARE(window.status_label->text(), QStringLiteral("Settings saved"));
    QCOMPARE(recorder.records.size(), 1); // the dialog, no box

    // The next opening shows what was applied.
    run_settings(window, recorder, [&](SettingsDialog *dialog) {
        QCOMPARE(boxes_of(dialog), (QList<bool>{true, true, false, true, false, false}));
    });
}

void TestSettingsExit::ok_without_confirm_skips_next_question()
{
    TarvikPDFReader window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Without a tray icon the question about minimizing cannot come up, so the confirmation is the
    // only one left that could.
    use_tray(window, false);
    PromptRecorder recorder;
    recorder.dialog_results = {QDialog::Accepted};
    run_settings(window, recorder, [&](SettingsDialog *dialog) {
        dialog->chk_confirm_exit->setChecked(false);
        dialog->ok_btn->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    });
    QCOMPARE(store().value(QStringLiteral("confirm_exit")).toBool(), false);
    // Drops the record of the Settings dialog, so that the list checked below holds only what
    // close() asked.
    recorder.clear();
    QVERIFY(window.close());
    QVERIFY(recorder.records.isEmpty());
    QVERIFY(!window.isVisible());
}

void TestSettingsExit::failed_write_shows_error_and_closes_on_ok()
{
    TarvikPDFReader window;
    // The path is taken from the window's own settings object, so it is the very file that the
    // dialog will try to write.
    const QString path = window.settings->fileName();
    // mkpath() cannot make a folder where a file stands, so the file has to go first. A folder in
    // the way stops the write even for a user whom file permissions would not hold back.
    QFile::remove(path);
    // A folder where the store's file should be: nothing can be written.
    QVERIFY(QDir().mkpath(path));
    PromptRecorder recorder;
    recorder.dialog_results = {QDialog::Accepted};
    // Kept only to compare addresses: the dialog may be gone once run_settings() returns, so the
    // pointer is not followed after that.
    SettingsDialog *seen = nullptr;
    run_settings(window, recorder, [&](SettingsDialog *dialog) {
        seen = dialog;
        dialog->ok_btn->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted)); // closed after its error box
    });
    // Removed before the checks below, since a failing check returns at once and would leave the
    // folder in the way of the tests that follow.
    QDir(path).removeRecursively();
    QVERIFY(seen);
    // The error box comes second because it is raised while the Settings dialog is still open,
    // which is also why that dialog is its parent.
    QCOMPARE(titles_of(recorder.records), (QStringList{"Settings", "Error"}));
    const PromptRecord &error = recorder.records.at(1);
    QCOMPARE(error.kind, PromptRecord::Kind::Critical);
    QCOMPARE(error.parent, static_cast<QWidget *>(seen));
    QVERIFY2(error.text.startsWith(QStringLiteral("Failed to save settings:\n")), qPrintable(error.text));
    // Text must follow the heading, so the box also has to give a reason.
    QVERIFY(error.text.size() > QStringLiteral("Failed to save settings:\n").size());
    // The status line changes to "Settings saved" only when the write succeeds, so here it keeps
    // its text from the start.
    QCOMPARE(window.status_label->text(), QStringLiteral("Ready"));
}

// The first two rows differ in what ends the hold, the first frame or the time limit. The third
// shows that a failure is held back in the same way and then reported through the callback.
void TestSettingsExit::writes_held_while_the_window_comes_up_data()
{
    QTest::addColumn<bool>("window_drawn");
    QTest::addColumn<bool>("writable");
    QTest::newRow("window drawn") << true << true;
    QTest::newRow("window never drawn: the hold runs out") << false << true;
    QTest::newRow("store that cannot be written") << true << false;
}

// Writes asked for while the window comes up, Qt's own write-back of a
// changed value as much as an explicit one, reach the disk once the window's
// first frame is drawn (or the longest hold is over); a failed write is told
// then.
void TestSettingsExit::writes_held_while_the_window_comes_up()
{
    QFETCH(bool, window_drawn);
    QFETCH(bool, writable);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("store.ini"));
    if (!writable)
        QVERIFY(QDir().mkpath(path)); // a folder where the file should be
    // A store of its own in a fresh folder, so that nothing but this test and the object under
    // test writes to the file.
    QSettings settings(path, QSettings::IniFormat);
    SettingsWriteBack write_back(&settings);
    QWidget window;
    window.resize(200, 100);
    // Asking for the id creates the native window without showing it. Before that windowHandle()
    // would be null, and there would be no window whose first frame could be waited for.
    window.winId();
    write_back.holdUntilFirstFrame(window.windowHandle());

    // A changed value makes QSettings schedule a write of its own for the next turn of the event
    // loop. This is the write that has to be held along with the explicit sync() below.
    settings.setValue(QStringLiteral("own"), 1);
    settings.setValue(QStringLiteral("explicit"), 2);
    QList<bool> told;
    write_back.sync([&told](bool failed) { told.append(failed); });
    QCoreApplication::processEvents(); // Qt's own write-back is due by now
    QVERIFY(told.isEmpty());
    // Asks for a file and not merely for something at the path, because in the unwritable row a
    // folder stands there from the start.
    QVERIFY(!QFileInfo(path).isFile());

    if (window_drawn) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Without a frame the wait must outlast the longest hold, so it is that limit and two seconds
    // more. With a frame one second is enough.
    const int wait_ms = window_drawn ? 1000 : SettingsWriteBack::LONGEST_HOLD_MS + 2000;
    // The callback is given true for a failed write, so the expected list is the opposite of
    // `writable`: one false when the file can be written, one true when it cannot. A second report
    // would fail the comparison too.
    QTRY_COMPARE_WITH_TIMEOUT(told, QList<bool>{!writable}, wait_ms);
    if (writable) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray contents = file.readAll();
        QVERIFY(contents.contains("own=1"));
        QVERIFY(contents.contains("explicit=2"));
    }
    // Held no more: a write happens at once.
    write_back.sync([&told](bool failed) { told.append(failed); });
    // No event loop runs between the call and this check, so the second report must have been made
    // inside sync() itself.
    QCOMPARE(told.size(), 2);
}

// The stored preference brings the first question and the tray icon the second. Anything but Yes
// to the first ends the flow with the window still open. For the second only Yes goes to the tray,
// and No or a dismissed box leads to a real exit.
void TestSettingsExit::exit_flow_data()
{
    QTest::addColumn<bool>("confirm_exit");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QString>("outcome"); // "stays", "tray" or "exits"

    using Answers = QList<QMessageBox::StandardButton>;
    const QString confirm = QStringLiteral("Confirm Exit");
    const QString to_tray = QStringLiteral("Minimize to Tray");
    QTest::newRow("no confirmation, no tray") << false << false << Answers{} << QStringList{} << "exits";
    QTest::newRow("confirmed") << true << false << Answers{QMessageBox::Yes} << QStringList{confirm} << "exits";
    QTest::newRow("not confirmed") << true << false << Answers{QMessageBox::No} << QStringList{confirm} << "stays";
    // Escape stands for a box closed without a choice. It keeps the window here, while in the tray
    // question further down it lets the reader exit.
    QTest::newRow("confirmation dismissed") << true << false << Answers{QMessageBox::Escape} << QStringList{confirm}
                                            << "stays";
    QTest::newRow("to the tray") << false << true << Answers{QMessageBox::Yes} << QStringList{to_tray} << "tray";
    QTest::newRow("not to the tray") << false << true << Answers{QMessageBox::No} << QStringList{to_tray} << "exits";
    QTest::newRow("tray question dismissed") << false << true << Answers{QMessageBox::Escape} << QStringList{to_tray}
                                             << "exits";
    QTest::newRow("confirmed, then to the tray")
        << true << true << Answers{QMessageBox::Yes, QMessageBox::Yes} << QStringList{confirm, to_tray} << "tray";
    // One answer is enough although both questions are possible, because the refusal of the first
    // must keep the second from being asked.
    QTest::newRow("not confirmed, tray not offered")
        << true << true << Answers{QMessageBox::No} << QStringList{confirm} << "stays";
}

void TestSettingsExit::exit_flow()
{
    QFETCH(bool, confirm_exit);
    QFETCH(bool, tray);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(QStringList, questions);
    QFETCH(QString, outcome);

    store().setValue(QStringLiteral("confirm_exit"), confirm_exit);
    const QString file = writePdf(_files.filePath(QStringLiteral("exit.pdf")), FixtureOptions{.pages = 2});
    TarvikPDFReader window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    use_tray(window, tray);
    PromptRecorder recorder;
    window.open_file(file);
    QVERIFY(window.is_pdf_loaded);
    // Opening the file may have left records. They are cleared and the answers queued only now, so
    // that both belong to close() alone.
    recorder.clear();
    recorder.buttons = answers;

    // close() returns true only when the window accepts its close event. Going to the tray hides
    // the window but refuses the event, so it returns false just as staying open does.
    const bool closed = window.close();
    QCOMPARE(titles_of(recorder.records), questions);
    for (const PromptRecord &record : recorder.records) {
        QCOMPARE(record.kind, PromptRecord::Kind::Question);
        QCOMPARE(record.parent, static_cast<QWidget *>(&window));
        QCOMPARE(record.buttons, QMessageBox::Yes | QMessageBox::No);
        if (record.title == QStringLiteral("Confirm Exit")) {
            QCOMPARE(record.text, QStringLiteral("Are you sure you want to exit?"));
            // The defaults differ on purpose of the outcome: Enter pressed without thought keeps
            // the reader open here, and in the tray question below it keeps the program running.
            QCOMPARE(record.default_button, QMessageBox::No);
        } else {
            QCOMPARE(record.text, QStringLiteral("The program will continue running in the system tray.\n\n"
                                                 "Do you want to minimize to tray?"));
            QCOMPARE(record.default_button, QMessageBox::Yes);
        }
    }
    // init() emptied the store, so this key can be there only if the close just made has saved the
    // layout.
    const bool saved = store().contains(QStringLiteral("window_geometry"));
    // The four checks tell the outcomes apart. "stays" is not closed, visible, not saved and still
    // loaded; "tray" is the same but hidden; "exits" is closed, hidden, saved and no longer
    // loaded.
    QCOMPARE(closed, outcome == QStringLiteral("exits"));
    QCOMPARE(window.isVisible(), outcome == QStringLiteral("stays"));
    // Only a real exit saves the layout and closes the document.
    QCOMPARE(saved, outcome == QStringLiteral("exits"));
    QCOMPARE(window.is_pdf_loaded, outcome != QStringLiteral("exits"));
}

void TestSettingsExit::exit_from_tray_runs_the_flow_again()
{
    TarvikPDFReader window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    use_tray(window, true);
    PromptRecorder recorder;
    // Nothing is stored, so the confirmation is on by default and comes before the tray question.
    // That takes two answers.
    recorder.buttons = {QMessageBox::Yes, QMessageBox::Yes};
    QVERIFY(!window.close());
    QVERIFY(!window.isVisible());

    // From the tray, "Exit" (a close of the hidden window) asks both again.
    recorder.clear();
    recorder.buttons = {QMessageBox::Yes, QMessageBox::Yes};
    // QWidget::close() sends a close event to a hidden window as well, which is how the flow can
    // run a second time from the tray.
    QVERIFY(!window.close());
    QCOMPARE(titles_of(recorder.records), (QStringList{"Confirm Exit", "Minimize to Tray"}));
    QVERIFY(!window.isVisible());
    // Two trips through the flow have ended in the tray by now, and neither may save the layout.
    QVERIFY(!store().contains(QStringLiteral("window_geometry")));

    recorder.clear();
    // Yes to leaving and No to the tray is the pair of answers that ends in a real exit, so now
    // the layout is saved.
    recorder.buttons = {QMessageBox::Yes, QMessageBox::No};
    QVERIFY(window.close());
    QCOMPARE(titles_of(recorder.records), (QStringList{"Confirm Exit", "Minimize to Tray"}));
    QVERIFY(store().contains(QStringLiteral("window_geometry")));
}

void TestSettingsExit::geometry_of_a_real_close_restores_at_next_start()
{
    store().setValue(QStringLiteral("confirm_exit"), false);
    {
        // The first window lives in a block of its own, so it is destroyed before the next one is
        // built, as between two runs of the program.
        TarvikPDFReader window;
        window.show();
        use_tray(window, false);
        window.resize(1000, 700);
        // A resize can reach the window through later events, so the size is waited for. Closing
        // earlier could save the old one.
        QTRY_COMPARE(window.size(), QSize(1000, 700));
        window.toggle_night_mode();
        QVERIFY(window.close());
    }
    TarvikPDFReader restarted;
    // The second window is neither shown nor resized, so this size can come only from what its
    // constructor restored.
    QCOMPARE(restarted.size(), QSize(1000, 700));
    QVERIFY(restarted.night_mode);
}

// View > Trim Margins is off at first, and the next start, with a tab
// opened later too, trims as chosen last.
void TestSettingsExit::trim_margins_across_restart()
{
    store().setValue(QStringLiteral("confirm_exit"), false);
    {
        TarvikPDFReader window;
        QVERIFY(!window.trim_margins_action->isChecked());
        QVERIFY(!window.pdf_view->trimsMargins());
        window.trim_margins_action->trigger();
        QVERIFY(window.pdf_view->trimsMargins());
        QVERIFY(window.close());
    }
    QCOMPARE(store().value(QStringLiteral("trim_margins")).toBool(), true);
    // With this on, the second file opens in a tab of its own, so the setting has to reach a view
    // made after the start as well as the first one.
    store().setValue(QStringLiteral("open_in_new_tabs"), true);
    const QString first = writePdf(_files.filePath(QStringLiteral("first.pdf")), FixtureOptions{.pages = 2});
    const QString second = writePdf(_files.filePath(QStringLiteral("second.pdf")), FixtureOptions{.pages = 2});
    TarvikPDFReader restarted;
    restarted.show();
    use_tray(restarted, false);
    QVERIFY(restarted.trim_margins_action->isChecked());
    QVERIFY(restarted.pdf_view->trimsMargins());
    restarted.open_file(first);
    restarted.open_file(second);
    // Two files give two tabs, so the first file took the empty tab that was there and did not add
    // one beside it.
    QCOMPARE(restarted.tabs().size(), 2);
    QVERIFY(restarted.pdf_view->trimsMargins());
    restarted.trim_margins_action->trigger();
    QVERIFY(!restarted.pdf_view->trimsMargins());
    // Checked before close(), so the choice must be stored when it is made and not on the way out.
    QCOMPARE(store().value(QStringLiteral("trim_margins")).toBool(), false);
    QVERIFY(restarted.close());
}

// View > Continuous Scrolling keeps the page the reader is on, and the
// next start opens in the mode chosen last.
void TestSettingsExit::continuous_scrolling_across_restart()
{
    store().setValue(QStringLiteral("confirm_exit"), false);
    const QString path = writePdf(_files.filePath(QStringLiteral("modes.pdf")), FixtureOptions{.pages = 6});
    {
        TarvikPDFReader window;
        window.show();
        use_tray(window, false);
        QVERIFY(!window.continuous_scrolling_action->isChecked());
        QVERIFY(!window.pdf_view->continuousScrolling());
        window.open_file(path);
        window.pdf_view->goToPage(4);
        window.continuous_scrolling_action->trigger();
        QVERIFY(window.pdf_view->continuousScrolling());
        // The view and the session each hold a current page. Both are checked, since a change of
        // layout could move one of them and leave the other behind.
        QCOMPARE(window.pdf_view->currentPage(), 4);
        QCOMPARE(window.session->currentPage(), 4);
        QVERIFY(window.close());
    }
    QCOMPARE(store().value(QStringLiteral("continuous_scrolling")).toBool(), true);
    {
        TarvikPDFReader restarted;
        QVERIFY(restarted.continuous_scrolling_action->isChecked());
        QVERIFY(restarted.pdf_view->continuousScrolling());
        restarted.show();
        use_tray(restarted, false);
        restarted.open_file(path);
        // Another page than the 4 of the first run, so that a page left over from there cannot
        // pass for the right one.
        restarted.pdf_view->goToPage(5);
        restarted.continuous_scrolling_action->trigger();
        QVERIFY(!restarted.pdf_view->continuousScrolling());
        QCOMPARE(restarted.pdf_view->currentPage(), 5);
        QVERIFY(restarted.close());
    }
    QCOMPARE(store().value(QStringLiteral("continuous_scrolling")).toBool(), false);
}

void TestSettingsExit::welcome_page_can_be_turned_off()
{
    store().setValue(QStringLiteral("show_welcome"), false);
    TarvikPDFReader window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.welcome_label->text().isEmpty());
    QVERIFY(window.welcome_label->styleSheet().isEmpty()); // the plain background of the stack
    // Changing the colours must not bring the welcome text back while the preference is off.
    window.toggle_night_mode();
    QVERIFY(window.welcome_label->text().isEmpty());

    PromptRecorder recorder;
    run_settings(window, recorder, [&](SettingsDialog *dialog) {
        dialog->chk_show_welcome->setChecked(true);
        dialog->apply_btn->click();
        // At once, not at the next start.
        QVERIFY(window.welcome_label->text().contains(QStringLiteral("System Status")));
    });
}

void TestSettingsExit::last_file_and_page_across_restart_data()
{
    QTest::addColumn<bool>("auto_open");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("page");
    // The page expected is 3, where the first run left the file, only when positions are
    // remembered; with that off the file opens at page 1. In the last row a remembered position
    // alone must not open anything, and its page is not looked at.
    QTest::newRow("both on") << true << true << true << 3;
    QTest::newRow("auto-open only") << true << false << true << 1;
    QTest::newRow("neither") << false << true << false << 1;
}

void TestSettingsExit::last_file_and_page_across_restart()
{
    QFETCH(bool, auto_open);
    QFETCH(bool, remember);
    QFETCH(bool, opened);
    QFETCH(int, page);

    QTemporaryDir folder;
    const QString kept = writePdf(folder.filePath(QStringLiteral("kept.pdf")), FixtureOptions{.pages = 4});
    const QString gone = writePdf(folder.filePath(QStringLiteral("gone.pdf")), FixtureOptions{.pages = 2});
    QSettings settings = store();
    settings.setValue(QStringLiteral("confirm_exit"), false);
    settings.setValue(QStringLiteral("auto_open_last"), auto_open);
    settings.setValue(QStringLiteral("remember_position"), remember);
    settings.sync();
    // Declared outside the block so that it covers both runs; the check for no records at the end
    // speaks for the first close and the start alike.
    PromptRecorder recorder;
    {
        TarvikPDFReader window;
        window.show();
        use_tray(window, false);
        window.open_file(kept);
        window.pdf_view->setCurrentPage(3);
        QCOMPARE(window.session->currentPage(), 3);
        // After this the newest entry names a file that no longer exists. The next start has to
        // pass over it and take the one before, without a message.
        window.open_file(gone); // newest entry, then removed from disk
        QVERIFY(window.is_pdf_loaded);
        QVERIFY(window.close());
    }
    QVERIFY(QFile::remove(gone));

    // The start-up path with no file on the command line.
    ReaderStartup startup({QStringLiteral("reader")});
    startup.startMainWindow();
    TarvikPDFReader *window = startup.window();
    // startMainWindow() opens no file by itself, so the name is still empty here and the opening
    // is left to the event loop.
    QVERIFY(window->current_file.isEmpty()); // only once the event loop runs
    if (opened) {
        // The window keeps the path with the separators of the platform, so the expected one is
        // converted before it is compared.
        QTRY_COMPARE(window->current_file, QDir::toNativeSeparators(kept));
        QCOMPARE(window->session->currentPage(), page);
        QCOMPARE(window->pdf_view->currentPage(), page);
    } else {
        // Gives the event loop time to open a file wrongly; without the wait the check would pass
        // before anything could have happened.
        QTest::qWait(50);
        QVERIFY(window->current_file.isEmpty());
    }
    QVERIFY(recorder.records.isEmpty());
    // Hiding sends no close event, so the exit flow does not run and no question about the tray
    // can come up.
    window->hide();
}

void TestSettingsExit::page_positions_from_stored_value_data()
{
    using Positions = QList<PagePositionStore::Position>;
    // The column is a QVariant because the value read from the settings can be missing, text or a
    // list, and the reader of it has to cope with each.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<Positions>("positions");
    // In this row and the three after it the value as a whole is unusable, and the result is an
    // empty list, not an error.
    QTest::newRow("absent") << QVariant() << Positions{};
    QTest::newRow("not JSON") << QVariant(QStringLiteral("{{[broken")) << Positions{};
    QTest::newRow("JSON object") << QVariant(QStringLiteral("{\"/a.pdf\": 3}")) << Positions{};
    QTest::newRow("not text") << QVariant(QStringList{"/a.pdf"}) << Positions{};
    // Each entry stands or falls by itself. Of the ten, only the first and the last survive; the
    // others lack a page, have page 0, 2.5, the text "4" or a number beyond the range of int, have
    // a path that is no text, or are no objects at all. The last also shows that an escaped letter
    // in a path is decoded.
    QTest::newRow("good and bad entries")
        << QVariant(QStringLiteral("[{\"path\": \"/a.pdf\", \"page\": 3}, {\"path\": \"/b.pdf\"},"
                                   " {\"path\": \"/c.pdf\", \"page\": 0}, {\"path\": \"/d.pdf\", \"page\": 2.5},"
                                   " {\"path\": \"/e.pdf\", \"page\": \"4\"}, {\"path\": 7, \"page\": 4},"
                                   " 12, null, {\"path\": \"/f.pdf\", \"page\": 1e300},"
                                   " {\"path\": \"/\\u00e9.pdf\", \"page\": 9}]"))
        << Positions{{"/a.pdf", 3}, {QStringLiteral("/\u00e9.pdf"), 9}};
    using Pairing = SpreadLayout::Pairing;
    // Builds a position on page 2. An empty `spread` means that no usable choice was stored, which
    // differs from a default Options, the stored choice of single pages.
    const auto at = [](const char *path, std::optional<SpreadLayout::Options> spread) {
        PagePositionStore::Position position{QString::fromLatin1(path), 2};
        position.spread = spread;
        return position;
    };
    // A word that is not known, or a value that is no text, loses the spread together with its
    // "rtl" but keeps the path and the page. Without "rtl" the order is left to right.
    QTest::newRow("pages side by side")
        << QVariant(QStringLiteral("[{\"path\": \"/a.pdf\", \"page\": 2, \"spread\": \"facing\"},"
                                   " {\"path\": \"/b.pdf\", \"page\": 2, \"spread\": \"cover\", \"rtl\": true},"
                                   " {\"path\": \"/c.pdf\", \"page\": 2, \"spread\": \"single\"},"
                                   " {\"path\": \"/d.pdf\", \"page\": 2, \"spread\": \"three\", \"rtl\": true},"
                                   " {\"path\": \"/e.pdf\", \"page\": 2, \"spread\": 2}]"))
        << Positions{at("/a.pdf", SpreadLayout::Options{Pairing::Facing, false}),
                     at("/b.pdf", SpreadLayout::Options{Pairing::Cover, true}),
                     at("/c.pdf", SpreadLayout::Options{}), at("/d.pdf", std::nullopt), at("/e.pdf", std::nullopt)};
}

void TestSettingsExit::page_positions_from_stored_value()
{
    QFETCH(QVariant, stored);
    QFETCH(QList<PagePositionStore::Position>, positions);
    // The parser is given the raw value first; the list it yields is then written out and parsed
    // again, so toJson() has to keep the spread as well as path and page.
    QCOMPARE(PagePositionStore::fromStoredValue(stored), positions);
    // What is written reads back the same.
    QCOMPARE(PagePositionStore::fromStoredValue(PagePositionStore::toJson(positions)), positions);
}

void TestSettingsExit::page_positions_are_bounded()
{
    QSettings settings = store();
    PagePositionStore positions(settings);
    // With a limit of 50, which the name /doc55.pdf below relies on, this remembers files 1 to 55
    // and leaves 6 to 55. /doc10.pdf is still among them, so remembering it again moves it and
    // pushes out nothing.
    for (int file = 1; file <= PagePositionStore::MAX_FILES + 5; ++file)
        positions.remember(QStringLiteral("/doc%1.pdf").arg(file), file);
    positions.remember(QStringLiteral("/doc10.pdf"), 2); // moves to the front, no duplicate
    QCOMPARE(positions.page(QStringLiteral("/doc10.pdf")), 2);
    // page() answers 0 for a file it does not know. Real pages count from 1, so the two cannot be
    // confused.
    QCOMPARE(positions.page(QStringLiteral("/doc1.pdf")), 0); // the oldest went

    const auto stored = PagePositionStore::fromStoredValue(settings.value(PagePositionStore::KEY));
    QCOMPARE(stored.size(), PagePositionStore::MAX_FILES);
    QCOMPARE(stored.first(), (PagePositionStore::Position{QStringLiteral("/doc10.pdf"), 2}));
    // Newest first: /doc55.pdf was the last of the loop and stands second because /doc10.pdf was
    // put in front of it.
    QCOMPARE(stored.at(1).path, QStringLiteral("/doc55.pdf"));
    // A second store object on the same settings knows the page too, so it was written there and
    // not just kept in memory.
    QCOMPARE(PagePositionStore(settings).page(QStringLiteral("/doc55.pdf")), 55);
}

namespace {
// Looks at what the settings hold and not at what a PagePositionStore still keeps waiting; the
// difference between the two is what the tests below are about. It gives 0 when the path is
// absent, which no stored entry can do, as pages below 1 are dropped on reading.
int stored_page(const QSettings &settings, const QString &path)
{
    for (const auto &position : PagePositionStore::fromStoredValue(settings.value(PagePositionStore::KEY)))
        if (position.path == path)
            return position.page;
    return 0;
}
} // namespace

void TestSettingsExit::page_position_written_once_the_reader_stops()
{
    QSettings settings = store();
    PagePositionStore positions(settings);
    // The store's own timer is handed out, so the test can shorten or stop the wait instead of
    // sitting through it.
    QTimer &timer = positions.settleTimer();
    QVERIFY(timer.isSingleShot());
    QCOMPARE(timer.interval(), PagePositionStore::SETTLE_DELAY_MS);

    const QString book = QStringLiteral("/book.pdf");
    for (int page = 2; page <= 40; ++page)
        positions.rememberWhenSettled(book, page);
    // Paging through writes nothing yet, though the place is known.
    QVERIFY(timer.isActive());
    // The settings have no entry yet, while page() in the next line already answers with the
    // waiting page, so the reader sees the right place before it is written.
    QCOMPARE(stored_page(settings, book), 0);
    QCOMPARE(positions.page(book), 40);

    // Another file's place waiting is written when that file is left.
    positions.rememberWhenSettled(QStringLiteral("/other.pdf"), 7);
    // One place waits at a time: the call for the other file first wrote page 40 for the book and
    // then put its own page in the wait.
    QCOMPARE(stored_page(settings, book), 40);
    QCOMPARE(stored_page(settings, QStringLiteral("/other.pdf")), 0);

    // The wait ends: the last page, written once.
    timer.setInterval(0);
    // A running timer starts anew when its interval is set, so with 0 it fires as soon as this
    // macro lets the event loop run.
    QTRY_COMPARE(stored_page(settings, QStringLiteral("/other.pdf")), 7);
    QVERIFY(!positions.hasPending());
    // Thirty-nine calls for the book left a single entry, and the other file has the second.
    QCOMPARE(PagePositionStore::fromStoredValue(settings.value(PagePositionStore::KEY)).size(), 2);
}

void TestSettingsExit::place_and_zoom_across_restart_data()
{
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<bool>("fitted"); // left at Fit Page, not a zoom of one's own
    QTest::newRow("single page") << false << false;
    QTest::newRow("continuous") << true << false;
    QTest::newRow("single page, fit page") << false << true;
    QTest::newRow("continuous, fit page") << true << true;
}

// Left mid-page at a zoom of one's own, a file opens again at that point of
// that page and at that zoom, not at the top of the page fitted anew. Left
// at Fit Page, it opens at that page fitted whole to the window it opens in.
void TestSettingsExit::place_and_zoom_across_restart()
{
    QFETCH(bool, continuous);
    QFETCH(bool, fitted);
    if (!FULL_ENGINE_AVAILABLE())
        QSKIP("needs the full engine");
    QTemporaryDir folder;
    const QString book = writePdf(folder.filePath(QStringLiteral("book.pdf")), FixtureOptions{.pages = 5});
    QSettings settings = store();
    settings.setValue(QStringLiteral("confirm_exit"), false);
    settings.setValue(QStringLiteral("remember_position"), true);
    settings.setValue(QStringLiteral("continuous_scrolling"), continuous);
    settings.sync();
    PromptRecorder recorder;
    // Gives the page and the point on it at the top edge of the viewport. The middle of the width
    // is used, as the sides may lie beside the page.
    const auto topPoint = [](TarvikPDFReader &window) {
        const QWidget *viewport = window.pdf_view->graphicsView()->viewport();
        return window.pdf_view->pagePointAt(QPoint(viewport->width() / 2, 0));
    };
    {
        TarvikPDFReader window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        use_tray(window, false);
        window.open_file(book);
        if (fitted) {
            window.fit_to_page();
            window.pdf_view->setCurrentPage(3);
        } else {
            window.pdf_view->setZoomFactor(1.5);
            QVERIFY(window.pdf_view->goToPosition(3, QPointF(0, 300)));
        }
        // The page is drawn in the background, so place and label are read only when that is done.
        QTRY_VERIFY(!window.pdf_view->isRendering());
        if (!fitted)
            QCOMPARE(topPoint(window).page, 3);
        QCOMPARE(window.zoom_label->text(), fitted ? QStringLiteral("Fit Page") : QStringLiteral("150%"));
        QVERIFY(window.close());
    }
    TarvikPDFReader window;
    // In the fitted rows the second window is taller than the first, so a zoom factor merely
    // carried over would not fill it and only a new fit passes. The resize comes after the
    // constructor and so overrides the geometry restored from the first run.
    window.resize(1000, fitted ? 900 : 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    use_tray(window, false);
    window.open_file(book);
    // Both conditions are needed: before the first picture exists, "not rendering" could also mean
    // that the work has not begun.
    QTRY_VERIFY(!window.pdf_view->currentPixmap().isNull() && !window.pdf_view->isRendering());
    QTest::qWait(150); // past the fit an open schedules
    QCOMPARE(window.session->currentPage(), 3);
    if (fitted) {
        QTRY_VERIFY(!window.pdf_view->isRendering());
        QCOMPARE(window.pdf_view->fitMode(), FitMode::Page);
        QCOMPARE(window.zoom_label->text(), QStringLiteral("Fit Page"));
        const QRectF shown = shownPageRect(*window.pdf_view);
        const QSize room = pageAreaSize(*window.pdf_view) - QSize(20, 20);
        // The height may be off by 1.5 percent and one pixel, to allow for rounding of the zoom.
        // For a room 800 pixels high that is 13 pixels.
        QVERIFY2(std::abs(shown.height() - room.height()) <= room.height() * 0.015 + 1,
                 qPrintable(QStringLiteral("%1 of %2").arg(shown.height()).arg(room.height())));
        QVERIFY(window.close());
        return;
    }
    QCOMPARE(window.pdf_view->zoomFactor(), 1.5);
    const PageLayout::PagePoint top = topPoint(window);
    QCOMPARE(top.page, 3);
    // 300 is the height on the page that the first run went to. A few points of difference are
    // allowed, since scroll positions are whole pixels.
    QVERIFY2(std::abs(top.point.y() - 300) < 5, qPrintable(QString::number(top.point.y())));
    QVERIFY(recorder.records.isEmpty());
    QVERIFY(window.close());
}

namespace {
// A menu entry, found by its text as shown, in the menus and their submenus.
QAction *entryIn(const QList<QAction *> &actions, const QString &text)
{
    // Goes depth first and returns the first match. An action that opens a submenu is only
    // searched, not matched itself, and the mnemonic marks are removed before comparing. The
    // result is null when nothing matches.
    for (QAction *action : actions) {
        if (action->menu()) {
            if (QAction *found = entryIn(action->menu()->actions(), text))
                return found;
        } else if (action->text().remove(QLatin1Char('&')) == text) {
            return action;
        }
    }
    return nullptr;
}

// Searches the whole menu bar, so a text that occurs in two menus would give the entry of the
// earlier one.
QAction *viewEntry(TarvikPDFReader &window, const QString &text)
{
    return entryIn(window.menuBar()->actions(), text);
}

// Four pages of 200 x 300 points, the catalogue holding `entry`.
QString writeLaidOutPdf(const QString &path, const QByteArray &entry)
{
    // The references in the text are fixed numbers, so the order of the add() calls matters: the
    // catalogue is object 1, the page tree 2 and the pages 3 to 6. An empty `entry` gives a file
    // that asks for no layout.
    ObjectPdf pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R " + entry + " >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>");
    for (int page = 0; page < 4; ++page)
        pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
    return writeBytes(path, pdf.bytes());
}
} // namespace

void TestSettingsExit::pages_side_by_side_across_restart_data()
{
    QTest::addColumn<QByteArray>("entry");     // the file's /PageLayout
    QTest::addColumn<QStringList>("choices");  // View entries the reader clicks
    QTest::addColumn<QStringList>("ticked");   // ticked after the restart
    QTest::addColumn<QList<int>>("row");       // the pages beside page 3 then
    QTest::addColumn<QString>("badge");        // the page numbers over the view
    // With a cover, page 1 stands alone and 2 and 3 share a row, so page 3 has page 2 beside it.
    // Nothing is clicked, so the tick comes from the file's own request.
    QTest::newRow("as the file asks") << QByteArray("/PageLayout /TwoPageRight") << QStringList{}
                                      << QStringList{"Two Pages with Cover"} << QList<int>{2, 3}
                                      << QStringLiteral("2\u20133 / 4");
    // Without a cover the rows are 1 and 2, then 3 and 4. Reading right to left swaps the places
    // on screen, but the badge still counts upwards.
    QTest::newRow("the reader's choice")
        << QByteArray() << QStringList{"Two Pages", "Right to Left"} << QStringList{"Two Pages", "Right to Left"}
        << QList<int>{3, 4} << QStringLiteral("3\u20134 / 4");
    // The file's request has already ticked "Two Pages", so the click turns it off. After the
    // restart that choice of single pages has to win over the request, which is still in the file.
    QTest::newRow("one page where the file asks for two")
        << QByteArray("/PageLayout /TwoColumnLeft") << QStringList{"Two Pages"} << QStringList{} << QList<int>{3}
        << QStringLiteral("3 / 4");
}

// The pages shown side by side come back with the file's place; a file
// that asks for a spread of its own gets it until the reader chooses.
void TestSettingsExit::pages_side_by_side_across_restart()
{
    QFETCH(QByteArray, entry);
    QFETCH(QStringList, choices);
    QFETCH(QStringList, ticked);
    QFETCH(QList<int>, row);
    QFETCH(QString, badge);
    if (!FULL_ENGINE_AVAILABLE())
        QSKIP("needs the full engine");
    QTemporaryDir folder;
    const QString book = writeLaidOutPdf(folder.filePath(QStringLiteral("laid-out.pdf")), entry);
    QSettings settings = store();
    settings.setValue(QStringLiteral("show_page_numbers"), true);
    settings.setValue(QStringLiteral("confirm_exit"), false);
    settings.setValue(QStringLiteral("remember_position"), true);
    settings.setValue(QStringLiteral("continuous_scrolling"), false);
    settings.sync();
    PromptRecorder recorder;
    // All three entries are checked after the restart, the ones that must be off as well as those
    // that must be on.
    const QStringList entries{"Two Pages", "Two Pages with Cover", "Right to Left"};
    {
        TarvikPDFReader window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        use_tray(window, false);
        window.open_file(book);
        for (const QString &choice : choices) {
            QAction *action = viewEntry(window, choice);
            // viewEntry() gives null for a text it cannot find; checked here, that ends the test
            // with the name of the entry and not with a crash.
            QVERIFY2(action, qPrintable(choice));
            action->trigger();
        }
        QVERIFY(window.pdf_view->goToPage(3));
        QTRY_VERIFY(!window.pdf_view->isRendering());
        QVERIFY(window.close());
    }
    TarvikPDFReader window;
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    use_tray(window, false);
    window.open_file(book);
    QTRY_VERIFY(!window.pdf_view->isRendering());
    QCOMPARE(window.session->currentPage(), 3);
    for (const QString &text : entries) {
        QAction *action = viewEntry(window, text);
        QVERIFY2(action && action->isCheckable(), qPrintable(text));
        QCOMPARE(action->isChecked(), ticked.contains(text));
    }
    // The row of page 3 on screen, at one height.
    const QRectF shown = window.pdf_view->pageRectInViewport(3);
    for (int page = 1; page <= 4; ++page) {
        const QRectF rect = window.pdf_view->pageRectInViewport(page);
        // A page that is not on screen has an empty rectangle. Comparing for all four pages finds
        // one shown too many as well as one missing.
        QCOMPARE(!rect.isEmpty(), row.contains(page));
        if (!rect.isEmpty())
            QCOMPARE(rect.center().y(), shown.center().y());
    }
    // Right to left, page 4 is on the left of page 3.
    if (ticked.contains(QStringLiteral("Right to Left")))
        QVERIFY(window.pdf_view->pageRectInViewport(4).right() < shown.left());
    QCOMPARE(window.page_number_overlay->text(), badge);
    QVERIFY(recorder.records.isEmpty());
    QVERIFY(window.close());
}

void TestSettingsExit::page_position_written_at_once_when_the_file_goes_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close") << "close";
    QTest::newRow("another file") << "another file";
    QTest::newRow("exit") << "exit";
}

void TestSettingsExit::page_position_written_at_once_when_the_file_goes()
{
    QFETCH(QString, how);
    QTemporaryDir folder;
    const QString book = writePdf(folder.filePath(QStringLiteral("book.pdf")), FixtureOptions{.pages = 6});
    const QString other = writePdf(folder.filePath(QStringLiteral("other.pdf")), FixtureOptions{.pages = 2});
    QSettings settings = store();
    settings.setValue(QStringLiteral("confirm_exit"), false);
    settings.setValue(QStringLiteral("remember_position"), true);
    PromptRecorder recorder;
    TarvikPDFReader window;
    window.show();
    use_tray(window, false);
    window.open_file(book);
    // Each step replaces the place that waits to be written, so at the end page 5 is waiting and
    // the settings know nothing of it.
    for (int page = 2; page <= 5; ++page)
        window.pdf_view->setCurrentPage(page);
    // Taken from the window because positions are filed under the path as the window keeps it, and
    // taken now because the window names another file once this one is left.
    const QString key = window.current_file;
    // With the timer stopped, a page found in the settings later must have been written by leaving
    // the file. The check after it confirms that nothing was written before.
    window.page_positions->settleTimer().stop(); // no write on a timer here
    QCOMPARE(stored_page(settings, key), 0);

    if (how == QLatin1String("close")) {
        recorder.buttons << QMessageBox::Yes;
        window.close_current_file();
        QVERIFY(!window.is_pdf_loaded);
    } else if (how == QLatin1String("another file")) {
        // In the same tab, so that the book goes.
        settings.setValue(ReaderPreferences::OPEN_IN_NEW_TABS_KEY, false);
        window.open_file(other);
    } else {
        QVERIFY(window.close());
    }
    settings.sync();
    QCOMPARE(stored_page(settings, key), 5);
    // Nothing may be left waiting, or a later write could bring the old place back.
    QVERIFY(!window.page_positions->hasPending());
}

void TestSettingsExit::page_numbers_over_the_view_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestSettingsExit::page_numbers_over_the_view()
{
    QFETCH(bool, shown);
    store().setValue(QStringLiteral("show_page_numbers"), shown);
    const QString file = writePdf(_files.filePath(QStringLiteral("numbers.pdf")), FixtureOptions{.pages = 3});
    TarvikPDFReader window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The same overlay is followed from the empty window through opening to closing, so the
    // pointer is fetched once.
    PageNumberOverlay *overlay = window.page_number_overlay;
    QVERIFY(!overlay->isVisible()); // no document yet

    PromptRecorder recorder;
    window.open_file(file);
    QCOMPARE(overlay->isVisible(), shown);
    // The text is checked in both rows: it follows the page even while the preference keeps the
    // overlay hidden.
    QCOMPARE(overlay->text(), QStringLiteral("1 / 3"));
    window.pdf_view->go_next_page();
    QCOMPARE(overlay->text(), QStringLiteral("2 / 3"));
    if (shown) {
        // Inside the page area, at its lower right corner.
        const QRect area = window.pdf_view->graphicsView()->viewport()->geometry();
        QVERIFY(area.contains(overlay->geometry()));
        // Comparing the far edges with the centre places the overlay in the lower right part
        // without fixing its exact margin.
        QVERIFY(overlay->geometry().right() > area.center().x());
        QVERIFY(overlay->geometry().bottom() > area.center().y());
    }

    recorder.buttons = {QMessageBox::Yes};
    window.close_current_file();
    QVERIFY(!overlay->isVisible());
}

void TestSettingsExit::smooth_scrolling_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("glides");
    QTest::newRow("wheel down glides") << true << 0 << -120 << Qt::KeyboardModifiers() << true;
    QTest::newRow("wheel up glides") << true << 500 << 120 << Qt::KeyboardModifiers() << true;
    QTest::newRow("turned off jumps") << false << 0 << -120 << Qt::KeyboardModifiers() << false;
    QTest::newRow("ctrl passes through") << true << 0 << -120 << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    // The bar is already at its minimum, so there is no way to go and no glide may start.
    QTest::newRow("at the top going up") << true << 0 << 120 << Qt::KeyboardModifiers() << false;
}

void TestSettingsExit::smooth_scrolling()
{
    QFETCH(bool, enabled);
    QFETCH(int, start);
    QFETCH(int, delta);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, glides);

    QScrollArea area;
    // Made without a parent, because setWidget() hands it to the scroll area, which deletes it.
    // Its height of 5000 in an area of 300 leaves room for two notches either way from 500.
    auto *content = new QWidget;
    content->setFixedSize(200, 5000);
    area.setWidget(content);
    area.resize(300, 300);
    area.show();
    QScrollBar *bar = area.verticalScrollBar();
    bar->setValue(start);
    // Declared after the area, so it is destroyed first and does not outlive the widget it works
    // on.
    SmoothScroller scroller(&area);
    scroller.setEnabled(enabled);

    // The usual distance of one notch, capped at one page. With 3 lines and a single step of 20 it
    // is 60 pixels, so a delta of -120 from 0 aims at 60 and a delta of 120 from 500 aims at 440.
    const int step = std::min(QApplication::wheelScrollLines() * bar->singleStep(), bar->pageStep());
    const int target = start - (delta / 120) * step;
    // A glide answers the notch at once with its first frame and takes the
    // rest of the way later.
    const bool consumed_by_glide = [&] {
        const int before = bar->value();
        send_wheel(area.viewport(), delta, modifiers);
        // All three are needed to tell a glide from the rest: a jump is at the target at once, and
        // a wheel turn that is ignored or has no way to go leaves the bar where it was.
        return scroller.isScrolling() && bar->value() != before && bar->value() != target;
    }();
    QCOMPARE(consumed_by_glide, glides);
    if (!glides)
        return;
    // A second notch while gliding adds to the first.
    send_wheel(area.viewport(), delta, modifiers);
    QTRY_VERIFY(!scroller.isScrolling());
    // The second notch counts from the first target and not from where the bar was when it came.
    // With steps of 60 the bar ends at 120 from 0, or at 380 from 500.
    QCOMPARE(bar->value(), std::clamp(target - (delta / 120) * step, bar->minimum(), bar->maximum()));
}

int main(int argc, char **argv)
{
    // Declared first, so the folder is removed last, after the application and the test object are
    // gone.
    QTemporaryDir home;
    // The variables have to be set before the first QSettings and before QApplication, which picks
    // its platform plugin while it is built. init() clears the store before every test, so without
    // this redirection it would clear the settings of the user who runs the tests.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    useEngineMode(EngineMode::Full);
    TestSettingsExit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings_exit.moc"

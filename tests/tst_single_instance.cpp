// One reader per user and display: a second start hands its file to the
// running reader and ends; what comes over the socket is checked.

#include "app/CommandLine.h"
#include "integration/HandedRequestQueue.h"
#include "integration/InstanceMessage.h"
#include "integration/ReaderInstanceServer.h"
#include "support/PdfFixtures.h"
#include "support/SyncTexFixtures.h"
#include "integration/SyncTexIndex.h"

#include <QDialog>
#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts real reader processes that share one socket name and judges them by their output and exit
// codes; the socket server, the message format, the wait queue and the command line parser are
// also tried directly in this process. Process tests start a first reader, wait for its output and
// for its socket to answer, and only then start the next one. Server tests listen, send raw bytes
// and compare the reply with what a signal spy recorded. One temporary folder holds the PDFs,
// settings and sockets of the whole run, so each case needs a socket name of its own unless its
// server has gone.
Q_DECLARE_METATYPE(InstanceMessage)

namespace {
// A reader process with a settings folder and socket name of its own.
class ReaderProcess
{
public:
    // Two objects given the same `socket_name` can find each other, and another name keeps them
    // apart. Nothing runs until `start`.
    ReaderProcess(const QTemporaryDir &folder, const QString &socket_name)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the reader open its windows on a machine without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("MEROLIN_INSTANCE_NAME"), socket_name);
        process.setProcessEnvironment(environment);
        // Relative arguments are resolved here: `third.pdf` is later expected back as the absolute
        // path inside this folder.
        process.setWorkingDirectory(folder.path());
        // With both channels merged, one read sees messages from standard output and standard
        // error alike.
        process.setProcessChannelMode(QProcess::MergedChannels);
    }
    // A test that fails half way returns early, so the reader it started is ended here, before the
    // folder is removed.
    ~ReaderProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    // Returns without waiting for the process, which lets several starts overlap.
    void start(const QStringList &arguments) { process.start(QStringLiteral(MEROLIN_EXECUTABLE), arguments); }
    // Reads the output until it holds `text` (`times` over) or the process ends.
    bool waitForOutput(const QByteArray &text, qsizetype times = 1)
    {
        // `times` counts over everything read since the start, not since the last call, so text
        // that has already been read is found at once. False comes only from a process that has
        // ended with nothing left to read.
        while (output.count(text) < times) {
            if (process.state() == QProcess::NotRunning && !process.bytesAvailable())
                return false;
            // Returns as soon as output comes; the one second limit makes the loop look at the
            // process state again when the reader is silent.
            process.waitForReadyRead(1000);
            output += process.readAll();
        }
        return true;
    }
    QProcess process;
    // Filled by `waitForOutput` alone. A direct `process.readAll()` takes its bytes away without
    // adding them here.
    QByteArray output;
};

// Connects and hangs up without sending a byte, so the check itself hands nothing over. Callers
// repeat it until the reader listens.
bool answers(const QString &socket_name)
{
    QLocalSocket socket;
    socket.connectToServer(socket_name);
    return socket.waitForConnected(200);
}

// What the server answers to `bytes` sent as they are.
QByteArray exchange(const QString &socket_name, const QByteArray &bytes)
{
    // The server under test may live in this same thread, so after the connection nothing here may
    // block: the server can only read and answer while the event loop turns.
    QLocalSocket socket;
    socket.connectToServer(socket_name);
    // This text is neither a refusal nor `accepted`, so the caller's comparison fails and shows
    // it.
    if (!socket.waitForConnected(2000))
        return "no connection";
    QByteArray reply;
    // The answer to junk comes as the server cuts the junk short: take it
    // as it arrives, before the write fails and closes the socket.
    const auto take = [&] {
        if (socket.isOpen())
            reply += socket.readAll();
    };
    QObject::connect(&socket, &QLocalSocket::readyRead, take);
    // Only queues the bytes. What the system's socket buffer cannot take at once, as with 1 MB,
    // goes out while the loop below runs.
    socket.write(bytes);
    QElapsedTimer waited;
    waited.start();
    // Ends at the first full line of reply, when the server hangs up, or after ten seconds.
    // Whatever has arrived by then is returned, even if it is empty.
    while (!reply.contains('\n') && socket.state() != QLocalSocket::UnconnectedState && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return reply;
}

// A socket file bound and left behind, as a reader that crashed leaves it.
bool leaveStaleSocket(const QString &path)
{
    // Binding creates the file and closing the descriptor does not remove it. As `listen` is never
    // called, a later connect finds the file but nobody behind it.
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // `sun_path` is a small fixed array, so a long path is cut to fit and still ends in a NUL. A
    // cut path would bind some other file, which the existence check at the end turns into false.
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
    const bool bound = ::bind(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(descriptor);
    return bound && QFileInfo::exists(path);
}
} // namespace

// Qt Test runs `initTestCase` first and then the slots in the order declared. A slot ending in
// `_data` fills the table for its namesake, which runs once for each row.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void second_start_hands_over_and_exits_data();
    void second_start_hands_over_and_exits();
    void new_window_starts_a_separate_reader();
    void starts_at_the_same_moment_make_one_reader();
    void forward_search_goes_through_the_running_reader();
    void malformed_messages_are_ignored_data();
    void malformed_messages_are_ignored();
    void a_well_formed_message_is_taken_whole();
    void another_user_cannot_hand_over();
    void requests_wait_for_a_modal_dialog();
    void command_line_reads_the_new_options_data();
    void command_line_reads_the_new_options();
    void help_lists_the_new_options();

private:
    // Removed with all its contents when the test object goes, after the last slot.
    QTemporaryDir _folder;
    QString _first_pdf;
    // Has three pages and a space in its name, so the space has to survive the command line, the
    // socket and the output.
    QString _second_pdf;
};

void TestSingleInstance::initTestCase()
{
    // A signal spy stores arguments as variants, so the type has to be known before the first spy
    // is made.
    qRegisterMetaType<InstanceMessage>();
    QVERIFY(_folder.isValid());
    QVERIFY(QDir().mkpath(_folder.filePath(QStringLiteral("config"))));
    FixtureOptions three_pages;
    three_pages.pages = 3;
    _first_pdf = writePdf(_folder.filePath(QStringLiteral("first.pdf")));
    _second_pdf = writePdf(_folder.filePath(QStringLiteral("second file.pdf")), three_pages);
}

void TestSingleInstance::second_start_hands_over_and_exits_data()
{
    QTest::addColumn<bool>("stale_socket");
    QTest::newRow("socket free") << false;
    QTest::newRow("stale socket of a crashed reader") << true;
}

void TestSingleInstance::second_start_hands_over_and_exits()
{
    QFETCH(bool, stale_socket);
    // The flag becomes 0 or 1, giving `reader-0.socket` and `reader-1.socket`, so the rows cannot
    // meet on one file.
    const QString socket_name = _folder.filePath(QStringLiteral("reader-%1.socket").arg(stale_socket));
    if (stale_socket)
        QVERIFY(leaveStaleSocket(socket_name));

    ReaderProcess first(_folder, socket_name);
    first.start({_first_pdf});
    QVERIFY2(first.waitForOutput("PDF loaded successfully"), first.output.constData());
    // A loaded PDF says nothing about the socket, so it is tried until it takes a connection. In
    // the stale row this also shows that the reader replaced the dead file.
    QTRY_VERIFY_WITH_TIMEOUT(answers(socket_name), 30000);

    ReaderProcess second(_folder, socket_name);
    // Page 3 is the last page of this file. `third.pdf` is never written, so one start carries
    // both a good and a bad request.
    second.start({_second_pdf + QStringLiteral("#page=3"), QStringLiteral("third.pdf")});
    QVERIFY(second.process.waitForFinished(30000));
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    // The code stays 0 although `third.pdf` is refused, while the start further down whose only
    // file is missing ends with 1.
    QCOMPARE(second.process.exitCode(), 0);
    const QByteArray said = second.process.readAll();
    // The handed-over start opens no window of its own.
    QVERIFY2(!said.contains("Loading PDF file"), said.constData());
    // Each further file is handed over too; one that is not there is refused.
    QVERIFY2(said.contains("did not open " + QFile::encodeName(_folder.filePath(QStringLiteral("third.pdf")))),
             said.constData());

    QVERIFY2(first.waitForOutput("Loading PDF file: " + QFile::encodeName(_second_pdf)), first.output.constData());
    QVERIFY2(first.waitForOutput("PDF loaded successfully: 3 pages"), first.output.constData());

    // A file that is not there is refused by the running reader, and said so.
    ReaderProcess missing(_folder, socket_name);
    // The path is absolute and well formed, so the missing file is the only ground for refusal.
    missing.start({_folder.filePath(QStringLiteral("gone.pdf"))});
    QVERIFY(missing.process.waitForFinished(30000));
    QCOMPARE(missing.process.exitCode(), 1);
    QVERIFY(first.waitForOutput("Ignored a request from another start: no file at"));
    QCOMPARE(first.process.state(), QProcess::Running);
}

void TestSingleInstance::new_window_starts_a_separate_reader()
{
    const QString socket_name = _folder.filePath(QStringLiteral("reader-new-window.socket"));
    ReaderProcess first(_folder, socket_name);
    first.start({_first_pdf});
    QVERIFY2(first.waitForOutput("PDF loaded successfully"), first.output.constData());
    QTRY_VERIFY_WITH_TIMEOUT(answers(socket_name), 30000);

    ReaderProcess separate(_folder, socket_name);
    // The socket name is the one the first reader answers on, so only the option keeps this start
    // from handing its file over.
    separate.start({QStringLiteral("--new-window"), _second_pdf});
    QVERIFY2(separate.waitForOutput("PDF loaded successfully: 3 pages"), separate.output.constData());
    // A start that hands over ends by itself, so still running after the load shows that it became
    // a reader.
    QCOMPARE(separate.process.state(), QProcess::Running);
    QVERIFY(!first.output.contains(QFile::encodeName(_second_pdf)));
}

void TestSingleInstance::starts_at_the_same_moment_make_one_reader()
{
    const QString socket_name = _folder.filePath(QStringLiteral("reader-crowd.socket"));
    constexpr int STARTS = 6;
    // Held by pointer because a `QProcess` can be neither copied nor moved, which a growing vector
    // would otherwise need.
    std::vector<std::unique_ptr<ReaderProcess>> starts;
    for (int index = 0; index < STARTS; ++index) {
        const QString file = writePdf(_folder.filePath(QStringLiteral("crowd-%1.pdf").arg(index)));
        starts.push_back(std::make_unique<ReaderProcess>(_folder, socket_name));
        starts.back()->start({file});
    }
    // All but one hand over and end; the one left shows every file.
    QTRY_VERIFY_WITH_TIMEOUT(std::count_if(starts.begin(), starts.end(), [](const auto &start) {
                                 // The macro turns the event loop between tries, which is how the
                                 // process objects learn that their programs have ended. With six
                                 // starts it waits for five.
                                 return start->process.state() == QProcess::NotRunning;
                             }) == STARTS - 1,
                             60000);
    // Which start wins is left open, so the reader is found by its state; the others must have
    // ended with code 0.
    ReaderProcess *reader = nullptr;
    for (const auto &start : starts) {
        if (start->process.state() == QProcess::Running)
            reader = start.get();
        else
            QCOMPARE(start->process.exitCode(), 0);
    }
    QVERIFY(reader);
    // The winner's own file is not handed over, so six starts give five such lines.
    QVERIFY2(reader->waitForOutput("Opening a file handed over by another start", STARTS - 1),
             reader->output.constData());
}

void TestSingleInstance::forward_search_goes_through_the_running_reader()
{
    // Without the library no place can be looked up, so the case is skipped rather than failed.
    if (!SyncTexIndex::available())
        QSKIP("libsynctex is not installed here: SyncTeX is off");
    const QString socket_name = _folder.filePath(QStringLiteral("reader-synctex.socket"));
    FixtureOptions two_pages;
    two_pages.pages = 2;
    const QString pdf = writePdf(_folder.filePath(QStringLiteral("main.pdf")), two_pages);
    const QString chapter = _folder.filePath(QStringLiteral("chapter one.tex"));
    // SyncTeX data is found by name: `main.synctex.gz` lies beside `main.pdf`.
    writeBytes(_folder.filePath(QStringLiteral("main.synctex.gz")), gzip(synctexText(chapter)));

    ReaderProcess first(_folder, socket_name);
    first.start({QStringLiteral("--synctex-forward"), QStringLiteral("5:0:main.tex"), pdf});
    QVERIFY2(first.waitForOutput("Forward search: Line 5 of main.tex: page 1"), first.output.constData());
    QTRY_VERIFY_WITH_TIMEOUT(answers(socket_name), 30000);

    ReaderProcess second(_folder, socket_name);
    second.start({QStringLiteral("--synctex-forward"), QStringLiteral("3:0:") + chapter, pdf});
    QVERIFY(second.process.waitForFinished(30000));
    QCOMPARE(second.process.exitCode(), 0);
    QVERIFY2(first.waitForOutput("Forward search: Line 3 of chapter one.tex: page 2"), first.output.constData());
    // The file on screen is not opened again for it.
    QCOMPARE(first.output.count("Loading PDF file"), 1);
}

void TestSingleInstance::malformed_messages_are_ignored_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("reason");
    // Rows use a file that exists wherever they can, so that the refusal comes from the fault
    // named in the row and not from a missing file.
    const QByteArray first = QFile::encodeName(_first_pdf);
    QTest::newRow("not JSON") << QByteArray("open please\n") << QByteArray("not a request");
    QTest::newRow("a JSON array") << QByteArray("[\"" + first + "\"]\n") << QByteArray("not a request");
    // 1,048,576 bytes without a line end: the server has to refuse once 65,536 are passed, since
    // waiting for the newline would never finish.
    QTest::newRow("1 MB of junk") << QByteArray(1 << 20, 'x') << QByteArray("longer than 65536 bytes");
    QTest::newRow("1 MB line of JSON")
        << QByteArray("{\"file\":\"" + first + QByteArray(1 << 20, ' ') + "\"}\n") << QByteArray("longer than");
    QTest::newRow("path that does not exist")
        << QByteArray("{\"file\":\"/nowhere/at/all.pdf\"}\n") << QByteArray("no file at /nowhere/at/all.pdf");
    QTest::newRow("relative path") << QByteArray("{\"file\":\"first.pdf\"}\n") << QByteArray("no absolute file path");
    // The doubled backslash sends the JSON escape, so the NUL only appears once the text is
    // decoded. C calls would end the path there and see the existing `first.pdf`.
    QTest::newRow("path with a NUL")
        << QByteArray("{\"file\":\"" + first + "\\u0000x\"}\n") << QByteArray("no absolute file path");
    QTest::newRow("page as text")
        << QByteArray("{\"file\":\"" + first + "\",\"page\":\"2\"}\n") << QByteArray("the page is not a whole number");
    // JSON has one number type, so 2.5 parses well and has to be refused by value.
    QTest::newRow("page with a fraction")
        << QByteArray("{\"file\":\"" + first + "\",\"page\":2.5}\n") << QByteArray("the page is not a whole number");
    QTest::newRow("destination not text")
        << QByteArray("{\"file\":\"" + first + "\",\"dest\":[1]}\n") << QByteArray("the destination is not a name");
    // A field that is not known makes the whole message fail, even though its file is good.
    QTest::newRow("a command") << QByteArray("{\"file\":\"" + first + "\",\"exec\":\"rm -rf ~\"}\n")
                               << QByteArray("unknown field");
    // Lines count from 1, so 0 is refused; column 0 is also used by the searches that succeed.
    QTest::newRow("source place without a line")
        << QByteArray("{\"file\":\"" + first + "\",\"synctex\":{\"line\":0,\"column\":0,\"source\":\"/a.tex\"}}\n")
        << QByteArray("the source place is not a line, column and path");
}

void TestSingleInstance::malformed_messages_are_ignored()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, reason);
    ReaderInstanceServer server;
    // Each row listens on this name again, with a server made anew.
    const QString socket_name = _folder.filePath(QStringLiteral("server.socket"));
    QVERIFY(server.listen(socket_name));
    QSignalSpy received(&server, &ReaderInstanceServer::messageReceived);

    const QByteArray reply = exchange(socket_name, bytes);
    // Only the start is compared, so a row may give part of the reason, such as `longer than`.
    QVERIFY2(reply.startsWith("refused: " + reason), reply.constData());
    QCOMPARE(received.count(), 0);

    // The server goes on taking requests after junk.
    InstanceMessage good;
    good.file = _first_pdf;
    QCOMPARE(exchange(socket_name, good.encode()), QByteArray("accepted\n"));
    // One signal in total: the refused bytes added none and the good message added exactly one.
    QCOMPARE(received.count(), 1);
}

void TestSingleInstance::a_well_formed_message_is_taken_whole()
{
    // Goes through `encode` and `decode` without a socket, with every optional part set at once so
    // that none can push out another.
    InstanceMessage sent;
    sent.file = _second_pdf;
    sent.page = 3;
    sent.destination = QStringLiteral("chapter.2");
    sent.source_place = InstanceMessage::SourcePlace{12, 4, QStringLiteral("/home/u/paper/ch 1.tex")};
    QString why;
    const QByteArray line = sent.encode();
    QVERIFY(line.endsWith('\n'));
    // The newline marks the end of a message on the socket and is not part of it, so it is taken
    // off before decoding.
    const std::optional<InstanceMessage> taken = InstanceMessage::decode(line.chopped(1), &why);
    QVERIFY2(taken, qPrintable(why));
    QCOMPARE(taken->file, sent.file);
    QCOMPARE(taken->page, std::optional<int>(3));
    QCOMPARE(taken->destination, std::optional<QString>(QStringLiteral("chapter.2")));
    QVERIFY(taken->source_place);
    QCOMPARE(taken->source_place->line, 12);
    QCOMPARE(taken->source_place->column, 4);
    QCOMPARE(taken->source_place->source, QStringLiteral("/home/u/paper/ch 1.tex"));
}

void TestSingleInstance::another_user_cannot_hand_over()
{
    // Only root may change to another user id.
    if (::getuid() != 0)
        QSKIP("Needs root to act as another user");
    ReaderInstanceServer server;
    const QString socket_name = _folder.filePath(QStringLiteral("other-user.socket"));
    QVERIFY(server.listen(socket_name));
    QSignalSpy received(&server, &ReaderInstanceServer::messageReceived);
    InstanceMessage message;
    message.file = _first_pdf;
    const QByteArray line = message.encode();
    // Path and message are made before the fork, leaving the child with little more than plain
    // system calls.
    const QByteArray path = QFile::encodeName(socket_name);

    // A child process turned into "nobody" tries to connect and send.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because after `setuid` the right to change it is gone. The child's
        // exit codes are 0 for a refused connection, 1 for a message sent, 2 for a failed write
        // and 3 when it could not change user. It leaves by `_exit` so that no test or Qt cleanup
        // runs twice.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        if (::connect(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            ::_exit(0);
        const bool sent = ::write(descriptor, line.constData(), size_t(line.size())) == line.size();
        ::_exit(sent ? 1 : 2);
    }
    QVERIFY(child > 0);
    int status = 0;
    bool ended = false;
    // A blocking wait would stop the event loop that the server needs. `ended` keeps the macro
    // from calling `waitpid` again once the child is collected, which would then fail.
    QTRY_VERIFY(ended || (ended = ::waitpid(child, &status, WNOHANG) == child));
    QVERIFY(WIFEXITED(status));
    // Gives the server time to deliver anything still under way before the count is taken as
    // final.
    QTest::qWait(200);
    QCOMPARE(received.count(), 0);
    QCOMPARE(WEXITSTATUS(status), 0);
}

void TestSingleInstance::requests_wait_for_a_modal_dialog()
{
    HandedRequestQueue queue;
    QSignalSpy ready(&queue, &HandedRequestQueue::ready);
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    // Requests pushed before the dialog counts as modal could pass straight through, so this comes
    // first.
    QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);

    InstanceMessage message;
    message.file = _first_pdf;
    queue.push(message);
    // The same object is changed and pushed again; the checks at the end show that the first
    // request kept its own file.
    message.file = _second_pdf;
    queue.push(message);
    // Several turns of the retry go by with the dialog up.
    QTest::qWait(3 * HandedRequestQueue::RETRY_MS);
    QCOMPARE(ready.count(), 0);

    dialog.accept();
    QTRY_COMPARE(ready.count(), 2);
    // The outer index picks the emission and the inner one its argument, so this also checks that
    // requests leave in the order they came.
    QCOMPARE(ready.at(0).at(0).value<InstanceMessage>().file, _first_pdf);
    QCOMPARE(ready.at(1).at(0).value<InstanceMessage>().file, _second_pdf);
}

void TestSingleInstance::command_line_reads_the_new_options_data()
{
    // A line of 0 stands for no forward search. In refused rows only the first two columns matter,
    // as the test stops after the refusal.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("new_window");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("other_files");
    QTest::newRow("plain") << QStringList{QStringLiteral("a.pdf")} << false << false << 0 << QString() << 0;
    QTest::newRow("new window") << QStringList{QStringLiteral("--new-window"), QStringLiteral("a.pdf")} << false
                                << true << 0 << QString() << 0;
    // The first name is the main file, so three names leave two others.
    QTest::newRow("three files") << QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.pdf"),
                                                QStringLiteral("c.pdf")}
                                 << false << false << 0 << QString() << 2;
    QTest::newRow("forward search")
        << QStringList{QStringLiteral("--synctex-forward"), QStringLiteral("42:7:/tmp/my paper.tex"),
                       QStringLiteral("a.pdf")}
        << false << false << 42 << QStringLiteral("/tmp/my paper.tex") << 0;
    QTest::newRow("forward search, no column, colons in source")
        << QStringList{QStringLiteral("--synctex-forward=3::/tmp/c:d.tex"), QStringLiteral("a.pdf")} << false
        << false << 3 << QStringLiteral("/tmp/c:d.tex") << 0;
    QTest::newRow("forward search without a pdf")
        << QStringList{QStringLiteral("--synctex-forward"), QStringLiteral("3:0:a.tex")} << true << false << 0
        << QString() << 0;
    QTest::newRow("forward search, line not a number")
        << QStringList{QStringLiteral("--synctex-forward"), QStringLiteral("x:0:a.tex"), QStringLiteral("a.pdf")}
        << true << false << 0 << QString() << 0;
    // `3:0:` has both colons but nothing after the second, and an empty source is refused.
    QTest::newRow("forward search, no source")
        << QStringList{QStringLiteral("--synctex-forward"), QStringLiteral("3:0:"), QStringLiteral("a.pdf")}
        << true << false << 0 << QString() << 0;
}

void TestSingleInstance::command_line_reads_the_new_options()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, refused);
    QFETCH(bool, new_window);
    QFETCH(int, line);
    QFETCH(QString, source);
    QFETCH(int, other_files);
    // The program name takes the first place, as it does in a real argument list.
    const CommandLine::Request request = CommandLine::parse(QStringList{PROGRAM_NAME} + arguments);
    QCOMPARE(request.action == CommandLine::Action::Refuse, refused);
    if (refused)
        return;
    QCOMPARE(request.new_window, new_window);
    QCOMPARE(request.synctex_forward.has_value(), line > 0);
    if (line > 0) {
        QCOMPARE(request.synctex_forward->line, line);
        QCOMPARE(request.synctex_forward->source, source);
    }
    QCOMPARE(request.other_files.size(), other_files);
    // Each row that gets this far names `a.pdf` first. It need not exist: parsing only makes the
    // path absolute.
    QCOMPARE(request.file, QDir::current().absoluteFilePath(QStringLiteral("a.pdf")));
}

void TestSingleInstance::help_lists_the_new_options()
{
    const QString help = CommandLine::helpText();
    QVERIFY2(help.contains(QStringLiteral("--new-window")), qPrintable(help));
    QVERIFY2(help.contains(QStringLiteral("--synctex-forward <LINE:COLUMN:SOURCE>")), qPrintable(help));
    // Looked up from the test's own location, so the working directory of the run does not matter.
    QFile page(QFINDTESTDATA("../packaging/merolin-pdf-reader.1.in"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray text = page.readAll();
    // Manual pages write a plain hyphen as a backslash and a hyphen, so the text sought is
    // `\-\-new\-window`.
    QVERIFY(text.contains("\\-\\-new\\-window"));
    QVERIFY(text.contains("\\-\\-synctex\\-forward"));
}

// Makes the application object that the dialog test and the event loops rely on. The include after
// it is needed because the `Q_OBJECT` class is defined in a source file.
QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"

// Installing and packaging: `cmake --install` of this build into a temporary
// prefix (desktop entry, AppStream data, theme icons, man page, and a program
// that finds its engine modules there), and the Debian package made by cpack.

#include "support/PdfFixtures.h"

#include "core/AppConstants.h"
#include "ui/AppIcon.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>

namespace {
// Runs external tools through run(), which hands back a Run with the exit status and both output
// streams, and checks what they leave behind or print. initTestCase() fills a temporary prefix
// first and the tests after it read that tree. The path constants and installed_files() state the
// expected tree once, for the plain install and for the package alike. The two package tests share
// one package, which debian_package() builds on first need. Qt Test runs the private slots in
// declaration order, and a slot ending in _data supplies the rows for its namesake.
struct Run
{
    // Stays -1 when the program could not be started, ran out of time or crashed, so a comparison
    // with 0 fails in those cases too.
    int status = -1;
    QString out;
    QString err;
};

// Blocks until the program ends, for at most timeout_ms once it has started. Arguments go over as
// a list with no shell in between, so spaces in paths need no quoting. The default environment is
// read anew at each call and therefore carries what main() has put there.
Run run(const QString &program, const QStringList &arguments, int timeout_ms = 120000,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    // A tool that is not installed is caught by the first wait, a hanging one by the second. The
    // wait after kill() lets the process end before its QProcess is destroyed. The result keeps
    // status -1, and err names the program.
    if (!process.waitForStarted() || !process.waitForFinished(timeout_ms)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("%1 did not run to its end: %2").arg(program, process.errorString());
        return result;
    }
    // exitCode() has a meaning only after a normal exit, so a crash is mapped to -1 instead of to
    // a number that could look like success.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString describe(const Run &result) { return result.out + result.err; }

// These paths are relative to the install prefix: installed() puts the temporary prefix in front
// of them, the package test puts usr/ there.
const QString DESKTOP_ENTRY = QStringLiteral("share/applications/%1.desktop").arg(DESKTOP_FILE_ID);
const QString METAINFO = QStringLiteral("share/metainfo/%1.metainfo.xml").arg(DESKTOP_FILE_ID);
const QString MAN_PAGE = QStringLiteral("share/man/man1/merolin-pdf-reader.1.gz");
// MEROLIN_MODULE_INSTALL_DIR has to be a string literal for the compiler to join it to the file
// name, and relative to the prefix like its neighbours.
const QString MUPDF_MODULE = QStringLiteral(MEROLIN_MODULE_INSTALL_DIR "/libmerolin-engine-mupdf.so");
const QString POPPLER_MODULE = QStringLiteral(MEROLIN_MODULE_INSTALL_DIR "/libmerolin-engine-poppler.so");
const QString COPYRIGHT = QStringLiteral("share/doc/merolin-pdf-reader/copyright");
const QString CHANGELOG = QStringLiteral("share/doc/merolin-pdf-reader/changelog.gz");

QString png_icon(int size)
{
    // The first arg() fills both %1 marks and the second one %2, so size 48 gives
    // share/icons/hicolor/48x48/apps/ followed by the id and .png.
    return QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(DESKTOP_FILE_ID);
}

const QString SVG_ICON = QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(DESKTOP_FILE_ID);
// Both installed_files() and the icon test walk this list, so a size added here must be installed
// and also be one that AppIcon::image() can draw.
const QList<int> PNG_SIZES = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// Everything an install puts under its prefix, relative to it.
QStringList installed_files()
{
    // Nine fixed files and nine PNG icons, 18 entries. Their order is free, since the callers look
    // entries up or sort them. A file newly added to the install has to be entered here, or both
    // the install test and the package test fail.
    QStringList files{QStringLiteral("bin/merolin-pdf-reader"), MUPDF_MODULE, POPPLER_MODULE, DESKTOP_ENTRY,
                      METAINFO, MAN_PAGE, SVG_ICON, COPYRIGHT, CHANGELOG};
    for (int size : PNG_SIZES)
        files << png_icon(size);
    return files;
}
} // namespace

class TestPackaging : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void install_puts_every_file_in_place();
    void desktop_entry_opens_pdfs_with_the_program();
    void validators_accept_installed_files_data();
    void validators_accept_installed_files();
    void theme_icons_are_the_program_icon();

    void installed_program_answers_command_line_data();
    void installed_program_answers_command_line();
    void installed_program_opens_pdf_with_its_modules_data();
    void installed_program_opens_pdf_with_its_modules();

    void debian_package_holds_the_install_and_its_dependencies();
    void lintian_accepts_the_debian_package();

private:
    // Builds the Debian package once; empty when cpack failed.
    QString debian_package();

    QString installed(const QString &relative) const { return _prefix + QLatin1Char('/') + relative; }

    // Deleted with its content when the test object goes, and with it the prefix, the package, the
    // fixture PDF and the reader's configuration.
    QTemporaryDir _work;
    QString _prefix;
    // Path of the built package, empty until cpack has succeeded once.
    QString _deb;
};

void TestPackaging::initTestCase()
{
#ifdef MEROLIN_SANITIZED_BUILD
    // A skip in initTestCase() makes Qt Test skip the remaining test functions as well, so none of
    // them meets an empty prefix. A failed check further down stops them in the same way.
    QSKIP("Installing and packaging are checked on the normal build");
#endif
    QVERIFY(_work.isValid());
    _prefix = _work.filePath(QStringLiteral("prefix"));
    // cmake --install copies what is already built and builds nothing itself, so the targets must
    // be up to date before this test starts.
    const Run install = run(QStringLiteral(MEROLIN_CMAKE_COMMAND),
                            {QStringLiteral("--install"), QStringLiteral(MEROLIN_BUILD_DIR),
                             QStringLiteral("--prefix"), _prefix});
    QVERIFY2(install.status == 0, qPrintable(describe(install)));
}

void TestPackaging::install_puts_every_file_in_place()
{
    for (const QString &file : installed_files())
        QVERIFY2(QFileInfo(installed(file)).isFile(), qPrintable(file));
    QVERIFY(QFileInfo(installed(QStringLiteral("bin/merolin-pdf-reader"))).isExecutable());

    // Nothing else: no tests, build tools or benchmarks.
    QStringList unexpected;
    QDirIterator found(_prefix, QDir::Files, QDirIterator::Subdirectories);
    const QStringList expected = installed_files();
    while (found.hasNext()) {
        // The iterator returns paths that include the prefix, so they are made relative before the
        // lookup. Strays are gathered first, so that one failure lists them together.
        const QString relative = QDir(_prefix).relativeFilePath(found.next());
        if (!expected.contains(relative))
            unexpected << relative;
    }
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char(' '))));
}

void TestPackaging::desktop_entry_opens_pdfs_with_the_program()
{
    QFile entry(installed(DESKTOP_ENTRY));
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    // Split into lines so that the checks compare whole lines: an extra argument after %U or a
    // second MIME type would fail. %U lets the launcher hand over URLs, the form in which
    // installed_program_opens_pdf_with_its_modules() passes its file.
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    QVERIFY(lines.contains(QStringLiteral("Exec=merolin-pdf-reader %U")));
    QVERIFY(lines.contains(QStringLiteral("MimeType=application/pdf;")));
    QVERIFY(lines.contains(QStringLiteral("Icon=") + DESKTOP_FILE_ID));
    QVERIFY(lines.contains(QStringLiteral("Name=") + APP_NAME));
}

void TestPackaging::validators_accept_installed_files_data()
{
    // The file column is relative to the prefix. The test appends the full path behind the
    // arguments, which is why -l, the option for a local file, stands last in man's list.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::newRow("desktop entry") << QStringLiteral("desktop-file-validate") << QStringList() << DESKTOP_ENTRY;
    QTest::newRow("AppStream metainfo") << QStringLiteral("appstreamcli")
                                        << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net")}
                                        << METAINFO;
    // man renders the page and reports groff's warnings on standard error.
    QTest::newRow("man page") << QStringLiteral("man")
                              << QStringList{QStringLiteral("--warnings"), QStringLiteral("-l")} << MAN_PAGE;
}

void TestPackaging::validators_accept_installed_files()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both settings make man's output independent of the caller: cat needs no key presses, and a
    // width of 80 fixes the line breaks, on which the search for the one-line description below
    // depends.
    environment.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    const Run check = run(program, arguments << installed(file), 60000, environment);
    QVERIFY2(check.status == 0, qPrintable(describe(check)));
    // desktop-file-validate passes with warnings; there must be none.
    if (program != QStringLiteral("appstreamcli"))
        QVERIFY2(check.err.isEmpty(), qPrintable(check.err));
    // Its remarks can come on standard output while the exit status is 0, so silence on both
    // streams is required.
    if (program == QStringLiteral("desktop-file-validate"))
        QVERIFY2(check.out.isEmpty(), qPrintable(check.out));
    if (program == QStringLiteral("man"))
        QVERIFY(check.out.contains(QStringLiteral("view, print and export PDF documents")));
}

void TestPackaging::theme_icons_are_the_program_icon()
{
    for (int size : PNG_SIZES) {
        const QImage icon(installed(png_icon(size)));
        // A file that is absent or unreadable gives a null image of size 0 x 0, so it fails here,
        // before the pixels are compared.
        QCOMPARE(icon.size(), QSize(size, size));
        // QImage compares images of different formats as unequal, so both sides are brought to
        // ARGB32 first; then a difference can only be in the pixels.
        QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32), AppIcon::image(size).convertToFormat(QImage::Format_ARGB32));
    }

    QFile svg(installed(SVG_ICON));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svg);
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name(), QStringLiteral("svg"));
    QCOMPARE(xml.attributes().value(QStringLiteral("viewBox")), QStringLiteral("0 0 256 256"));
    int paths = 0;
    // Reads on to the end of the document, counting paths at any depth. atEnd() also turns true on
    // a parse error, which ends the loop, so the hasError() check after it tells a broken file
    // from a complete one.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QStringLiteral("path"))
            ++paths;
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // The square, the letter as an outline (no font needed) and the frame.
    QVERIFY(paths >= 3);
}

void TestPackaging::installed_program_answers_command_line_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // The number 6.3.0 is written out here, in the package's file name and in the check of its
    // Version field; a new release has to change the three together.
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                             << QStringLiteral("Merolin PDF Reader 6.3.0\n") << QString();
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0
                          << QStringLiteral("Usage: merolin-pdf-reader [options] [file]\n") << QString();
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--no-such-option"), QStringLiteral("a.pdf")}
                                    << 2 << QString()
                                    << QStringLiteral("merolin-pdf-reader: Unknown option 'no-such-option'.\n");
}

void TestPackaging::installed_program_answers_command_line()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // No display: help and version need none, and the refusal comes first.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Run answer = run(installed(QStringLiteral("bin/merolin-pdf-reader")), arguments, 60000, environment);
    QCOMPARE(answer.status, status);
    // On success the expected text is only the beginning of the output, as help goes on after its
    // usage line, while standard error must match exactly, here empty. On refusal the message may
    // have other text around it, and the start-up line must not have been printed.
    if (status == 0) {
        QVERIFY2(answer.out.startsWith(out), qPrintable(answer.out));
        QCOMPARE(answer.err, err);
    } else {
        QVERIFY2(answer.err.contains(err), qPrintable(answer.err));
        QVERIFY(!answer.out.contains(QStringLiteral("Starting Merolin PDF Reader")));
    }
}

void TestPackaging::installed_program_opens_pdf_with_its_modules_data()
{
    QTest::addColumn<bool>("mupdf_installed");
    QTest::addColumn<QStringList>("expected_lines");
    // The test looks for these as whole lines anywhere in the output, except that the first one
    // must also be the very first line printed. Keep the module report at the head of each list.
    QTest::newRow("full engine") << true
                                 << QStringList{QStringLiteral("PDF rendering module: MuPDF available"),
                                                QStringLiteral("PDF processing module: Poppler available"),
                                                QStringLiteral("[INFO] Using MuPDF PDF rendering engine"),
                                                QStringLiteral("[INFO] PDF document opened with MuPDF, pages: 2"),
                                                QStringLiteral("[INFO] PDF loaded successfully: 2 pages")};
    // Without the installed MuPDF module the same program runs in basic
    // mode: the full engine above came from the installed folder.
    QTest::newRow("MuPDF module taken away")
        << false
        << QStringList{QStringLiteral("Warning: MuPDF not installed, will use fallback mode"),
                       QStringLiteral("PDF processing module: Poppler available"),
                       QStringLiteral("[INFO] Using Poppler PDF processing engine (basic mode)"),
                       QStringLiteral("[INFO] PDF loaded successfully: 2 pages")};
}

void TestPackaging::installed_program_opens_pdf_with_its_modules()
{
    QFETCH(bool, mupdf_installed);
    QFETCH(QStringList, expected_lines);

    const QString module = installed(MUPDF_MODULE);
    const QString set_aside = _work.filePath(QStringLiteral("set-aside.so"));
    if (!mupdf_installed)
        QVERIFY(QFile::rename(module, set_aside));
    // Set up only after the rename has worked, and run however the function is left, also by a
    // failing check. The package test later reads this same module with objdump, so it has to be
    // back by then. The QProcess below is destroyed before the guard runs.
    const auto restore = qScopeGuard([&] {
        if (!mupdf_installed)
            QFile::rename(set_aside, module);
    });

    // Opened the way a file manager passes it: as a URL, from another folder.
    const QString pdf = writePdf(_work.filePath(QStringLiteral("two pages.pdf")), FixtureOptions{.pages = 2});
    QProcess reader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Gives the reader a configuration folder of its own, so the settings of the person running
    // the test neither influence the result nor get changed.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), _work.filePath(QStringLiteral("config")));
    reader.setProcessEnvironment(environment);
    // From the root folder a module path relative to the working directory would lead nowhere, so
    // the modules must be found by where the program is installed.
    reader.setWorkingDirectory(QDir::rootPath());
    reader.start(installed(QStringLiteral("bin/merolin-pdf-reader")), {QUrl::fromLocalFile(pdf).toString()});
    QVERIFY2(reader.waitForStarted(), qPrintable(reader.errorString()));

    QByteArray output;
    const QByteArray loaded = "[INFO] PDF loaded successfully";
    QElapsedTimer waited;
    waited.start();
    // run() does not fit here because the reader stays open after loading. The loop ends at the
    // marker, at the reader's exit or after 60 seconds. Output is gathered and searched as a
    // whole, since the marker may arrive split over two reads.
    while (!output.contains(loaded) && reader.state() == QProcess::Running && waited.elapsed() < 60000) {
        reader.waitForReadyRead(1000);
        output += reader.readAllStandardOutput();
    }
    // The last read after the kill picks up what was still in the pipe, such as the rest of the
    // line that holds the marker.
    reader.kill();
    reader.waitForFinished();
    output += reader.readAllStandardOutput();

    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    for (const QString &line : expected_lines)
        QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" not in:\n") + QString::fromUtf8(output)));
    QCOMPARE(lines.first(), expected_lines.first());
}

QString TestPackaging::debian_package()
{
    // Built on first call and then reused, so either package test can also be run alone. After a
    // failed cpack _deb stays empty, and the next caller tries again.
    if (!_deb.isEmpty())
        return _deb;
    const QString package_folder = _work.filePath(QStringLiteral("deb"));
    const Run cpack = run(QStringLiteral(MEROLIN_CPACK_COMMAND),
                          {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), package_folder,
                           QStringLiteral("--config"), QStringLiteral(MEROLIN_BUILD_DIR "/CPackConfig.cmake")},
                          600000);
    if (cpack.status != 0) {
        qWarning("%s", qPrintable(describe(cpack)));
        return QString();
    }
    const QString architecture = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).out.trimmed();
    // The name is put together, not searched for: on amd64 it ends in
    // merolin-pdf-reader_6.3.0_amd64.deb. The callers' check that the file exists thereby checks
    // the package's name as well.
    _deb = package_folder + QStringLiteral("/merolin-pdf-reader_6.3.0_%1.deb").arg(architecture);
    return _deb;
}

void TestPackaging::debian_package_holds_the_install_and_its_dependencies()
{
    const QString deb = debian_package();
    QVERIFY2(QFile::exists(deb), qPrintable(deb));

    // The install above, under /usr, and nothing more.
    const Run contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), deb});
    QCOMPARE(contents.status, 0);
    QStringList packaged;
    // The listing has one line per entry in the style of tar, with directories starting with d. A
    // line ending in ./usr/bin/merolin-pdf-reader yields usr/bin/merolin-pdf-reader; the second
    // section() cuts off the arrow and target of a symbolic link.
    for (const QString &line : contents.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1Char('d')))
            packaged << line.section(QStringLiteral(" ./"), 1).section(QLatin1Char(' '), 0, 0);
    }
    QStringList expected;
    for (const QString &file : installed_files())
        expected << QStringLiteral("usr/") + file;
    packaged.sort();
    expected.sort();
    QCOMPARE(packaged, expected);

    const Run fields = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Package"),
                                                        QStringLiteral("Version"), QStringLiteral("Depends")});
    QCOMPARE(fields.status, 0);
    QVERIFY2(fields.out.contains(QStringLiteral("Package: merolin-pdf-reader\n")), qPrintable(fields.out));
    QVERIFY2(fields.out.contains(QStringLiteral("Version: 6.3.0\n")), qPrintable(fields.out));
    QSet<QString> depends;
    // Takes everything behind the label, so Depends has to be the last field printed. A value such
    // as "a (>= 1), b | c" then gives the set a, b, c: version conditions are dropped, and
    // alternatives count as named.
    const QString depends_field = fields.out.section(QStringLiteral("Depends: "), 1).trimmed();
    for (const QString &entry : depends_field.split(QRegularExpression(QStringLiteral("\\s*[,|]\\s*"))))
        depends << entry.section(QLatin1Char(' '), 0, 0);

    // Every library the program and its modules link to directly comes from
    // a package that the Depends field names.
    QStringList needed;
    for (const QString &binary : {QStringLiteral("bin/merolin-pdf-reader"), MUPDF_MODULE, POPPLER_MODULE}) {
        const Run headers = run(QStringLiteral("objdump"), {QStringLiteral("-p"), installed(binary)});
        QCOMPARE(headers.status, 0);
        // objdump pads its columns, and simplified() reduces the padding to single spaces, so the
        // text after the first space is the library's file name.
        for (const QString &line : headers.out.split(QLatin1Char('\n'))) {
            const QString trimmed = line.simplified();
            if (trimmed.startsWith(QStringLiteral("NEEDED ")))
                needed << trimmed.section(QLatin1Char(' '), 1);
        }
    }
    needed.removeDuplicates();
    // Also proves that the parsing found something: with an empty list the loop below would have
    // nothing to report and would pass.
    QVERIFY(needed.contains(QStringLiteral("libpoppler-cpp.so.0")));
    const QString multiarch =
        run(QStringLiteral("dpkg-architecture"), {QStringLiteral("-qDEB_HOST_MULTIARCH")}).out.trimmed();
    QStringList patterns;
    for (const QString &library : needed)
        patterns << QStringLiteral("*/%1/%2").arg(multiarch, library);
    const Run owners = run(QStringLiteral("dpkg-query"), QStringList{QStringLiteral("--search")} + patterns);
    QStringList missing;
    for (const QString &library : needed) {
        QStringList packages;
        // A line reads "package:architecture: path", and the text before the first colon is the
        // package. The slash in front of the library makes the whole file name match. A library
        // without an owner ends up with no packages and is reported below, so the status of
        // dpkg-query is not needed.
        for (const QString &line : owners.out.split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1Char('/') + library) && !line.startsWith(QStringLiteral("diversion")))
                packages << line.section(QLatin1Char(':'), 0, 0);
        }
        const bool named = std::any_of(packages.cbegin(), packages.cend(),
                                       [&](const QString &package) { return depends.contains(package); });
        if (!named)
            missing << QStringLiteral("%1 (%2)").arg(library, packages.join(QLatin1Char('/')));
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("Depends: %1\nnot named: %2")
                                               .arg(depends_field, missing.join(QStringLiteral(", ")))));
    // The icon theme is not linked to, so the library check above cannot notice its absence.
    QVERIFY(depends.contains(QStringLiteral("hicolor-icon-theme")));
}

// Debian's package checker: no error and no warning (informational notes
// may stay). The package has a licence, a changelog and no maintainer
// scripts it does not need.
void TestPackaging::lintian_accepts_the_debian_package()
{
    const QString deb = debian_package();
    QVERIFY2(QFile::exists(deb), qPrintable(deb));
    const Run lintian =
        run(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), deb}, 600000);
    // The findings are checked before the status so that a failure shows just the tagged lines.
    // The status check then covers the case where lintian itself could not run, since run() gives
    // -1 for that.
    QStringList findings;
    for (const QString &line : lintian.out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("E: ")) || line.startsWith(QStringLiteral("W: ")))
            findings << line;
    }
    QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
    QVERIFY2(lintian.status == 0, qPrintable(describe(lintian)));

    // Nothing for ldconfig to do: the modules are loaded by path.
    const Run info = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), deb});
    QCOMPARE(info.status, 0);
    QVERIFY2(!info.out.contains(QStringLiteral("postinst")) && !info.out.contains(QStringLiteral("postrm")),
             qPrintable(info.out));
}

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plugin in its constructor.
    // Programs started by run() inherit the setting.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestPackaging test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_packaging.moc"

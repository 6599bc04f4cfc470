/*
 * Turns the program's argument list into a Request, and answers help, version and refusal with
 * text and an exit status. Parsing and the help text share one parser setup; parse then splits
 * each file argument into path, page and destination and lets the matching options override the
 * first file's. Qt's own options are handled apart by one walk over the raw list, which serves
 * both to drop them and to look one up. That walk needs no application object, so a list read
 * before one exists goes through withoutQtOptions first and then to parse. Nothing is remembered
 * between calls; the option objects and name lists are constants.
 */
#include "CommandLine.h"

#include "core/AppConstants.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {
// Help and version are declared as ordinary options: the parser just records them, and parse
// decides what they lead to.
const QCommandLineOption HELP_OPTION({QStringLiteral("h"), QStringLiteral("help")},
                                     QStringLiteral("Displays help on commandline options."));
const QCommandLineOption VERSION_OPTION({QStringLiteral("v"), QStringLiteral("version")},
                                        QStringLiteral("Displays version information."));
// The last argument, the value's name, is what makes the parser expect a value. NEW_WINDOW_OPTION
// has none and is a plain flag.
const QCommandLineOption PAGE_OPTION(QStringLiteral("page"),
                                     QStringLiteral("Opens the file at page <N> (also: file.pdf#page=N); a "
                                                    "page outside the document opens the nearest one."),
                                     QStringLiteral("N"));
const QCommandLineOption DEST_OPTION(QStringLiteral("dest"),
                                     QStringLiteral("Opens the file at its named destination <NAME> (also: "
                                                    "file.pdf#nameddest=NAME); a name the file does not have "
                                                    "opens page 1."),
                                     QStringLiteral("NAME"));
const QCommandLineOption NEW_WINDOW_OPTION(QStringLiteral("new-window"),
                                           QStringLiteral("Starts a separate reader even when one runs "
                                                          "already, instead of opening the file in it."));
const QCommandLineOption SYNCTEX_FORWARD_OPTION(
    QStringLiteral("synctex-forward"),
    QStringLiteral("Shows the place in the PDF made from line LINE (column COLUMN, or 0) of the TeX "
                   "source SOURCE, by the file's .synctex.gz, and highlights it briefly."),
    QStringLiteral("LINE:COLUMN:SOURCE"));

// One parser definition for parsing and for the help text.
void describe(QCommandLineParser &parser)
{
    // "-reverse" or "-platformtheme" (Qt's own options, still in the list
    // before the application object exists) must not read as "-r -e -v ...".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(APP_NAME + QStringLiteral(": view, print and export PDF documents."));
    parser.addOption(HELP_OPTION);
    parser.addOption(VERSION_OPTION);
    parser.addOption(PAGE_OPTION);
    parser.addOption(DEST_OPTION);
    parser.addOption(NEW_WINDOW_OPTION);
    parser.addOption(SYNCTEX_FORWARD_OPTION);
    // This entry shapes the help text and enforces nothing: the parser accepts no file or several,
    // and parse deals with both.
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("The PDF file to open: a path or a file:// URL, "
                                                "optionally ending in #page=N. When a reader runs "
                                                "already, the file opens in its window."),
                                 QStringLiteral("[file]"));
}

// Options of QGuiApplication, QApplication and the X11 platform.
const QStringList QT_OPTIONS_WITH_VALUE = {
    QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"), QStringLiteral("session"), QStringLiteral("style"),
    QStringLiteral("stylesheet"), QStringLiteral("display"), QStringLiteral("geometry"),
    QStringLiteral("title"), QStringLiteral("icon"), QStringLiteral("name"), QStringLiteral("visual"),
    QStringLiteral("ncols"), QStringLiteral("cmap")};
// A name belongs here when the argument after it is not its value. In the other list it would
// swallow a following file name.
const QStringList QT_FLAG_OPTIONS = {
    QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("testability"),
    QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("sync"),
    QStringLiteral("qmljsdebugger")};

// Qt reads "-name" and "--name" alike; some options also take "=value".
struct QtOption
{
    QString name;
    bool has_inline_value = false;
    QString inline_value;
};

// Splits one argument into name and inline value: "--style=Fusion" gives "style" and "Fusion",
// "-platform" gives "platform" without a value. Anything that is not an option gives an empty
// name, which is in neither list, so the walk keeps it.
QtOption qtOption(const QString &argument)
{
    if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("--"))
        return {};
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    // The first '=' ends the name, so "-title=a=b" has the value "a=b".
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    if (equals < 0)
        return {name, false, QString()};
    const QString value = name.mid(equals + 1);
    name.truncate(equals);
    return {name, true, value};
}

// Calls `visit(name, value)` for each of Qt's options in `arguments` and
// `keep(argument)` for every other argument.
template<typename Visit, typename Keep>
void walkQtOptions(const QStringList &arguments, Visit visit, Keep keep)
{
    if (arguments.isEmpty())
        return;
    // Kept unexamined, so the remaining list still starts the way parse expects.
    keep(arguments.first()); // the program name
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString &argument = arguments.at(index);
        // The "--" itself is kept too, since the parser needs it to read what follows as files.
        if (argument == QLatin1String("--")) {
            // Nothing after it is an option.
            for (; index < arguments.size(); ++index)
                keep(arguments.at(index));
            return;
        }
        const QtOption option = qtOption(argument);
        // Without an inline value the next argument is taken as the value, whatever it looks like,
        // and the index moves past it. At the end of the list the value is empty but not null, so
        // a lookup can still tell that the option was given.
        if (QT_OPTIONS_WITH_VALUE.contains(option.name)) {
            if (option.has_inline_value)
                visit(option.name, option.inline_value);
            else if (index + 1 < arguments.size())
                visit(option.name, arguments.at(++index));
            else
                visit(option.name, QStringLiteral(""));
        } else if (QT_FLAG_OPTIONS.contains(option.name)) {
            visit(option.name, QStringLiteral(""));
        } else {
            keep(argument);
        }
    }
}

// The N of a "page=N" parameter in a fragment such as "page=3" or
// "zoom=50&page=3"; null when there is none.
QString pageParameter(const QString &fragment)
{
    // The last match wins: "page=3&page=5" gives "5".
    QString found;
    for (const QString &parameter : fragment.split(QLatin1Char('&'))) {
        if (parameter.startsWith(QLatin1String("page="), Qt::CaseInsensitive))
            found = parameter.mid(5);
    }
    return found;
}

// The NAME of a "nameddest=NAME" parameter in a fragment as written (its
// escapes undone after the split, so "%26" stays in the name); null when
// there is none or it is empty.
QString destinationParameter(const QString &encoded_fragment)
{
    // 10 is the length of "nameddest=". An empty parameter is skipped and does not clear an
    // earlier one: "nameddest=A&nameddest=" gives "A".
    QString found;
    for (const QString &parameter : encoded_fragment.split(QLatin1Char('&'))) {
        if (parameter.startsWith(QLatin1String("nameddest="), Qt::CaseInsensitive) && parameter.size() > 10)
            found = QUrl::fromPercentEncoding(parameter.mid(10).toUtf8());
    }
    return found;
}

// A page number as typed; numbers beyond int's range are kept at its ends
// (they are outside any document all the same).
std::optional<int> pageNumber(const QString &text)
{
    // Read as 64 bits so that 3000000000 can be clamped to 2147483647. Text that is no number, or
    // too large even for 64 bits, gives null, which parse refuses. Zero and negative numbers pass.
    bool number = false;
    const qlonglong value = text.trimmed().toLongLong(&number);
    if (!number)
        return std::nullopt;
    return int(std::clamp<qlonglong>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// C streams take bytes, so the text is encoded for the locale first. The temporary byte array
// lives until fputs returns.
void write(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}
} // namespace

CommandLine::Request CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    describe(parser);
    // Unlike process(), parse() neither prints nor exits on an error. Its result is held back
    // until help and version have been looked at.
    const bool parsed = parser.parse(arguments);

    Request request;
    // Help and version answer even alongside an unknown option.
    if (parser.isSet(HELP_OPTION)) {
        request.action = Action::ShowHelp;
    } else if (parser.isSet(VERSION_OPTION)) {
        request.action = Action::ShowVersion;
    } else if (!parsed) {
        request.action = Action::Refuse;
        request.error = parser.errorText();
    } else {
        // Null means that no page was asked for, which has to stay distinct from text that is not
        // a number.
        QString page_text;
        const QStringList files = parser.positionalArguments();
        if (!files.isEmpty()) {
            // Page and destination are taken from the first file; those named on further files are
            // dropped.
            const FileArgument target = splitFileArgument(files.constFirst());
            request.file = target.file;
            page_text = target.page_text;
            if (!target.destination.isNull())
                request.destination = target.destination;
            for (qsizetype index = 1; index < files.size(); ++index)
                request.other_files << splitFileArgument(files.at(index)).file;
        }
        request.new_window = parser.isSet(NEW_WINDOW_OPTION);
        if (parser.isSet(SYNCTEX_FORWARD_OPTION)) {
            const QString place_text = parser.value(SYNCTEX_FORWARD_OPTION);
            request.synctex_forward = source_place(place_text);
            // The source place is useless without a PDF, so this check has to follow the file
            // handling. When both are wrong, the missing file is the one reported.
            if (!request.synctex_forward || request.file.isEmpty()) {
                // Built before the request is reset, because it reads request.file.
                const QString error = request.file.isEmpty()
                    ? QStringLiteral("--synctex-forward needs the PDF file to search in.")
                    : QStringLiteral("Invalid source place '%1': expected LINE:COLUMN:SOURCE.").arg(place_text);
                // A refusal starts from a fresh Request, so it carries no file or option read so
                // far. Returning at once keeps the code below from filling it again.
                request = Request();
                request.action = Action::Refuse;
                request.error = error;
                return request;
            }
        }
        // The option replaces a destination from the file argument, but an empty value leaves that
        // one standing. Page and destination can both be set in one request.
        if (parser.isSet(DEST_OPTION) && !parser.value(DEST_OPTION).isEmpty())
            request.destination = parser.value(DEST_OPTION);
        // The option says it more plainly than a "#page=" on the file.
        if (parser.isSet(PAGE_OPTION))
            page_text = parser.value(PAGE_OPTION);
        // Checked after the override, so "a.pdf#page=x --page 7" opens at 7 and the "x" is not
        // looked at.
        if (!page_text.isNull()) {
            request.page = pageNumber(page_text);
            if (!request.page) {
                request = Request();
                request.action = Action::Refuse;
                request.error = QStringLiteral("Invalid page number '%1'.").arg(page_text);
            }
        }
    }
    return request;
}

int CommandLine::answer(const Request &request)
{
    switch (request.action) {
    case Action::ShowHelp:
        write(stdout, helpText());
        return 0;
    case Action::ShowVersion:
        write(stdout, versionText() + QLatin1Char('\n'));
        return 0;
    case Action::Refuse:
        // Both values go into one arg call, which substitutes in a single pass. With chained calls
        // a "%1" typed by the user and quoted in the error could be replaced as well.
        write(stderr, QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
                          .arg(PROGRAM_NAME, request.error));
        return REFUSED_EXIT_STATUS;
    // Start writes nothing and returns the same 0 as help, so callers must look at the action, not
    // the status, to know whether to go on.
    case Action::Start:
        break;
    }
    return 0;
}

QString CommandLine::helpText()
{
    QCommandLineParser parser;
    describe(parser);
    QString text = parser.helpText();
    // The parser names the program after argv[0], or not at all before the
    // application object exists; the installed name is the one to type.
    const qsizetype usage_end = text.indexOf(QStringLiteral(" [options]"));
    // Everything before " [options]" is swapped, which turns "Usage: /opt/x [options] [file]" into
    // the installed name with the same tail. If the marker is not found, the parser's text stays
    // as it is.
    if (usage_end > 0)
        text.replace(0, usage_end, QStringLiteral("Usage: ") + PROGRAM_NAME);
    return text;
}

QString CommandLine::versionText() { return APP_NAME + QLatin1Char(' ') + APP_VERSION; }

QString CommandLine::fileFromArgument(const QString &argument)
{
    return splitFileArgument(argument).file;
}

CommandLine::FileArgument CommandLine::splitFileArgument(const QString &argument)
{
    // An empty argument would otherwise resolve to the current folder.
    if (argument.isEmpty())
        return {};
    if (argument.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        QUrl url(argument);
        // "file://localhost/x" names the local "/x".
        if (url.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
            url.setHost(QString());
        // toLocalFile puts a remaining host in front of the path, as in "//localhost/x", so the
        // host has to be cleared by now. A URL that does not parse falls through and is treated as
        // a path.
        if (url.isLocalFile()) {
            // A '#' in a URL's file name is written %23: a bare one starts the fragment.
            return {QFileInfo(url.toLocalFile()).absoluteFilePath(),
                    pageParameter(url.fragment(QUrl::FullyDecoded)),
                    destinationParameter(url.fragment(QUrl::FullyEncoded))};
        }
    }
    const QString whole = QFileInfo(QDir::current(), argument).absoluteFilePath();
    // The last '#' is the split point: "notes#1.pdf#page=3" gives the file "notes#1.pdf" and page
    // "3".
    const qsizetype hash = argument.lastIndexOf(QLatin1Char('#'));
    if (hash < 0 || QFileInfo::exists(whole))
        return {whole, QString()};
    const QString page_text = pageParameter(argument.mid(hash + 1));
    const QString destination = destinationParameter(argument.mid(hash + 1));
    // A '#' followed by neither parameter belongs to the name, even if no such file exists.
    if (page_text.isNull() && destination.isNull())
        return {whole, QString()};
    return {QFileInfo(QDir::current(), argument.left(hash)).absoluteFilePath(), page_text, destination};
}

std::optional<CommandLine::Request::SourcePlace> CommandLine::source_place(const QString &text)
{
    const qsizetype first = text.indexOf(QLatin1Char(':'));
    const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char(':'), first + 1);
    if (second < 0)
        return std::nullopt;
    bool line_ok = false;
    const int line = text.left(first).toInt(&line_ok);
    const QString column_text = text.mid(first + 1, second - first - 1);
    // An empty column counts as valid and must bypass toInt, which reports failure for empty text.
    bool column_ok = column_text.isEmpty();
    const int column = column_ok ? 0 : column_text.toInt(&column_ok);
    const QString source = text.mid(second + 1);
    if (!line_ok || line < 1 || !column_ok || source.isEmpty())
        return std::nullopt;
    // A negative column such as -1 becomes 0, the same as an empty one. A relative source is
    // resolved against the current folder.
    return Request::SourcePlace{line, std::max(column, 0), QFileInfo(source).absoluteFilePath()};
}

// QCoreApplication::arguments() needs an application object; this builds the list from argv
// without one. argv is left unchanged.
QStringList CommandLine::arguments(int argc, char **argv)
{
    QStringList list;
    for (int index = 0; index < argc; ++index)
        list << QString::fromLocal8Bit(argv[index]);
    return list;
}

QStringList CommandLine::withoutQtOptions(const QStringList &arguments)
{
    // Visited options are ignored, so they vanish together with their values: "prog -platform
    // offscreen a.pdf" leaves "prog a.pdf".
    QStringList rest;
    walkQtOptions(arguments, [](const QString &, const QString &) {},
                  [&rest](const QString &argument) { rest << argument; });
    return rest;
}

QString CommandLine::qtOptionValue(const QStringList &arguments, const QString &name)
{
    // Stays null unless the option turns up before a "--". If it is given twice, the later value
    // wins. The name is compared without dashes.
    QString found;
    walkQtOptions(arguments, [&](const QString &option, const QString &value) {
        if (option == name)
            found = value;
    }, [](const QString &) {});
    return found;
}

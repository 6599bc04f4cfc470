#include "CommandLine.h"

#include "app/AppConstants.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>

namespace {
const QCommandLineOption HELP_OPTION({QStringLiteral("h"), QStringLiteral("help")},
                                     QStringLiteral("Displays help on commandline options."));
const QCommandLineOption VERSION_OPTION({QStringLiteral("v"), QStringLiteral("version")},
                                        QStringLiteral("Displays version information."));

// One parser definition for parsing and for the help text.
void describe(QCommandLineParser &parser)
{
    // "-reverse" or "-platformtheme" (Qt's own options, still in the list
    // before the application object exists) must not read as "-r -e -v ...".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(APP_NAME + QStringLiteral(": view, print and export PDF documents."));
    parser.addOption(HELP_OPTION);
    parser.addOption(VERSION_OPTION);
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("The PDF file to open: a path or a file:// URL."),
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

QtOption qtOption(const QString &argument)
{
    if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("--"))
        return {};
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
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
    keep(arguments.first()); // the program name
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString &argument = arguments.at(index);
        if (argument == QLatin1String("--")) {
            // Nothing after it is an option.
            for (; index < arguments.size(); ++index)
                keep(arguments.at(index));
            return;
        }
        const QtOption option = qtOption(argument);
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
    } else if (!parser.positionalArguments().isEmpty()) {
        request.file = file_from_argument(parser.positionalArguments().constFirst());
    }
    return request;
}

int CommandLine::answer(const Request &request)
{
    switch (request.action) {
    case Action::ShowHelp:
        write(stdout, help_text());
        return 0;
    case Action::ShowVersion:
        write(stdout, version_text() + QLatin1Char('\n'));
        return 0;
    case Action::Refuse:
        write(stderr, QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
                          .arg(PROGRAM_NAME, request.error));
        return REFUSED_EXIT_STATUS;
    case Action::Start:
        break;
    }
    return 0;
}

QString CommandLine::help_text()
{
    QCommandLineParser parser;
    describe(parser);
    QString text = parser.helpText();
    // The parser names the program after argv[0], or not at all before the
    // application object exists; the installed name is the one to type.
    const qsizetype usage_end = text.indexOf(QStringLiteral(" [options]"));
    if (usage_end > 0)
        text.replace(0, usage_end, QStringLiteral("Usage: ") + PROGRAM_NAME);
    return text;
}

QString CommandLine::version_text() { return APP_NAME + QLatin1Char(' ') + APP_VERSION; }

QString CommandLine::file_from_argument(const QString &argument)
{
    if (argument.isEmpty())
        return QString();
    if (argument.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        QUrl url(argument);
        // "file://localhost/x" names the local "/x".
        if (url.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
            url.setHost(QString());
        if (url.isLocalFile())
            return QFileInfo(url.toLocalFile()).absoluteFilePath();
    }
    return QFileInfo(QDir::current(), argument).absoluteFilePath();
}

QStringList CommandLine::arguments(int argc, char **argv)
{
    QStringList list;
    for (int index = 0; index < argc; ++index)
        list << QString::fromLocal8Bit(argv[index]);
    return list;
}

QStringList CommandLine::without_qt_options(const QStringList &arguments)
{
    QStringList rest;
    walkQtOptions(arguments, [](const QString &, const QString &) {},
                  [&rest](const QString &argument) { rest << argument; });
    return rest;
}

QString CommandLine::qt_option_value(const QStringList &arguments, const QString &name)
{
    QString found;
    walkQtOptions(arguments, [&](const QString &option, const QString &value) {
        if (option == name)
            found = value;
    }, [](const QString &) {});
    return found;
}

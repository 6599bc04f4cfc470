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

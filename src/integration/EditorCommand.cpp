/*
 * Turns the editor command from the settings into a program with arguments and starts it detached.
 * argumentsFor() splits the command and fills the placeholders in each piece; start() checks that
 * the program can be found before launching it. The presets are ready-made command strings in the
 * same placeholder syntax.
 */
#include "EditorCommand.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
// %f, %l and %% in one argument; any other % stays as it is.
QString filled(const QString &argument, const QString &file, const QString &line)
{
    QString result;
    for (qsizetype index = 0; index < argument.size(); ++index) {
        const QChar character = argument.at(index);
        // A "%" at the very end has no character after it to inspect, so it is copied like
        // ordinary text. This check also keeps the index + 1 access below in range.
        if (character != QLatin1Char('%') || index + 1 == argument.size()) {
            result += character;
            continue;
        }
        const QChar next = argument.at(index + 1);
        if (next == QLatin1Char('f'))
            result += file;
        else if (next == QLatin1Char('l'))
            result += line;
        else if (next == QLatin1Char('%'))
            result += QLatin1Char('%');
        else {
            // Copies only the "%" and leaves the index alone, so the next round reads the
            // following character normally: "%x" stays "%x".
            result += character;
            continue;
        }
        // Skips the second character of a recognised pair. Thus "%%f" becomes "%f" and its "f" is
        // not taken for a placeholder.
        ++index;
    }
    return result;
}
} // namespace

QStringList EditorCommand::argumentsFor(const QString &file, int line) const
{
    QStringList arguments;
    // Split first, fill in after: what the file name holds never splits.
    for (const QString &argument : QProcess::splitCommand(_command))
        arguments << filled(argument, file, QString::number(line));
    return arguments;
}

bool EditorCommand::start(const QString &file, int line, QString *error) const
{
    QStringList arguments = argumentsFor(file, line);
    // An empty or blank command splits into nothing. Without this check takeFirst() would run on
    // an empty list.
    if (arguments.isEmpty()) {
        if (error)
            *error = QStringLiteral("No inverse search command is set (Settings, SyncTeX)");
        return false;
    }
    const QString program = arguments.takeFirst();
    // A name with a slash is checked as a path; a bare name is looked up in PATH. Checking first
    // gives a missing program its own message, apart from a failed start.
    const bool found = program.contains(QLatin1Char('/')) ? QFileInfo(program).isExecutable()
                                                          : !QStandardPaths::findExecutable(program).isEmpty();
    if (!found) {
        if (error)
            *error = QStringLiteral("Inverse search: program not found: %1").arg(program);
        return false;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The editor gets an empty standard input, so it cannot wait on or consume this program's own.
    process.setStandardInputFile(QProcess::nullDevice());
    // A detached process outlives the local QProcess object. True means only that it was started;
    // its later exit code is not seen here.
    if (!process.startDetached()) {
        if (error)
            *error = QStringLiteral("Inverse search: cannot start %1").arg(program);
        return false;
    }
    return true;
}

QList<EditorCommand::Preset> EditorCommand::presets()
{
    // Where an editor takes file and line together, "%f:%l" forms one argument; "+%l %f" forms
    // two. Both placeholders must survive in every command, or the jump loses its file or line.
    return {
        {QStringLiteral("Visual Studio Code"), QStringLiteral("code --goto %f:%l")},
        {QStringLiteral("VSCodium"), QStringLiteral("codium --goto %f:%l")},
        {QStringLiteral("Emacs"), QStringLiteral("emacsclient --no-wait +%l %f")},
        {QStringLiteral("Vim (gVim)"), QStringLiteral("gvim --remote-silent +%l %f")},
        {QStringLiteral("Neovim (nvr)"), QStringLiteral("nvr --remote-silent +%l %f")},
        {QStringLiteral("Kate"), QStringLiteral("kate --line %l %f")},
        {QStringLiteral("TeXstudio"), QStringLiteral("texstudio --line %l %f")},
        {QStringLiteral("Texmaker"), QStringLiteral("texmaker -line %l %f")},
        {QStringLiteral("Gedit"), QStringLiteral("gedit +%l %f")},
        {QStringLiteral("Sublime Text"), QStringLiteral("subl %f:%l")},
    };
}

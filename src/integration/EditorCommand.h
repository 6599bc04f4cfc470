#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The editor command of inverse search, as set in Settings: a program and
// its arguments, written as on a command line (quotes group words). %f is
// the source file and %l its line; each fills in within its own argument,
// so that a file name with spaces or quotes stays one argument. The program
// is started directly, never through a shell.
class EditorCommand
{
public:
    explicit EditorCommand(const QString &command) : _command(command) {}

    // The program and its arguments for `file` at `line`; empty when the
    // command names no program.
    QStringList argumentsFor(const QString &file, int line) const;
    // Starts the program, detached; false with `error` set when it cannot.
    bool start(const QString &file, int line, QString *error) const;

    struct Preset
    {
        QString name;
        QString command;
    };
    static QList<Preset> presets();

private:
    QString _command;
};

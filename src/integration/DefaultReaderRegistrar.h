#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QWidget;
class WindowsServices;

// Makes this program the current user's reader for PDF files. On Windows it
// registers the file association (offering an elevated restart first, with
// a command-line fallback and a result dialog); elsewhere it tells the user
// how to choose the default reader by hand.
class DefaultReaderRegistrar
{
public:
    DefaultReaderRegistrar(QWidget *window, QLabel *status_label, WindowsServices *services);

    void run();

    // The instruction text for a system without the registry, by its name.
    static QString instructions(const QString &system_name);

    // Set from the running process; tests replace them.
    QString system_name;
    QString executable; // native separators
    QStringList arguments; // program path first
    std::function<void()> quit;

private:
    void run_on_windows();
    QString register_for_user();
    QString register_by_command_line(const QString &registry_error);

    QWidget *_window;
    QLabel *_status_label;
    WindowsServices *_services;
};

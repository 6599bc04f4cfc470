#pragma once

#include "app/CommandLine.h"

#include <QStringList>

#include <memory>

class EarlyPreparation;
class ModernSplashScreen;
class SingleInstance;
class TarvikPDFReader;

// The program's start-up after the facilities are settled and the
// application object exists: splash, last-resort handler, the missing-engine
// question, the main window. `run` is the whole entry function.
class ReaderStartup
{
public:
    explicit ReaderStartup(const QStringList &arguments);
    // The command line as `run` has already read it.
    explicit ReaderStartup(CommandLine::Request request);
    ~ReaderStartup();

    static int run(int &argc, char **argv);
    // Without a display no window can open: answers a refused command line
    // (exit status 2) or says there is no display (1). -1 when a display
    // may be there and start-up goes on.
    static int refuseWithoutDisplay(const QStringList &arguments, const CommandLine::Request &request);

    // Before the application object exists.
    static void applyHighDpiSettings();
    // Names and style of the application object.
    static void prepareApplication();

    // Starts preparing the PDF named on the command line (analysis, engine
    // open) on a thread of its own while the window is being built.
    void startPreparing(const QString &file_path);
    void showSplash();
    void installExceptionHandler();
    // With neither engine present, asks whether to install one and, on Yes,
    // says how. Start-up goes on either way.
    void warnWhenNoEngine();
    // Builds and shows the main window; a PDF named as the first argument is
    // opened once the event loop runs.
    void startMainWindow();
    // The first reader on a display listens on `socket_name` for later
    // starts; one started with --new-window does not.
    void listen_for_other_starts(const QString &socket_name);

    // The PDF given on the command line (a path or a file:// URL) as an
    // absolute path; empty when none.
    static QString commandLineFile(const QStringList &arguments);

    ModernSplashScreen *splash() const { return _splash.get(); }
    SingleInstance *instance() const { return _instance.get(); }
    TarvikPDFReader *window() const { return _window.get(); }

private:
    void renderFirstPageEarly(TarvikPDFReader &window);

    CommandLine::Request _request;
    std::unique_ptr<EarlyPreparation> _preparation;
    std::unique_ptr<ModernSplashScreen> _splash;
    std::unique_ptr<TarvikPDFReader> _window;
    std::unique_ptr<SingleInstance> _instance;
    // Owned by the window.
};

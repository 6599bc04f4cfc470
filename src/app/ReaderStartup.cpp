#include "ReaderStartup.h"

#include "app/CommandLine.h"
#include "app/DisplayCheck.h"
#include "app/ExceptionHandler.h"
#include "app/FirstFrameHook.h"
#include "app/FontWarmUp.h"
#include "app/HiddenWindowLayout.h"
#include "app/ImageFormatWarmUp.h"
#include "app/ModernSplashScreen.h"
#include "app/ReaderApplication.h"
#include "app/SettingsWriteBack.h"
#include "app/SingleInstance.h"
#include "app/StartupDetection.h"
#include "app/window/TarvikPDFReader.h"
#include "core/AppConstants.h"
#include "core/Facilities.h"
#include "core/FacilityDetection.h"
#include "core/Logger.h"
#include "document/EarlyPreparation.h"
#include "integration/ReaderInstanceServer.h"
#include "session/DocumentSession.h"
#include "session/RenderScheduler.h"
#include "ui/UiPrompts.h"
#include "view/PDFView.h"

#include <QFileInfo>
#include <QLockFile>
#include <QGraphicsView>

#include <QStyleFactory>

#include <cstdio>
#include <exception>
#include <utility>

ReaderStartup::ReaderStartup(const QStringList &arguments)
    : ReaderStartup(CommandLine::parse(arguments))
{
}

ReaderStartup::ReaderStartup(CommandLine::Request request)
    : _request(std::move(request))
{
}

// The window goes before the splash it may still refer to; the preparation,
// which may still ask the window's view for a zoom, before both.
ReaderStartup::~ReaderStartup()
{
    _instance.reset();
    _preparation.reset();
    _window.reset();
    _splash.reset();
}

void ReaderStartup::applyHighDpiSettings()
{
    try {
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "1");
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    } catch (const std::exception &error) {
        Logger::plain(QStringLiteral("High DPI setting failed: %1").arg(QString::fromUtf8(error.what())));
    }
}

void ReaderStartup::prepareApplication()
{
    QApplication::setApplicationName(APP_NAME);
    QApplication::setOrganizationName(COMPANY);
    QApplication::setOrganizationDomain(OFFICIAL_SITE);
    // Ties the windows to the installed menu entry (and its icon) on Wayland.
    QGuiApplication::setDesktopFileName(DESKTOP_FILE_ID);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void ReaderStartup::startPreparing(const QString &file_path)
{
    if (file_path.isEmpty() || !QFileInfo(file_path).isFile())
        return;
    _preparation = std::make_unique<EarlyPreparation>();
    _preparation->start(file_path);
}

void ReaderStartup::showSplash() { _splash = std::make_unique<ModernSplashScreen>(); }

void ReaderStartup::installExceptionHandler() { ExceptionHandler::install(); }

void ReaderStartup::warnWhenNoEngine()
{
    if (FULL_ENGINE_AVAILABLE() || BASIC_ENGINE_AVAILABLE())
        return;
    const auto answer = UiPrompts::question(
        nullptr, QStringLiteral("PDF Engine Missing"),
        QStringLiteral("No PDF rendering engine detected!\n\n"
                       "The program will use virtual mode and cannot display real PDF content.\n\n"
                       "Do you want to install PDF modules now?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    UiPrompts::information(nullptr, QStringLiteral("Install PDF Modules"),
                           QStringLiteral("Please run the following command to install PDF modules:\n\n%1\n\n"
                                          "Or use the installation function within the program.")
                               .arg(FULL_ENGINE_INSTALL_HINT));
}

void ReaderStartup::startMainWindow()
{
    const CommandLine::Request &request = _request;
    const bool early_first_page = _preparation && request.page.value_or(1) == 1 && !request.destination;
    TarvikPDFReader::StyledHook when_styled;
    if (early_first_page)
        when_styled = [this](TarvikPDFReader &window) { renderFirstPageEarly(window); };
    _window = std::make_unique<TarvikPDFReader>(nullptr, _splash.get(), when_styled);
    // Asked before show(): a window that opens a file starts on the page area.
    if (_preparation)
        _window->use_early_preparation(_preparation.get());
    // The tabs of the last exit first, when asked for; the files named now
    // open after them, one tab each.
    const bool restored = _window->restore_open_tabs_when_shown();
    if (!request.file.isEmpty())
        _window->open_file_when_shown(request.file, request.page, request.destination);
    else if (!restored)
        _window->open_last_file_when_shown();
    _window->open_files_when_shown(request.other_files);
    if (request.synctex_forward) {
        const CommandLine::Request::SourcePlace &place = *request.synctex_forward;
        _window->synctex_forward_when_shown(request.file, place.line, place.column, place.source);
    }
    _window->show();
    // An open at start-up writes the settings (the folder, the recent
    // files); the window's first frame need not wait for the disk.
    _window->settings_write_back->holdUntilFirstFrame(_window->windowHandle());
    if (early_first_page) {
        TarvikPDFReader *window = _window.get();
        FirstFrameHook::install(window->windowHandle(), [window] { window->first_frame_coming(); });
    }
}

void ReaderStartup::listen_for_other_starts(const QString &socket_name)
{
    if (_request.new_window || !_window || socket_name.isEmpty())
        return;
    _instance = std::make_unique<SingleInstance>(*_window, socket_name);
    TarvikPDFReader *window = _window.get();
    _instance->setSourcePlaceHandler([window](const QString &pdf_path, const InstanceMessage::SourcePlace &place) {
        window->synctex_forward_when_shown(pdf_path, place.line, place.column, place.source);
    });
}

void ReaderStartup::renderFirstPageEarly(TarvikPDFReader &window)
{
    // Built and styled, the window laid out before it is shown tells at which
    // zoom the first page will appear: the page renders while the window is
    // finished and reaches the screen.
    window.start_on_page_area_for(_preparation->filePath());
    HiddenWindowLayout::settle(window);
    PDFView *view = window.pdf_view;
    const PageColours colours = window.session->renderScheduler().pageColours();
    _preparation->renderFirstPageFor([view, colours](const QSizeF &points) {
        const double zoom = view->openingZoom(points);
        view->reserveFirstPageArea(points, zoom);
        return EarlyPreparation::FirstPage{zoom, view->graphicsView()->viewport()->devicePixelRatioF(), QImage(), 0,
                                           colours};
    });
}

QString ReaderStartup::commandLineFile(const QStringList &arguments)
{
    // Qt has already taken its own options out of the list.
    return CommandLine::parse(arguments).file;
}

int ReaderStartup::refuseWithoutDisplay(const QStringList &arguments, const CommandLine::Request &request)
{
    const QString reason = DisplayCheck::missing_display(arguments, QProcessEnvironment::systemEnvironment());
    if (reason.isEmpty())
        return -1;
    // A bad command line is the first thing to say.
    if (request.action == CommandLine::Action::Refuse)
        return CommandLine::answer(request);
    std::fputs(DisplayCheck::cannot_open_window_text(reason).toLocal8Bit().constData(), stderr);
    return DisplayCheck::NO_DISPLAY_EXIT_STATUS;
}

int ReaderStartup::run(int &argc, char **argv)
{
    // --help and --version are answered before anything loads, so that they
    // work without engines and without a display.
    const QStringList arguments = CommandLine::arguments(argc, argv);
    const CommandLine::Request early = CommandLine::parse(CommandLine::withoutQtOptions(arguments));
    if (early.action == CommandLine::Action::ShowHelp || early.action == CommandLine::Action::ShowVersion)
        return CommandLine::answer(early);
    if (const int status = refuseWithoutDisplay(arguments, early); status >= 0)
        return status;
    const QString socket_name =
        ReaderInstanceServer::socket_name(CommandLine::qtOptionValue(arguments, QStringLiteral("display")),
                                          CommandLine::qtOptionValue(arguments, QStringLiteral("platform")));
    // Starts at the same moment (twenty files opened at once) take turns:
    // the first becomes the reader, the others hand over to it.
    std::unique_ptr<QLockFile> claim = SingleInstance::claim(early, socket_name);
    // A reader already running on this display takes the file over.
    if (const int status = SingleInstance::hand_over(early, socket_name); status >= 0)
        return status;

    StartupDetection detection(FacilityDetection::executable_folder(argc > 0 ? argv[0] : nullptr));
    // Only after the detection's child process is forked: that is done
    // while the program still has one thread.
    const FontWarmUp fonts;
    applyHighDpiSettings();
    ReaderApplication app(argc, argv);
    const ImageFormatWarmUp image_formats;
    detection.settle();
    prepareApplication();
    // Only now are Qt's own options out of the way: what is left unknown is
    // refused rather than taken for a file name.
    const CommandLine::Request request = CommandLine::parse(QApplication::arguments());
    if (request.action != CommandLine::Action::Start)
        return CommandLine::answer(request);

    ReaderStartup startup(request);
    startup.startPreparing(request.file);
    startup.showSplash();
    startup.installExceptionHandler();
    try {
        startup.warnWhenNoEngine();
    } catch (...) {
        ExceptionHandler::handleCurrentException();
        return 1;
    }
    try {
        startup.startMainWindow();
        startup.listen_for_other_starts(socket_name);
        claim.reset();
        return QApplication::exec();
    } catch (const std::exception &error) {
        UiPrompts::critical(nullptr, QStringLiteral("Startup Failed"),
                            QStringLiteral("Program startup failed:\n%1").arg(QString::fromUtf8(error.what())));
    } catch (...) {
        const ExceptionHandler::Failure failure = ExceptionHandler::currentFailure();
        UiPrompts::critical(nullptr, QStringLiteral("Startup Failed"),
                            QStringLiteral("Program startup failed:\n%1").arg(failure.message));
    }
    return 1;
}

#include "ExitFlow.h"

#include "ui/UiPrompts.h"

ExitFlow::Decision ExitFlow::decide(QWidget *window, bool confirm_exit, bool tray_icon_visible)
{
    // A dismissed box counts as No: the window stays at the first question,
    // and the program exits at the second.
    if (confirm_exit
        && UiPrompts::question(window, QStringLiteral("Confirm Exit"), QStringLiteral("Are you sure you want to exit?"),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return Decision::Stay;
    if (tray_icon_visible
        && UiPrompts::question(window, QStringLiteral("Minimize to Tray"),
                               QStringLiteral("The program will continue running in the system tray.\n\n"
                                              "Do you want to minimize to tray?"),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
               == QMessageBox::Yes)
        return Decision::HideToTray;
    return Decision::Quit;
}

#pragma once

#include <QString>

// Product constants compiled into the program.
inline const QString APP_NAME = QStringLiteral("Merolin PDF Reader");
inline const QString APP_VERSION = QStringLiteral("6.3.0");
inline const QString OFFICIAL_VERSION = QStringLiteral("6.3.0");
inline const QString COMPANY = QStringLiteral("Merolin Exhibition");
inline const QString OFFICIAL_SITE = QStringLiteral("https://www.merolinexpo.com");
inline const QString CONTACT_QQ = QStringLiteral("800018866");
inline const QString CONTACT_EMAIL = QStringLiteral("support@merolinexpo.com");
inline const QString STARTUP_MOTTO = QStringLiteral("Read every page, clearly and quickly");
inline const QString STARTUP_MOTTO_EN = STARTUP_MOTTO;
// The installed desktop entry (<id>.desktop), AppStream component and theme icon.
inline const QString DESKTOP_FILE_ID = QStringLiteral("com.merolinexpo.PDFReader");

// Names of the engine components wherever a text mentions them.
inline const QString FULL_ENGINE_LABEL = QStringLiteral("MuPDF");
inline const QString BASIC_ENGINE_LABEL = QStringLiteral("Poppler");
// The shared libraries each engine module needs at run time beyond Qt's own
// (MuPDF itself is linked into its module).
inline const QString FULL_ENGINE_INSTALL_HINT =
    QStringLiteral("sudo apt-get install libmujs2 libgumbo1 libjbig2dec0 libopenjp2-7");
inline const QString BASIC_ENGINE_INSTALL_HINT = QStringLiteral("sudo apt-get install libpoppler-cpp0v5");

// "{APP_NAME} v{APP_VERSION}": the window title without a document, and the logo's tooltip.
inline QString app_title() { return APP_NAME + QStringLiteral(" v") + APP_VERSION; }

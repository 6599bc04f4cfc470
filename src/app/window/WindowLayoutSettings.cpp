// The window-layout half of the settings store: restoring and saving the
// main window's geometry and toolbar state.
#include "TarvikPDFReader.h"

#include "core/Logger.h"
#include "core/SettingsWriteCheck.h"

#include <QByteArray>
#include <QSettings>
#include <QVariant>

#include <exception>
#include <stdexcept>

namespace {
const QString GEOMETRY_KEY = QStringLiteral("window_geometry");
const QString STATE_KEY = QStringLiteral("window_state");

// The bytes behind a stored Base64 text; empty when nothing usable is
// stored. A stored value that is not text is an error.
QByteArray stored_layout_bytes(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() != QMetaType::QString)
        throw std::runtime_error(std::string("stored value is ") + value.typeName() + ", not text");
    const QString text = value.toString();
    if (text.isEmpty())
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Text that is not Base64 is passed over like data Qt rejects.
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return {};
    return decoded.decoded;
}

QString layout_text(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }
} // namespace

void TarvikPDFReader::load_settings()
{
    try {
        const QByteArray geometry = stored_layout_bytes(settings->value(GEOMETRY_KEY));
        if (!geometry.isEmpty())
            restoreGeometry(geometry);
    } catch (const std::exception &error) {
        Logger::error(QStringLiteral("Restore window geometry failed: %1").arg(QString::fromUtf8(error.what())));
    }
    try {
        const QByteArray state = stored_layout_bytes(settings->value(STATE_KEY));
        if (!state.isEmpty())
            restoreState(state);
    } catch (const std::exception &error) {
        Logger::error(QStringLiteral("Restore window state failed: %1").arg(QString::fromUtf8(error.what())));
    }
    load_recent_files();
}

void TarvikPDFReader::save_settings()
{
    try {
        settings->setValue(GEOMETRY_KEY, layout_text(saveGeometry()));
        settings->setValue(STATE_KEY, layout_text(saveState()));
        settings->setValue(QStringLiteral("night_mode"), night_mode);
        settings->sync();
        if (settings_write_failed(*settings))
            throw std::runtime_error("the settings store could not be written");
        Logger::info(QStringLiteral("Settings saved"));
    } catch (const std::exception &error) {
        Logger::error(QStringLiteral("Save settings failed: %1").arg(QString::fromUtf8(error.what())));
    }
}

/*
 * Reads the status the settings object already holds; no sync happens here.
 */
#include "SettingsWriteCheck.h"

#include <QSettings>

bool settings_write_failed(const QSettings &settings)
{
    return settings.status() == QSettings::AccessError;
}

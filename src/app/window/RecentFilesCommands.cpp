// The recent-files list of the main window: persistence and the submenu.

#include "TarvikPDFReader.h"

#include "app/SettingsWriteBack.h"
#include "core/Logger.h"
#include "ui/UiPrompts.h"
#include "workflow/DocumentPath.h"
#include "workflow/RecentFilesList.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

#include <exception>

namespace {
const QString RECENT_FILES_KEY = QStringLiteral("recent_files");
} // namespace

void TarvikPDFReader::load_recent_files()
{
    recent_files = RecentFilesList::fromStoredValue(settings->value(RECENT_FILES_KEY));
    update_recent_menu();
}

void TarvikPDFReader::save_recent_files()
{
    try {
        settings->setValue(RECENT_FILES_KEY, RecentFilesList::toJson(recent_files));
        settings_write_back->sync([file = settings->fileName()](bool failed) {
            if (failed)
                Logger::error(QStringLiteral("Save recent files failed: cannot write %1").arg(file));
        });
    } catch (const std::exception &failure) {
        Logger::error(QStringLiteral("Save recent files failed: %1").arg(QString::fromLocal8Bit(failure.what())));
    }
}

void TarvikPDFReader::add_to_recent_files(const QString &file_path)
{
    if (file_path.isEmpty() || !QFileInfo::exists(file_path))
        return;
    recent_files = RecentFilesList::withAdded(recent_files, DocumentPath::normalised(file_path));
    save_recent_files();
    update_recent_menu();
}

void TarvikPDFReader::update_recent_menu()
{
    // The menu is rebuilt from inside its own entries' triggered signals
    // (open, clear), so the old entries are only detached here and deleted
    // once control is back in the event loop.
    for (QAction *old_entry : recent_menu->actions()) {
        recent_menu->removeAction(old_entry);
        if (old_entry->parent() == recent_menu)
            old_entry->deleteLater();
    }
    if (recent_files.isEmpty()) {
        recent_menu->addAction(QStringLiteral("No Recent Files"))->setEnabled(false);
        return;
    }
    QStringList shown;
    for (const QString &path : std::as_const(recent_files)) {
        if (QFileInfo::exists(path))
            shown.append(path);
    }
    const QStringList names = RecentFilesList::displayNames(shown);
    // Menus hide tool tips unless asked; the full path is what tells two
    // files of the same name apart.
    recent_menu->setToolTipsVisible(true);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QString path = shown.at(i);
        QAction *entry = recent_menu->addAction(QStringLiteral("📄 ") + names.at(i));
        entry->setToolTip(path);
        connect(entry, &QAction::triggered, this, [this, path] { open_file(path); });
    }
    recent_menu->addSeparator();
    QAction *clear = recent_menu->addAction(QStringLiteral("🗑️ Clear Recent Files"));
    connect(clear, &QAction::triggered, this, &TarvikPDFReader::clear_recent_files);
}

void TarvikPDFReader::clear_recent_files()
{
    if (UiPrompts::question(this, QStringLiteral("Clear Recent Files"),
                            QStringLiteral("Are you sure you want to clear the recent files list?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    recent_files.clear();
    save_recent_files();
    update_recent_menu();
    UiPrompts::information(this, QStringLiteral("Cleared"), QStringLiteral("Recent files list cleared"));
}

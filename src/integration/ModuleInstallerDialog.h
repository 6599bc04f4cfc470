#pragma once

#include "InstallComponent.h"

#include <QDialog>
#include <QPointer>

#include <atomic>
#include <memory>

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QThread;

// The engine module installer: pick components and a method, then a run
// installs them on a worker thread while the dialog shows every line.
class ModuleInstallerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ModuleInstallerDialog(QWidget *parent, QList<InstallComponent> components = default_install_components());

    // Called once the dialog was closed: it goes at once when idle, or when
    // its run has ended (a run is never cut short by closing the dialog).
    void dispose_when_idle();
    bool running() const { return _running; }

    // Each child process may take this long before it is killed.
    int time_limit_ms = 60000;

    // One box per component still missing; loaded ones are only named.
    QList<QCheckBox *> component_boxes;
    QComboBox *method_combo = nullptr;
    QTextEdit *output_text = nullptr;
    QProgressBar *progress_bar = nullptr;
    QPushButton *install_button = nullptr;
    QPointer<QThread> install_thread; // the run's thread while it lives

public Q_SLOTS:
    void install_modules();
    void enable_install_button();

private:
    void append_output(const QString &text);
    void add_component_rows(QWidget *group);

    QList<InstallComponent> _components;
    std::shared_ptr<std::atomic_int> _method = std::make_shared<std::atomic_int>(0);
    bool _running = false;
    bool _dispose_after_run = false;
};

/*
 * Builds the installer window and drives one run at a time. A click on the start button collects
 * the ticked components into an InstallRun, whose routine an InstallWorker calls on a new thread;
 * the run's signals come back to the GUI thread to fill the output, move the bar and finally
 * release the button. _running and _dispose_after_run tie the dialog's life to the run: closing it
 * only hides it while a run is active, and the end of the run then deletes it.
 */
#include "ModuleInstallerDialog.h"

#include "InstallRun.h"
#include "InstallWorker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QVBoxLayout>

#include <utility>

ModuleInstallerDialog::ModuleInstallerDialog(QWidget *parent, QList<InstallComponent> components)
    : QDialog(parent), _components(std::move(components))
{
    setWindowTitle(QStringLiteral("Install PDF Modules"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(15);
    layout->setContentsMargins(20, 20, 20, 20);

    auto *heading = new QLabel(QStringLiteral("📦 Install PDF Modules"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #2563EB;"));
    layout->addWidget(heading);
    layout->addWidget(new QLabel(QStringLiteral("PDF reader requires PDF rendering engine to function properly.\n"
                                                "Please select the modules to install:"),
                                 this));

    auto *modules = new QGroupBox(QStringLiteral("Available Modules"), this);
    // Also narrows _components to those not loaded yet, which the button state below and
    // install_modules rely on.
    add_component_rows(modules);
    layout->addWidget(modules);

    auto *methods = new QGroupBox(QStringLiteral("Installation Method"), this);
    auto *methods_layout = new QVBoxLayout(methods);
    method_combo = new QComboBox(methods);
    // The order must match InstallMethod, since the index is stored and later cast to it. Adding
    // the first item selects index 0 before the signal is connected, which agrees with the initial
    // 0 in _method.
    method_combo->addItems({QStringLiteral("Automatic installation (apt-get)"), QStringLiteral("Manual installation"),
                            QStringLiteral("Install from domestic mirror")});
    // Runs read the choice as each component begins.
    connect(method_combo, &QComboBox::currentIndexChanged, this, [method = _method](int index) { method->store(index); });
    methods_layout->addWidget(method_combo);
    auto *hint = new QLabel(QStringLiteral("If network is slow, choose 'Install from domestic mirror'"), methods);
    hint->setStyleSheet(QStringLiteral("color: #F59E0B; font-size: 11px; padding: 5px;"));
    methods_layout->addWidget(hint);
    layout->addWidget(methods);

    layout->addWidget(new QLabel(QStringLiteral("Installation Output:"), this));
    output_text = new QTextEdit(this);
    output_text->setReadOnly(true);
    output_text->setMaximumHeight(100);
    layout->addWidget(output_text);

    progress_bar = new QProgressBar(this);
    progress_bar->setRange(0, 100);
    layout->addWidget(progress_bar);

    auto *buttons = new QDialogButtonBox(this);
    install_button = buttons->addButton(QStringLiteral("Start Installation"), QDialogButtonBox::AcceptRole);
    auto *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // Starting a run leaves the dialog open.
    connect(install_button, &QPushButton::clicked, this, &ModuleInstallerDialog::install_modules);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    // 500 x 400, or taller where the system's fonts need it (progress bar
    // included), so that no row is squeezed.
    setFixedSize(500, qMax(400, sizeHint().height()));
    // Hidden only after the size was fixed, because a hidden widget no longer counts in the
    // layout's size hint.
    progress_bar->setVisible(false);
    install_button->setEnabled(!_components.isEmpty());
}

// Boxes and missing components are appended together, so index i means the same component in both
// lists. With the second of three loaded, boxes 0 and 1 stand for the first and third.
void ModuleInstallerDialog::add_component_rows(QWidget *group)
{
    auto *modules_layout = new QVBoxLayout(group);
    // Gathered apart and assigned after the loop, since the loop refers to elements of
    // _components.
    QList<InstallComponent> missing;
    for (const InstallComponent &component : std::as_const(_components)) {
        auto *row = new QHBoxLayout;
        if (component.loaded) {
            row->addWidget(new QLabel(QStringLiteral("✅ %1 is already loaded").arg(component.label), group));
        } else {
            auto *box = new QCheckBox(component.check_text, group);
            box->setChecked(component.checked);
            box->setToolTip(component.tooltip);
            auto *description = new QLabel(component.description, group);
            description->setStyleSheet(QStringLiteral("color: #64748B; font-size: 12px;"));
            row->addWidget(box);
            row->addWidget(description);
            component_boxes << box;
            missing << component;
        }
        row->addStretch();
        modules_layout->addLayout(row);
    }
    if (missing.isEmpty())
        modules_layout->addWidget(new QLabel(QStringLiteral("Nothing to install: every PDF module is already loaded."), group));
    modules_layout->addStretch();
    // Only what is missing can be installed.
    _components = missing;
}

void ModuleInstallerDialog::append_output(const QString &text)
{
    // A new plain-text paragraph at the end; output of a child is never
    // taken for markup.
    QTextCursor cursor(output_text->document());
    cursor.movePosition(QTextCursor::End);
    // An empty document already has one block; the first line goes into it, so no blank line
    // precedes it.
    if (!output_text->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
    output_text->ensureCursorVisible();
}

void ModuleInstallerDialog::install_modules()
{
    // Disabled before anything else, so that a second click cannot start another run beside this
    // one.
    install_button->setEnabled(false);
    progress_bar->setValue(0);
    progress_bar->setVisible(true);
    output_text->clear();

    QList<InstallComponent> selected;
    for (qsizetype i = 0; i < _components.size(); ++i) {
        if (component_boxes.at(i)->isChecked())
            selected << _components.at(i);
    }
    // Nothing is ticked: the busy look is undone and the method returns before _running is set,
    // leaving the dialog idle.
    if (selected.isEmpty()) {
        append_output(QStringLiteral("❌ Please select at least one module to install"));
        install_button->setEnabled(true);
        progress_bar->setVisible(false);
        return;
    }

    // Set before the thread starts, so that closing the dialog from here on defers its deletion.
    _running = true;
    auto *run = new InstallRun(selected, _method, time_limit_ms);
    // These signals are emitted on the worker thread while the receivers live on the GUI thread,
    // so Qt queues them and the widgets are touched only there.
    connect(run, &InstallRun::appended, this, &ModuleInstallerDialog::append_output);
    connect(run, &InstallRun::progress_changed, progress_bar, &QProgressBar::setValue);
    connect(run, &InstallRun::ended, this, &ModuleInstallerDialog::enable_install_button);

    auto *thread = new QThread;
    // The worker has no parent, because an object with a parent cannot be moved to another thread.
    // Its lambda holds a bare pointer to the run, which stays valid because the run is deleted
    // only after the thread has finished.
    auto *worker = new InstallWorker([run] { run->do_install(); });
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &InstallWorker::run);
    // The end runs as a chain: the worker's finished signal stops the thread's event loop, and the
    // thread's own finished signal then releases the thread object and the run.
    connect(worker, &InstallWorker::finished, thread, &QThread::quit);
    connect(worker, &InstallWorker::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // The run object lives on this thread and goes once its routine is done.
    connect(thread, &QThread::finished, run, &QObject::deleteLater);
    install_thread = thread;
    thread->start();
}

// Reached through the run's ended signal, which is queued behind its last output line, so the text
// is complete by now. Deletion is deferred with deleteLater, as this is still a slot of the
// dialog.
void ModuleInstallerDialog::enable_install_button()
{
    install_button->setEnabled(true);
    progress_bar->setVisible(false);
    _running = false;
    if (_dispose_after_run)
        deleteLater();
}

// Either this call or the end of the run deletes the dialog. During a run only the flag is set,
// and the hidden dialog goes on receiving output until enable_install_button sees the flag.
void ModuleInstallerDialog::dispose_when_idle()
{
    if (_running)
        _dispose_after_run = true;
    else
        deleteLater();
}

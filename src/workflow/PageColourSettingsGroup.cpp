/*
 * Builds the group of page colour options from the stored preferences and writes them back on
 * request. Edits and picked colours stay in the widgets until save() is called, so dropping the
 * dialog without it changes nothing in the settings.
 */
#include "PageColourSettingsGroup.h"

#include "PageColourPreferences.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

PageColourSettingsGroup::PageColourSettingsGroup(QSettings &settings, QWidget *parent)
    : QGroupBox(QStringLiteral("Page Colours"), parent)
    , _settings(settings)
{
    const PageColourPreferences stored = PageColourPreferences::load(settings);
    auto *form = new QFormLayout(this);
    chk_keep_images = new QCheckBox(QStringLiteral("Keep images as they are"), this);
    chk_keep_images->setChecked(stored.keep_images);
    form->addRow(chk_keep_images);
    chk_dark_in_night_mode = new QCheckBox(QStringLiteral("Darken pages in night mode"), this);
    chk_dark_in_night_mode->setChecked(stored.dark_in_night_mode);
    form->addRow(chk_dark_in_night_mode);
    paper_edit = new QLineEdit(QColor(stored.custom_paper).name(), this);
    form->addRow(QStringLiteral("Custom paper colour"), colourRow(paper_edit, QStringLiteral("Paper Colour")));
    ink_edit = new QLineEdit(QColor(stored.custom_ink).name(), this);
    form->addRow(QStringLiteral("Custom ink colour"), colourRow(ink_edit, QStringLiteral("Ink Colour")));
}

// The row is returned without a parent; adding it to the form hands over its ownership. The edit
// must outlive the button, whose handler keeps a pointer to it.
QLayout *PageColourSettingsGroup::colourRow(QLineEdit *edit, const QString &title)
{
    edit->setPlaceholderText(QStringLiteral("#RRGGBB"));
    auto *row = new QHBoxLayout();
    row->addWidget(edit);
    auto *pick = new QPushButton(QStringLiteral("Choose..."), this);
    connect(pick, &QPushButton::clicked, this, [this, edit, title] {
        const QColor picked = QColorDialog::getColor(QColor(edit->text().trimmed()), this, title);
        // A cancelled dialog returns an invalid colour, and the text then stays as it was.
        if (picked.isValid())
            edit->setText(picked.name());
    });
    row->addWidget(pick);
    return row;
}

void PageColourSettingsGroup::save()
{
    // Loaded afresh because save() writes every key: the mode, which has no widget here, would
    // otherwise be reset to its default.
    PageColourPreferences preferences = PageColourPreferences::load(_settings);
    preferences.keep_images = chk_keep_images->isChecked();
    preferences.dark_in_night_mode = chk_dark_in_night_mode->isChecked();
    // With "#12" left in the field the colour is invalid, and the value just loaded is written
    // back.
    if (const QColor paper(paper_edit->text().trimmed()); paper.isValid())
        preferences.custom_paper = paper.rgb();
    if (const QColor ink(ink_edit->text().trimmed()); ink.isValid())
        preferences.custom_ink = ink.rgb();
    preferences.save(_settings);
}

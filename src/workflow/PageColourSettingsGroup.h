#pragma once

#include <QGroupBox>

class QCheckBox;
class QLineEdit;
class QSettings;

// The Settings dialog's page colour options: pictures kept as they are,
// dark pages with the night theme, and the custom paper and ink colours
// (as "#RRGGBB", or picked). The mode itself is chosen in the View menu.
class PageColourSettingsGroup : public QGroupBox
{
    Q_OBJECT

public:
    PageColourSettingsGroup(QSettings &settings, QWidget *parent);

    // Writes the options; a colour that does not read as one keeps the
    // stored colour. The caller syncs.
    void save();

    QCheckBox *chk_keep_images = nullptr;
    QCheckBox *chk_dark_in_night_mode = nullptr;
    QLineEdit *paper_edit = nullptr;
    QLineEdit *ink_edit = nullptr;

private:
    QLayout *colourRow(QLineEdit *edit, const QString &title);

    QSettings &_settings;
};

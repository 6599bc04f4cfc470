/*
 * Builds and shows the start-up panel, entirely from the constructor. The order there matters: the
 * widgets are laid out and shown first, because the animations read their end positions from the
 * finished layout. Afterwards the caller drives the panel through update_progress(), whose event
 * processing also lets the animations advance while the GUI thread is busy elsewhere.
 */
#include "ModernSplashScreen.h"

#include "core/AppConstants.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int SPLASH_WIDTH = 600;
constexpr int SPLASH_HEIGHT = 400;
constexpr int ICON_SIZE = 80;
} // namespace

ModernSplashScreen::ModernSplashScreen(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::SplashScreen);
    // Leaves the window see-through outside the rounded corners of the background container.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(SPLASH_WIDTH, SPLASH_HEIGHT);
    center_on_screen();
    init_ui();
    show();
    // The icon animation starts from the icon's placed geometry.
    QApplication::processEvents();
    init_animation();
}

void ModernSplashScreen::center_on_screen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Measured from the desktop origin, not from the available area's own.
    const QRect available = screen->availableGeometry();
    // An available area of 1920 x 1040 gives (660, 320).
    move((available.width() - SPLASH_WIDTH) / 2, (available.height() - SPLASH_HEIGHT) / 2);
}

void ModernSplashScreen::init_ui()
{
    auto *outer_layout = new QVBoxLayout(this);
    outer_layout->setContentsMargins(0, 0, 0, 0);
    outer_layout->setSpacing(0);

    background_container = new QWidget(this);
    background_container->setObjectName(QStringLiteral("splashBackground"));
    background_container->setAttribute(Qt::WA_StyledBackground);
    // The selector by object name keeps the gradient and the rounding off the child widgets, to
    // which a sheet without a selector would also apply.
    background_container->setStyleSheet(QStringLiteral(
        "#splashBackground {"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1e3c72, stop:1 #2a5298);"
        " border-radius: 20px; }"));
    outer_layout->addWidget(background_container);

    auto *content_layout = new QVBoxLayout(background_container);
    content_layout->setContentsMargins(40, 40, 40, 40);
    content_layout->setSpacing(20);

    auto *header_layout = new QHBoxLayout();
    header_layout->setSpacing(20);
    icon_label = new QLabel(background_container);
    icon_label->setPixmap(create_app_icon());
    // The icon's own size, however tall the title's font makes the row.
    icon_label->setFixedSize(icon_label->pixmap().deviceIndependentSize().toSize());
    header_layout->addWidget(icon_label);

    auto *title_layout = new QVBoxLayout();
    title_layout->setContentsMargins(0, 0, 0, 0);
    title_layout->setSpacing(5);
    title_label = new QLabel(APP_NAME, background_container);
    title_label->setStyleSheet(QStringLiteral("font-size: 36px; font-weight: bold; color: white;"));
    title_layout->addWidget(title_label);
    subtitle_label = new QLabel(STARTUP_MOTTO, background_container);
    subtitle_label->setStyleSheet(
        QStringLiteral("font-size: 16px; color: rgba(255, 255, 255, 0.8); font-style: italic;"));
    title_layout->addWidget(subtitle_label);
    // Takes the spare height, so that title and subtitle stay together at the top.
    title_layout->addStretch();
    header_layout->addLayout(title_layout, 1);
    content_layout->addLayout(header_layout);

    auto *version_layout = new QHBoxLayout();
    version_layout->setContentsMargins(0, 0, 0, 0);
    // Equal stretches on both sides centre the version label at its own width instead of spreading
    // its background over the row.
    version_layout->addStretch();
    version_label = new QLabel(QStringLiteral("Version v%1").arg(APP_VERSION), background_container);
    version_label->setAlignment(Qt::AlignCenter);
    version_label->setStyleSheet(QStringLiteral(
        "font-size: 14px; color: rgba(255, 255, 255, 0.7); padding: 8px 16px;"
        " background: rgba(255, 255, 255, 0.1); border-radius: 10px;"));
    version_layout->addWidget(version_label);
    version_layout->addStretch();
    content_layout->addLayout(version_layout);

    auto *progress_layout = new QVBoxLayout();
    progress_layout->setContentsMargins(0, 20, 0, 0);
    progress_layout->setSpacing(10);
    auto *bar_container = new QWidget(background_container);
    auto *bar_layout = new QVBoxLayout(bar_container);
    bar_layout->setContentsMargins(0, 0, 0, 0);
    progress_bar = new QProgressBar(bar_container);
    progress_bar->setTextVisible(false);
    // With this range a value reads as a percentage: 45 fills 45% of the bar.
    progress_bar->setRange(0, 100);
    progress_bar->setValue(0);
    // The 3 px radius in the style sheet is half this height, which makes the ends fully round;
    // change the two together.
    progress_bar->setFixedHeight(6);
    progress_bar->setStyleSheet(QStringLiteral(
        "QProgressBar { background: rgba(255, 255, 255, 0.1); border: none; border-radius: 3px; }"
        "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
        " stop:0 #60A5FA, stop:1 #3B82F6); border-radius: 3px; }"));
    bar_layout->addWidget(progress_bar);
    progress_layout->addWidget(bar_container);
    status_label = new QLabel(QStringLiteral("Starting..."), background_container);
    status_label->setAlignment(Qt::AlignCenter);
    status_label->setStyleSheet(
        QStringLiteral("font-size: 14px; color: rgba(255, 255, 255, 0.9); min-height: 20px;"));
    progress_layout->addWidget(status_label);
    content_layout->addLayout(progress_layout, 1);

    copyright_label = new QLabel(QStringLiteral("Copyright \u00A9 %1. All rights reserved.").arg(COMPANY),
                                 background_container);
    copyright_label->setAlignment(Qt::AlignCenter);
    copyright_label->setStyleSheet(
        QStringLiteral("font-size: 12px; color: rgba(255, 255, 255, 0.5); margin-top: 20px;"));
    content_layout->addWidget(copyright_label);
}

QPixmap ModernSplashScreen::create_app_icon()
{
    QPixmap pixmap(ICON_SIZE, ICON_SIZE);
    // A new pixmap has undefined content; without the fill, the corners outside the rounded square
    // could show anything.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient gradient(QPointF(0, 0), QPointF(ICON_SIZE, ICON_SIZE));
    gradient.setColorAt(0, QColor(96, 165, 250));
    gradient.setColorAt(1, QColor(59, 130, 246));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(0, 0, ICON_SIZE, ICON_SIZE, 20, 20);

    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Arial"), 36, QFont::Bold));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("P"));

    painter.setPen(QPen(QColor(255, 255, 255, 150), 2));
    painter.setBrush(Qt::NoBrush);
    // The 2 px pen is centred on the outline, which runs from 2 to 78, so it covers 1 to 79 and
    // stays inside the 80 px pixmap. These numbers do not follow ICON_SIZE.
    painter.drawRoundedRect(2, 2, 76, 76, 18, 18);
    painter.end();
    return pixmap;
}

void ModernSplashScreen::init_animation()
{
    // Both slide into the places the layout gave them: the title from
    // 100 px to the left, the icon from 50 px above.
    const QPoint title_place = title_label->pos();
    // Owned by the splash and not deleted when finished, so the pointer stays valid as long as the
    // splash does.
    title_animation = new QPropertyAnimation(title_label, "pos", this);
    title_animation->setDuration(800);
    title_animation->setEasingCurve(QEasingCurve::OutCubic);
    title_animation->setStartValue(title_place + QPoint(-100, 0));
    title_animation->setEndValue(title_place);

    const QRect placed = icon_label->geometry();
    icon_animation = new QPropertyAnimation(icon_label, "geometry", this);
    icon_animation->setDuration(1000);
    // OutBack runs a little past the end value, so the icon dips below its place before settling
    // there.
    icon_animation->setEasingCurve(QEasingCurve::OutBack);
    icon_animation->setStartValue(placed.translated(0, -50));
    icon_animation->setEndValue(placed);

    // start() returns at once; the later steps come from timer events and need an event loop or
    // processEvents().
    title_animation->start();
    icon_animation->start();
}

void ModernSplashScreen::update_progress(int value, const QString &text)
{
    // QProgressBar ignores a value outside its range, but the signal below still carries it.
    progress_bar->setValue(value);
    if (!text.isEmpty())
        status_label->setText(text);
    Q_EMIT progressUpdated(value, text);
    // Delivers other pending events too, so unrelated handlers may run inside this call.
    QApplication::processEvents();
}

// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "GeneralSection.h"

#include "AnnouncedLabel.h"
#include "SettingsManager.h"
#include "TextStyles.h"
#include "base/PlatformTexts.h"
#include "offlinedocs/SymbolIcons.h"

#include <utility>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace nimbrel {

namespace {

using Style = TextStyles::Style;
using Tone = TextStyles::Tone;

} // namespace

// Builds all widgets once and then leaves their state to update(). A click goes to the manager,
// whose stateChanged signal brings the result back through update(), so the switch ends up showing
// what the manager reports rather than what was clicked.
GeneralSection::GeneralSection(SettingsManager& manager, QWidget* parent)
    : QWidget(parent), m_manager(manager)
{
    setObjectName(QStringLiteral("generalSection"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(TextStyles::label(QStringLiteral("General"), Style::headline));

    auto* toggleRow = new QHBoxLayout;
    toggleRow->setSpacing(8);
    m_toggle = new QCheckBox(QStringLiteral("Launch at Login"));
    m_toggle->setObjectName(QStringLiteral("launchAtLogin"));
    m_toggle->setAccessibleDescription(toQString(PlatformTexts::launchAtLoginDescription));
    // Whatever changed the state (a click, the keyboard, an assistive technology's action).
    connect(m_toggle, &QCheckBox::toggled, this,
            [this](bool checked) { m_manager.updateLaunchAtLogin(checked); });
    toggleRow->addWidget(m_toggle);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("launchAtLoginProgress"));
    m_progress->setAccessibleName(QStringLiteral("Asking the desktop"));
    // An empty range makes the bar a busy indicator, as there is no known amount of work to
    // measure.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(60, 8);
    toggleRow->addWidget(m_progress);
    toggleRow->addStretch(1);
    stack->addLayout(toggleRow);
    stack->addWidget(TextStyles::label(toQString(PlatformTexts::launchAtLoginDescription),
                                       Style::caption, Tone::secondary));

    m_statusRow = new QWidget;
    m_statusRow->setObjectName(QStringLiteral("loginItemStatus"));
    auto* statusLayout = new QHBoxLayout(m_statusRow);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(5);
    m_statusIcon = new QLabel;
    statusLayout->addWidget(m_statusIcon);
    m_statusText = new AnnouncedLabel(AnnouncedLabel::Kind::status);
    m_statusText->setObjectName(QStringLiteral("loginItemStatusText"));
    statusLayout->addWidget(m_statusText, 1);
    stack->addWidget(m_statusRow);

    m_openSettings =
        TextStyles::linkButton(toQString(PlatformTexts::openLoginItemsSettings), Style::caption2);
    m_openSettings->setObjectName(QStringLiteral("openLoginItemsSettings"));
    // Asks the manager to open the settings; this section changes nothing itself. What the user
    // does there shows here at the next stateChanged.
    connect(m_openSettings, &QPushButton::clicked, this,
            [this] { m_manager.loginItemManager()->openSystemSettings(); });
    stack->addWidget(m_openSettings, 0, Qt::AlignLeft);

    m_error = new AnnouncedLabel(AnnouncedLabel::Kind::alert);
    m_error->setObjectName(QStringLiteral("loginItemError"));
    TextStyles::apply(m_error, Style::caption2, Tone::red);
    stack->addWidget(m_error);

    // Connected after the last widget is made, since update() uses them all. The direct call below
    // fills in the state that holds before any signal comes.
    connect(m_manager.loginItemManager().get(), &LoginItemManager::stateChanged, this,
            &GeneralSection::update);
    update();
}

// Brings every changeable widget in line with the login-item manager. It can run any number of
// times while a request is under way, so it sets states instead of toggling them.
void GeneralSection::update()
{
    const auto& loginItems = *m_manager.loginItemManager();
    const bool processing = loginItems.isProcessing.get();
    {
        // setChecked() emits toggled, which would send the shown state back to the manager as if
        // the user had asked for it. The block ends with this scope, so later clicks are reported
        // again.
        const QSignalBlocker blocker(m_toggle);
        m_toggle->setChecked(loginItems.isEnabled());
    }
    // Has to be asked before the switch is disabled below, since it loses the focus then. Further
    // updates during the same request find it unfocused but leave the flag set.
    if (processing && m_toggle->hasFocus()) {
        m_focusWhenDone = true; // a disabled switch hands its focus on; it gets it back
    }
    m_toggle->setEnabled(!processing);
    // Comes after setEnabled(), because a disabled widget cannot take the focus. The exchange
    // clears the flag, so the focus is taken back once and later updates do not pull it from
    // another widget.
    if (!processing && std::exchange(m_focusWhenDone, false)) {
        m_toggle->setFocus(Qt::OtherFocusReason);
    }
    m_progress->setVisible(processing);

    const LoginItemStatus status = loginItems.status.get();
    const auto showStatus = [this](std::string_view symbol, Tone symbolTone, const QString& text,
                                   Tone textTone) {
        // The icon is as high as a line of caption text, so it grows with the font.
        const int size = QFontMetrics(TextStyles::font(Style::caption)).height();
        m_statusIcon->setPixmap(symbolIcon(symbol, TextStyles::color(symbolTone)).pixmap(size));
        TextStyles::apply(m_statusText, Style::caption2, textTone);
        m_statusText->setText(text);
        m_statusRow->show();
    };
    switch (status) {
    case LoginItemStatus::enabled:
        showStatus("checkmark.circle.fill", Tone::green,
                   toQString(PlatformTexts::loginItemRegistered), Tone::secondary);
        break;
    case LoginItemStatus::requiresApproval:
        showStatus("exclamationmark.triangle.fill", Tone::orange,
                   toQString(PlatformTexts::loginItemRequiresApprovalStatus), Tone::orange);
        break;
    case LoginItemStatus::notFound:
        showStatus("info.circle", Tone::secondary,
                   QStringLiteral("Login item not registered with current environment"),
                   Tone::secondary);
        break;
    // The usual state of a switch that is off needs no line. The text is cleared too, so that no
    // earlier status stays in the hidden label.
    case LoginItemStatus::notRegistered:
        m_statusText->clear();
        m_statusRow->hide();
        break;
    }
    // Approval is the one state in which the user has to act in the desktop's own settings, so the
    // button shows only then.
    m_openSettings->setVisible(status == LoginItemStatus::requiresApproval);

    const auto error = loginItems.lastErrorMessage.get();
    // While approval is awaited, the status line and the button already say what to do, so an
    // error is left out. In the other states it shows below whatever status there is.
    const bool showError = error && status != LoginItemStatus::requiresApproval;
    m_error->setText(showError ? QString::fromStdString(*error) : QString());
    m_error->setVisible(showError);
}

} // namespace nimbrel

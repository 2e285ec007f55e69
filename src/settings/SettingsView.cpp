#include "SettingsView.h"

#include "AboutView.h"
#include "SettingsManager.h"
#include "TextStyles.h"
#include "base/PlatformTexts.h"
#include "menubar/MenuBarAppearance.h"
#include "offlinedocs/DocumentReaderView.h"
#include "offlinedocs/SymbolIcons.h"
#include "preferences/AppConfiguration.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace nimbrel {

namespace {

using Style = TextStyles::Style;
using Tone = TextStyles::Tone;

QColor rgb(const RgbColor& color)
{
    return QColor(color.red, color.green, color.blue);
}

QVBoxLayout* column(QWidget* owner, int spacing, QMargins margins = {})
{
    auto* layout = new QVBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

// A group of radio buttons for the cases of `E`, showing `current` and reporting a choice.
template <typename E, typename Choose>
QWidget* picker(const QString& name, const std::vector<std::pair<E, QString>>& options, E current,
                Choose choose)
{
    auto* group = new QWidget;
    group->setObjectName(name);
    auto* layout = column(group, 6);
    auto* buttons = new QButtonGroup(group);
    for (const auto& [value, title] : options) {
        auto* button = new QRadioButton(title);
        button->setChecked(value == current);
        buttons->addButton(button);
        QObject::connect(button, &QRadioButton::clicked, group,
                         [choose, value = value] { choose(value); });
        layout->addWidget(button);
    }
    return group;
}

// A part of the preview: an arrow or label in a direction's colour, or a speed.
QLabel* marker(const QString& text, const RgbColor& color)
{
    auto* label = new QLabel(text);
    QFont font = TextStyles::font(Style::body, QFont::DemiBold);
    font.setPointSizeF(font.pointSizeF() * 1.05);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, rgb(color));
    label->setPalette(palette);
    return label;
}

QLabel* speed(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(TextStyles::font(Style::body).pointSizeF() * 1.05);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    return label;
}

// "Preview:" and a sample in a rounded box, as the panel would draw it.
QWidget* previewBox(const std::vector<std::vector<QWidget*>>& groups, QWidget* trailing = nullptr)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("previewBox"));
    box->setStyleSheet(QStringLiteral("QFrame#previewBox { background: palette(base); border: 1px "
                                      "solid palette(mid); border-radius: 6px; }"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    row->addWidget(TextStyles::label(QStringLiteral("Preview:"), Style::caption, Tone::secondary));
    for (const auto& group : groups) {
        auto* groupRow = new QHBoxLayout;
        groupRow->setSpacing(4);
        for (QWidget* part : group) {
            groupRow->addWidget(part);
        }
        row->addLayout(groupRow);
    }
    if (trailing) {
        row->addWidget(trailing);
    }
    row->addStretch(1);
    return box;
}

QWidget* scrolled(QWidget* page)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("tabScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(page);
    return scroll;
}

QLabel* logoThumbnail()
{
    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("headerLogo"));
    logo->setFixedSize(40, 40);
    const QImage image = applicationLogo();
    if (image.isNull()) {
        logo->setPixmap(symbolIcon("network", TextStyles::color(Tone::accent)).pixmap(32));
        logo->setAlignment(Qt::AlignCenter);
        return logo;
    }
    logo->setPixmap(roundedPixmap(image, 40, 8));
    return logo;
}

} // namespace

SettingsView::SettingsView(SettingsManager& manager, QWidget* parent)
    : QWidget(parent), m_manager(manager)
{
    setMinimumSize(460, 500);
    m_layout = column(this, 0);
    connect(&m_manager, &SettingsManager::objectWillChange, this, &SettingsView::scheduleRebuild);
    // The login-item manager's progress and outcome show without waiting for another change.
    const auto rebuildLater = [this](const auto&) {
        scheduleRebuild();
    };
    m_subscriptions.push_back(m_manager.loginItemManager()->status.subscribe(rebuildLater));
    m_subscriptions.push_back(m_manager.loginItemManager()->isProcessing.subscribe(rebuildLater));
    m_subscriptions.push_back(
        m_manager.loginItemManager()->lastErrorMessage.subscribe(rebuildLater));
    rebuild();
}

void SettingsView::scheduleRebuild()
{
    // Announcements come before the change and often from inside a control's own signal: build
    // on the next turn, once, from the settled state.
    if (m_rebuildScheduled) {
        return;
    }
    m_rebuildScheduled = true;
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildScheduled) {
            rebuild();
        }
    });
}

void SettingsView::rebuild()
{
    m_rebuildScheduled = false;
    int scrollPosition = -1;
    if (m_content) {
        if (auto* scroll = m_content->findChild<QScrollArea*>(QStringLiteral("tabScroll"))) {
            scrollPosition = scroll->verticalScrollBar()->value();
        }
        m_layout->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }

    if (const auto document = m_manager.viewingDocument.get()) {
        m_content = new DocumentReaderView(*document,
                                           [this] { m_manager.viewingDocument.set(std::nullopt); });
        m_layout->addWidget(m_content);
        return;
    }

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("settingsContent"));
    auto* stack = column(m_content, 0);
    stack->addWidget(makeTabSelector());
    stack->addWidget(TextStyles::divider());
    switch (m_manager.selectedTab.get()) {
    case SettingsTab::preferences:
        stack->addWidget(scrolled(makePreferencesTab()), 1);
        break;
    case SettingsTab::documentation:
        stack->addWidget(scrolled(makeDocumentationTab()), 1);
        break;
    case SettingsTab::about:
        stack->addWidget(new AboutView([this](DocumentationDocument document) {
                             m_manager.viewingDocument.set(document);
                         }),
                         1);
        break;
    }
    m_layout->addWidget(m_content);
    if (scrollPosition >= 0) {
        if (auto* scroll = m_content->findChild<QScrollArea*>(QStringLiteral("tabScroll"))) {
            // The new page has its size only once laid out.
            QTimer::singleShot(0, scroll, [scroll, scrollPosition] {
                scroll->verticalScrollBar()->setValue(scrollPosition);
            });
        }
    }
}

QWidget* SettingsView::makeTabSelector()
{
    auto* selector = new QWidget;
    auto* row = new QHBoxLayout(selector);
    row->setContentsMargins(20, 16, 20, 12);
    row->setSpacing(0);
    row->addStretch(1);
    auto* group = new QButtonGroup(selector);
    for (const SettingsTab tab : allCases<SettingsTab>()) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("tab-") + toQString(rawValue(tab)));
        button->setText(toQString(SettingsTabs::title(tab)));
        button->setIcon(
            symbolIcon(SettingsTabs::systemIcon(tab), TextStyles::color(Tone::primary)));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCheckable(true);
        button->setChecked(tab == m_manager.selectedTab.get());
        group->addButton(button);
        connect(button, &QToolButton::clicked, this,
                [this, tab] { m_manager.selectedTab.set(tab); });
        row->addWidget(button);
    }
    row->addStretch(1);
    return selector;
}

QWidget* SettingsView::makePreferencesTab()
{
    auto* page = new QWidget;
    auto* stack = column(page, 20, {20, 20, 20, 20});

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(logoThumbnail());
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(TextStyles::label(toQString(AppConfiguration::appName), Style::headline,
                                       Tone::primary, QFont::DemiBold));
    auto* version = TextStyles::label(
        QStringLiteral("Version %1 • %2")
            .arg(QString::fromStdString(AppConfiguration::Version::versionString()),
                 toQString(PlatformTexts::tagline)),
        Style::subheadline, Tone::secondary);
    version->setObjectName(QStringLiteral("headerVersion"));
    version->setWordWrap(false);
    names->addWidget(version);
    header->addLayout(names);
    header->addStretch(1);
    stack->addLayout(header);
    stack->addWidget(TextStyles::divider());

    auto* display = new QVBoxLayout;
    display->setSpacing(14);
    display->addWidget(TextStyles::label(QStringLiteral("Display Mode"), Style::headline));
    display->addWidget(picker<DisplayMode>(
        QStringLiteral("displayModePicker"),
        {{DisplayMode::bothDirections, QStringLiteral("Both Directions")},
         {DisplayMode::singleDirectionManual, QStringLiteral("Single Direction — Manual")},
         {DisplayMode::singleDirectionAutomatic, QStringLiteral("Single Direction — Automatic")}},
        m_manager.preferences.get().displayMode,
        [this](DisplayMode mode) { m_manager.updateDisplayMode(mode); }));
    auto* controls = makeModeControls();
    controls->setContentsMargins(4, 0, 0, 0);
    display->addWidget(controls);
    stack->addLayout(display);
    stack->addWidget(TextStyles::divider());
    stack->addWidget(makeGeneralSection());
    stack->addStretch(1);
    stack->addSpacing(10);
    return page;
}

QWidget* SettingsView::makeModeControls()
{
    const AppPreferences preferences = m_manager.preferences.get();
    const auto downloadColor = MenuBarAppearance::downloadColor;
    const auto uploadColor = MenuBarAppearance::uploadColor;
    const QString down = toQString(MenuBarAppearance::downloadSymbol);
    const QString up = toQString(MenuBarAppearance::uploadSymbol);
    const QString fast = QStringLiteral("2.45 MB/s");
    const QString slow = QStringLiteral("120 KB/s");

    auto* controls = new QWidget;
    controls->setObjectName(QStringLiteral("modeControls"));
    auto* stack = column(controls, 12);
    const auto subheading = [](const QString& text) {
        return TextStyles::label(text, Style::subheadline, Tone::primary, QFont::Medium);
    };
    const auto description = [](const QString& text) {
        auto* label = TextStyles::label(text, Style::caption, Tone::secondary);
        label->setObjectName(QStringLiteral("modeDescription"));
        return label;
    };
    const auto arrowPicker = [&] {
        return picker<SingleDirectionArrowStyle>(
            QStringLiteral("arrowStylePicker"),
            {{SingleDirectionArrowStyle::withArrow, QStringLiteral("With Arrow")},
             {SingleDirectionArrowStyle::withoutArrows, QStringLiteral("Without Arrows")}},
            preferences.singleDirectionArrowStyle, [this](SingleDirectionArrowStyle style) {
                m_manager.updateSingleDirectionArrowStyle(style);
            });
    };
    const bool withArrow =
        preferences.singleDirectionArrowStyle == SingleDirectionArrowStyle::withArrow;
    auto* previewStack = new QVBoxLayout;
    previewStack->setSpacing(6);

    switch (preferences.displayMode) {
    case DisplayMode::bothDirections: {
        stack->addWidget(subheading(QStringLiteral("Presentation Style")));
        stack->addWidget(picker<BothDirectionsStyle>(
            QStringLiteral("bothDirectionsStylePicker"),
            {{BothDirectionsStyle::separateSpeeds, QStringLiteral("Separate Speeds")},
             {BothDirectionsStyle::combinedArrows, QStringLiteral("Combined Arrows")},
             {BothDirectionsStyle::withoutArrows, QStringLiteral("Without Arrows")}},
            preferences.bothDirectionsStyle,
            [this](BothDirectionsStyle style) { m_manager.updateBothDirectionsStyle(style); }));
        switch (preferences.bothDirectionsStyle) {
        case BothDirectionsStyle::separateSpeeds:
            previewStack->addWidget(
                description(QStringLiteral("Display download and upload speeds independently.")));
            previewStack->addWidget(previewBox({{marker(down, downloadColor), speed(fast)},
                                                {speed(QStringLiteral("   "))},
                                                {marker(up, uploadColor), speed(slow)}}));
            break;
        case BothDirectionsStyle::combinedArrows:
            previewStack->addWidget(description(
                QStringLiteral("Display both direction arrows with the speed of the currently "
                               "dominant direction.")));
            previewStack->addWidget(
                previewBox({{marker(down, downloadColor), marker(up, uploadColor), speed(fast)}}));
            break;
        case BothDirectionsStyle::withoutArrows:
            previewStack->addWidget(description(
                QStringLiteral("Display download and upload speeds independently with compact "
                               "text labels.")));
            previewStack->addWidget(previewBox(
                {{marker(toQString(MenuBarAppearance::downloadLabel), downloadColor), speed(fast)},
                 {speed(QStringLiteral("   "))},
                 {marker(toQString(MenuBarAppearance::uploadLabel), uploadColor), speed(slow)}}));
            break;
        }
        break;
    }
    case DisplayMode::singleDirectionManual: {
        stack->addWidget(subheading(QStringLiteral("Selected Direction")));
        stack->addWidget(picker<NetworkDirection>(
            QStringLiteral("directionPicker"),
            {{NetworkDirection::download, QStringLiteral("Download")},
             {NetworkDirection::upload, QStringLiteral("Upload")}},
            preferences.manualDirection,
            [this](NetworkDirection direction) { m_manager.updateManualDirection(direction); }));
        auto* arrowHeading = subheading(QStringLiteral("Arrow Visibility"));
        arrowHeading->setContentsMargins(0, 4, 0, 0);
        stack->addWidget(arrowHeading);
        stack->addWidget(arrowPicker());
        const bool download = preferences.manualDirection == NetworkDirection::download;
        previewStack->addWidget(description(
            QStringLiteral("Continuously display %1 speed. Dominant direction switching will "
                           "not override this.")
                .arg(download ? QStringLiteral("download") : QStringLiteral("upload"))));
        std::vector<QWidget*> sample;
        if (withArrow) {
            sample.push_back(download ? marker(down, downloadColor) : marker(up, uploadColor));
        }
        sample.push_back(speed(download ? fast : slow));
        previewStack->addWidget(previewBox({sample}));
        break;
    }
    case DisplayMode::singleDirectionAutomatic: {
        stack->addWidget(subheading(QStringLiteral("Arrow Visibility")));
        stack->addWidget(arrowPicker());
        previewStack->addWidget(description(
            QStringLiteral("Automatically displays the direction currently carrying the dominant "
                           "traffic using hysteresis switching.")));
        std::vector<QWidget*> sample;
        if (withArrow) {
            sample.push_back(marker(down, downloadColor));
        }
        sample.push_back(speed(fast));
        auto* hint = TextStyles::label(
            withArrow ? QStringLiteral("(switches to ↑ when upload dominates)")
                      : QStringLiteral("(switches to upload speed when dominant)"),
            Style::caption2, Tone::secondary);
        hint->setObjectName(QStringLiteral("switchHint"));
        previewStack->addWidget(previewBox({sample}, hint));
        break;
    }
    }
    stack->addLayout(previewStack);
    return controls;
}

QWidget* SettingsView::makeGeneralSection()
{
    const auto& loginItems = *m_manager.loginItemManager();
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("generalSection"));
    auto* stack = column(section, 10);
    stack->addWidget(TextStyles::label(QStringLiteral("General"), Style::headline));

    auto* toggleRow = new QHBoxLayout;
    toggleRow->setSpacing(8);
    auto* toggle = new QCheckBox(QStringLiteral("Launch at Login"));
    toggle->setObjectName(QStringLiteral("launchAtLogin"));
    toggle->setChecked(loginItems.isEnabled());
    toggle->setEnabled(!loginItems.isProcessing.get());
    connect(toggle, &QCheckBox::clicked, this,
            [this](bool checked) { m_manager.updateLaunchAtLogin(checked); });
    toggleRow->addWidget(toggle);
    if (loginItems.isProcessing.get()) {
        auto* progress = new QProgressBar;
        progress->setObjectName(QStringLiteral("launchAtLoginProgress"));
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedSize(60, 8);
        toggleRow->addWidget(progress);
    }
    toggleRow->addStretch(1);
    stack->addLayout(toggleRow);
    stack->addWidget(TextStyles::label(toQString(PlatformTexts::launchAtLoginDescription),
                                       Style::caption, Tone::secondary));

    const auto statusRow = [](std::string_view symbol, Tone symbolTone, const QString& text,
                              Tone textTone) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("loginItemStatus"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(5);
        auto* icon = new QLabel;
        const int size = QFontMetrics(TextStyles::font(Style::caption)).height();
        icon->setPixmap(symbolIcon(symbol, TextStyles::color(symbolTone)).pixmap(size));
        layout->addWidget(icon);
        auto* label = TextStyles::label(text, Style::caption2, textTone);
        label->setObjectName(QStringLiteral("loginItemStatusText"));
        layout->addWidget(label, 1);
        return row;
    };
    const LoginItemStatus status = loginItems.status.get();
    switch (status) {
    case LoginItemStatus::enabled:
        stack->addWidget(statusRow("checkmark.circle.fill", Tone::green,
                                   toQString(PlatformTexts::loginItemRegistered), Tone::secondary));
        break;
    case LoginItemStatus::requiresApproval: {
        stack->addWidget(statusRow("exclamationmark.triangle.fill", Tone::orange,
                                   toQString(PlatformTexts::loginItemRequiresApprovalStatus),
                                   Tone::orange));
        auto* open = TextStyles::linkButton(toQString(PlatformTexts::openLoginItemsSettings),
                                            Style::caption2);
        open->setObjectName(QStringLiteral("openLoginItemsSettings"));
        connect(open, &QPushButton::clicked, this,
                [this] { m_manager.loginItemManager()->openSystemSettings(); });
        stack->addWidget(open, 0, Qt::AlignLeft);
        break;
    }
    case LoginItemStatus::notFound:
        stack->addWidget(statusRow("info.circle", Tone::secondary,
                                   QStringLiteral("Login item not registered with current "
                                                  "environment"),
                                   Tone::secondary));
        break;
    case LoginItemStatus::notRegistered:
        break;
    }
    if (const auto error = loginItems.lastErrorMessage.get();
        error && status != LoginItemStatus::requiresApproval) {
        auto* label = TextStyles::label(QString::fromStdString(*error), Style::caption2, Tone::red);
        label->setObjectName(QStringLiteral("loginItemError"));
        stack->addWidget(label);
    }
    return section;
}

QWidget* SettingsView::makeDocumentationTab()
{
    auto* page = new QWidget;
    auto* stack = column(page, 14, {20, 20, 20, 20});
    auto* intro = new QVBoxLayout;
    intro->setSpacing(4);
    intro->addWidget(TextStyles::label(QStringLiteral("Offline Documentation"), Style::headline));
    intro->addWidget(TextStyles::label(
        QStringLiteral("All guides and legal disclosures are bundled locally and fully "
                       "accessible without an internet connection."),
        Style::caption, Tone::secondary));
    stack->addLayout(intro);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    for (const DocumentationDocument document : allCases<DocumentationDocument>()) {
        auto* button = new QPushButton;
        button->setObjectName(QStringLiteral("document-") + toQString(rawValue(document)));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral(
            "QPushButton { background: palette(base); border: 1px solid palette(mid); "
            "border-radius: 8px; text-align: left; }"));
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        auto* icon = new QLabel;
        icon->setPixmap(symbolIcon(DocumentationDocuments::systemIcon(document),
                                   TextStyles::color(Tone::accent))
                            .pixmap(20));
        icon->setFixedWidth(24);
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(TextStyles::label(toQString(DocumentationDocuments::title(document)),
                                           Style::subheadline, Tone::primary, QFont::Medium));
        texts->addWidget(TextStyles::label(toQString(DocumentationDocuments::subtitle(document)),
                                           Style::caption2, Tone::secondary));
        row->addLayout(texts, 1);
        auto* chevron = new QLabel;
        chevron->setPixmap(
            symbolIcon("chevron.forward", TextStyles::color(Tone::secondary)).pixmap(12));
        row->addWidget(chevron);
        // The labels must not take the clicks meant for the row.
        for (QLabel* label : button->findChildren<QLabel*>()) {
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        button->setMinimumHeight(row->sizeHint().height());
        connect(button, &QPushButton::clicked, this,
                [this, document] { m_manager.viewingDocument.set(document); });
        rows->addWidget(button);
    }
    stack->addLayout(rows);
    stack->addStretch(1);
    stack->addSpacing(10);
    return page;
}

} // namespace nimbrel

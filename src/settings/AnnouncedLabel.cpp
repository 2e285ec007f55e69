#include "AnnouncedLabel.h"

#include <QAccessibleWidget>

namespace nimbrel {

namespace {

class AnnouncedLabelAccessible : public QAccessibleWidget {
public:
    explicit AnnouncedLabelAccessible(AnnouncedLabel* label)
        : QAccessibleWidget(label, label->kind() == AnnouncedLabel::Kind::alert
                                       ? QAccessible::AlertMessage
                                       : QAccessible::StatusBar)
    {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? static_cast<const QLabel*>(widget())->text() : name;
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* announcedLabelAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("nimbrel::AnnouncedLabel")) {
        if (auto* label = qobject_cast<AnnouncedLabel*>(object)) {
            return new AnnouncedLabelAccessible(label);
        }
    }
    return nullptr;
}

} // namespace

AnnouncedLabel::AnnouncedLabel(Kind kind, QWidget* parent) : QLabel(parent), m_kind(kind)
{
    static const bool installed = [] {
        QAccessible::installFactory(announcedLabelAccessible);
        return true;
    }();
    (void)installed;
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

} // namespace nimbrel

/*
 * Hands the desktop's opening of files and pages and the save-file dialog to Services(), and turns
 * the program's pipe-separated filter strings into Qt's form. OpenOrSay shows its message only
 * from the open's callback when it reports failure, holding its parent in a QPointer so a window
 * closed meanwhile is never used.
 */
#include "ui/shell_utils.h"

#include <QDir>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include "ui/ui_services.h"

namespace tallowmere::ui {

bool OpenWithShell(const QString& path) {
    return Services().OpenUrl(QUrl::fromLocalFile(path));
}

void OpenOrSay(QWidget* parent, const QUrl& url, int messageId) {
    const QString shown =
        url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    const QPointer<QWidget> over(parent);
    const bool hadParent = parent != nullptr;
    Services().OpenUrlThen(url, [over, hadParent, shown, messageId](bool opened) {
        // A window closed meanwhile: the program is ending.
        if (opened || (hadParent && over.isNull()))
            return;
        // over.data() is null when there was no parent, so the message then shows without an owner
        // window.
        ServiceMessages(over.data()).Show(StringMessage(messageId, {shown.toStdString()}));
    });
}

bool BrowseForFile(QWidget* parent, const QString& title, const QString& filter, QString& path,
                   const QString& initialFolder) {
    const QString chosen =
        Services().SaveFileName(parent, title, initialFolder, QtFileFilter(filter));
    // An empty name means the dialog was cancelled; path keeps its old value.
    if (chosen.isEmpty())
        return false;
    path = chosen;
    return true;
}

QString QtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Walks the parts in pairs, description then patterns; an unpaired last part is dropped and an
    // empty description stops the walk. Example: "Text (*.a)|*.a;*.b||" splits into "Text (*.a)",
    // "*.a;*.b", "", ""; the first pair gives "Text (*.a *.b)" and the second, with an empty
    // description, ends it.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        if (description.isEmpty())
            break;
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'))) {
            if (!pattern.trimmed().isEmpty())
                patterns += pattern.trimmed();
        }
        if (description.endsWith(QLatin1Char(')'))) {
            // lastIndexOf means only the final parenthesised group is cut from the description.
            const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            if (open >= 0)
                description = description.left(open).trimmed();
        }
        filters +=
            description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace tallowmere::ui

#include "platform/gui/HelpViewer.h"

#include "platform/core/Log.h"
#include "platform/gui/ErrorDisplay.h"

#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace platform {

namespace {

    QString& helpPath()
    {
        static QString path;
        return path;
    }

    // The one viewer window; it hides on close and is shown again for the next topic.
    QPointer<QTextBrowser>& viewer()
    {
        static QPointer<QTextBrowser> v;
        return v;
    }

    QTextBrowser* createViewer(QWidget* owner)
    {
        auto* browser = new QTextBrowser(owner);
        browser->setWindowFlag(Qt::Window);
        browser->setObjectName(QStringLiteral("helpViewer"));
        browser->setWindowTitle(QStringLiteral("Aide de Tavel 99"));
        browser->setOpenExternalLinks(true);
        browser->resize(560, 480);
        return browser;
    }

} // namespace

void setHelpFile(const QString& path)
{
    helpPath() = path;
}

QString helpFile()
{
    return helpPath();
}

void showHelpTopic(int contextNumber, QWidget* owner)
{
    const QString path = helpPath();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qCWarning(lcTavel).nospace() << "Cannot open help file " << path << ": " << file.errorString();
        showError(QStringLiteral("Impossible d'ouvrir le fichier d'aide %1.").arg(path));
        return;
    }
    file.close();

    QPointer<QTextBrowser>& browser = viewer();
    if (!browser)
        browser = createViewer(owner);
    QUrl topic = QUrl::fromLocalFile(path);
    topic.setFragment(QStringLiteral("topic-%1").arg(contextNumber));
    // The file is read afresh each time, whatever its name says it holds.
    browser->setSource(QUrl());
    browser->setSource(topic, QTextDocument::HtmlResource);
    browser->show();
    browser->raise();
    browser->activateWindow();
}

} // namespace platform

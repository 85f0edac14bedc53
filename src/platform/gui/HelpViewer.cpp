#include "platform/gui/HelpViewer.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"
#include "platform/gui/ErrorDisplay.h"

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace platform {

namespace {

    // A help file far beyond any real one is refused rather than laid out.
    constexpr qint64 kHelpFileMaxBytes = qint64(16) << 20;

    QString& helpPath()
    {
        static QString path;
        return path;
    }

    QString& helpTitle()
    {
        static QString title;
        return title;
    }

    // Every file the browser asks for is read through our one door: the help file itself from
    // the bytes just read, anything it refers to (pictures) as a regular file of bounded size.
    class HelpBrowser : public QTextBrowser {
    public:
        using QTextBrowser::QTextBrowser;

        void setDocument(const QUrl& source, const QByteArray& bytes)
        {
            m_source = source.adjusted(QUrl::RemoveFragment);
            m_bytes = bytes;
        }

        QVariant loadResource(int type, const QUrl& name) override
        {
            if (name.adjusted(QUrl::RemoveFragment) == m_source)
                return m_bytes;
            if (!name.isLocalFile())
                return QTextBrowser::loadResource(type, name);
            try {
                return readRegularFile(name.toLocalFile(), kHelpFileMaxBytes, Links::Follow);
            } catch (const Error& error) {
                qCWarning(lcTavel).noquote() << error.message();
                return {};
            }
        }

    private:
        QUrl m_source;
        QByteArray m_bytes;
    };

    // The one viewer window; it hides on close and is shown again for the next topic.
    QPointer<HelpBrowser>& viewer()
    {
        static QPointer<HelpBrowser> v;
        return v;
    }

    HelpBrowser* createViewer(QWidget* owner)
    {
        auto* browser = new HelpBrowser(owner);
        browser->setWindowFlag(Qt::Window);
        browser->setObjectName(QStringLiteral("helpViewer"));
        browser->setOpenExternalLinks(true);
        browser->resize(560, 480);
        return browser;
    }

    // The second line of a FileOpenError says why, when it knows.
    QString reasonOf(const Error& error)
    {
        const QString message = error.message();
        const qsizetype lineEnd = message.indexOf(u'\n');
        return lineEnd < 0 ? QString() : message.mid(lineEnd + 1);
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

void setHelpWindowTitle(const QString& title)
{
    helpTitle() = title;
    if (viewer())
        viewer()->setWindowTitle(title);
}

void showHelpTopic(int contextNumber, QWidget* owner)
{
    const QString path = helpPath();
    // The file is read afresh each time, whatever its name says it holds.
    QByteArray bytes;
    try {
        if (path.isEmpty())
            throw fileOpenError(path);
        bytes = readRegularFile(path, kHelpFileMaxBytes, Links::Follow);
    } catch (const Error& error) {
        const QString reason = reasonOf(error);
        qCWarning(lcTavel).nospace().noquote()
            << "Cannot open help file " << path
            << (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
        QString message = QStringLiteral("Impossible d'ouvrir le fichier d'aide %1.").arg(path);
        if (!reason.isEmpty())
            message += u'\n' + reason;
        showError(message);
        return;
    }

    QPointer<HelpBrowser>& browser = viewer();
    if (!browser)
        browser = createViewer(owner);
    browser->setWindowTitle(helpTitle());
    QUrl topic = QUrl::fromLocalFile(path);
    topic.setFragment(QStringLiteral("topic-%1").arg(contextNumber));
    browser->setDocument(topic, bytes);
    browser->setSource(QUrl());
    browser->setSource(topic, QTextDocument::HtmlResource);
    browser->show();
    browser->raise();
    browser->activateWindow();
}

} // namespace platform

#include "platform/gui/ErrorDisplay.h"

#include "platform/core/Errors.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

#include <cstdio>

namespace platform {

namespace {

    ErrorSink& sink()
    {
        static ErrorSink s;
        return s;
    }

    // Messages raised while a box is open wait for it: a box's nested event loop may run handlers
    // that fail again, and boxes stacked inside boxes would bury the first message.
    struct BoxQueue {
        bool showing = false;
        QString shown; // the message of the box up now
        QStringList pending;
    };

    BoxQueue& queue()
    {
        static BoxQueue q;
        return q;
    }

    QString& title()
    {
        static QString t;
        return t;
    }

    void showBox(const QString& message)
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
            return;
        }
        QMessageBox box(QMessageBox::Critical, applicationTitle(), message, QMessageBox::Ok);
        box.exec();
    }

    // A message box of anybody's up now that tells the same: one failure met twice (a day's files
    // and the page's date fail alike) is told once.
    bool alreadyTold(const QString& message)
    {
        const BoxQueue& q = queue();
        if (q.showing && (q.shown == message || q.pending.contains(message)))
            return true;
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return false;
        const auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box != nullptr && box->text() == message;
    }

} // namespace

void showError(const QString& message)
{
    if (alreadyTold(message))
        return;
    if (sink()) {
        sink()(message);
        return;
    }
    BoxQueue& q = queue();
    if (q.showing) {
        q.pending.append(message);
        return;
    }
    q.showing = true;
    q.shown = message;
    showBox(message);
    while (!q.pending.isEmpty()) {
        q.shown = q.pending.takeFirst();
        showBox(q.shown);
    }
    q.showing = false;
    q.shown.clear();
}

void setApplicationTitle(const QString& t)
{
    title() = t;
}

QString applicationTitle()
{
    return title().isEmpty() ? QGuiApplication::applicationDisplayName() : title();
}

bool reportErrors(const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (const Error& e) {
        showError(e.message());
    } catch (const std::exception& e) {
        showError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showError(QStringLiteral("Erreur inconnue"));
    }
    return false;
}

void setErrorSink(ErrorSink s)
{
    sink() = std::move(s);
}

} // namespace platform

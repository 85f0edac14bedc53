#pragma once

#include <QHash>
#include <QImage>
#include <QStringList>

#include <future>
#include <thread>

// Set-up every start needs and Qt would otherwise do on the main thread at its first need, begun
// on threads of their own so that it runs while the main thread waits on the display server.
// Where no core is free it only moves the work.
namespace platform {

// The font configuration, which Qt reads at the first text. Made before the application object;
// fontconfig keeps the first configuration made and Qt takes it.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    // Before the first text is measured: Qt must not build a configuration of its own meanwhile.
    void await();

private:
    std::thread m_worker;
};

// Made once the application object is, and destroyed before it: decodes the pictures the first
// window needs (the first one decoded sets up Qt's image readers), then makes Qt's session-bus
// connection, which the first accessibility question waits for. The connection is shared by the
// whole process: made here, it is found made.
class ApplicationWarmUp {
public:
    explicit ApplicationWarmUp(const QStringList& pictures);
    ~ApplicationWarmUp();
    ApplicationWarmUp(const ApplicationWarmUp&) = delete;
    ApplicationWarmUp& operator=(const ApplicationWarmUp&) = delete;

    // One of the pictures, waited for: a null image for a path not given or not a PNG.
    QImage picture(const QString& path);

private:
    std::promise<QHash<QString, QImage>> m_decoding;
    std::shared_future<QHash<QString, QImage>> m_decoded;
    std::thread m_worker;
};

} // namespace platform

#include "controls/TImageCtrl.h"

#include "platform/core/Errors.h"
#include "platform/core/StoredForm.h"

#include <QBuffer>
#include <QtEndian>

using platform::StoredValue;
using platform::StreamReadError;

TImageCtrl::TImageCtrl(QObject* owner)
    : QObject(owner)
{
}

TImageCtrl::~TImageCtrl() = default;

void TImageCtrl::setBmp(const QImage& bmp)
{
    if (bmp == m_bmp)
        return;
    m_bmp = bmp;
    emit bmpChanged();
}

QByteArray TImageCtrl::encodeBitmapData(const QImage& bmp)
{
    QByteArray file;
    if (!bmp.isNull()) {
        QBuffer buffer(&file);
        buffer.open(QIODevice::WriteOnly);
        if (!bmp.save(&buffer, "BMP"))
            throw platform::streamWriteError();
    }
    QByteArray data(4, '\0');
    qToLittleEndian<quint32>(static_cast<quint32>(file.size()), data.data());
    return data + file;
}

QImage TImageCtrl::decodeBitmapData(const QByteArray& data)
{
    if (data.size() < 4)
        throw StreamReadError(QStringLiteral("Données de bitmap tronquées (%1 octets)").arg(data.size()));
    const quint32 size = qFromLittleEndian<quint32>(data.constData());
    // The stated size must match what is there: a larger one would read into the next entry.
    if (qint64(size) != qint64(data.size()) - 4)
        throw StreamReadError(QStringLiteral("Taille de bitmap incorrecte : %1 annoncés, %2 présents")
                                  .arg(size)
                                  .arg(data.size() - 4));
    if (size == 0)
        return {};
    const QByteArray file = data.mid(4);
    QImage image;
    if (!file.startsWith("BM") || !image.loadFromData(file, "BMP"))
        throw StreamReadError(QStringLiteral("Image bitmap incorrecte"));
    return image;
}

void TImageCtrl::writeState(platform::StoredFormWriter& writer) const
{
    writer.beginObject("TImageCtrl", {});
    writer.writeProperty("Left", StoredValue::fromInteger(Left()));
    writer.writeProperty("Top", StoredValue::fromInteger(Top()));
    writer.writeProperty("Width", StoredValue::fromInteger(Width()));
    writer.writeProperty("Height", StoredValue::fromInteger(Height()));
    writer.writeProperty("Caption", StoredValue::fromString(m_caption));
    writer.writeProperty("Bmp.Data", StoredValue::fromBinary(encodeBitmapData(m_bmp)));
    writer.endList(); // properties
    writer.endList(); // children: a frame has none
}

void TImageCtrl::readState(const platform::StoredObject& entry)
{
    QString caption = m_caption;
    QImage bmp = m_bmp;
    for (const platform::StoredProperty& p : entry.properties) {
        const QString name = QString::fromLatin1(p.name);
        if (p.name == "Left" || p.name == "Top" || p.name == "Width" || p.name == "Height") {
            // A frame is never laid out; its stored geometry is always 0 and is not kept.
            if (!p.value.isInteger())
                throw platform::propertyValueError(name);
        } else if (p.name == "Caption") {
            if (!p.value.isText())
                throw platform::propertyValueError(name);
            caption = p.value.toText();
        } else if (p.name == "Bmp.Data") {
            if (p.value.type != platform::StoredValueType::Binary)
                throw platform::propertyValueError(name);
            bmp = decodeBitmapData(p.value.bytes);
        } else {
            throw platform::unknownPropertyError(name);
        }
    }
    if (!entry.children.isEmpty())
        throw StreamReadError(QStringLiteral("Une image d'animation n'a pas d'enfants"));
    m_caption = caption;
    m_bmp = bmp;
}

/*
 * Writes and reads the stored form of a TBmpAnime and its TImageCtrl frames from two property
 * tables. Each Property row pairs a name and Kind with a getter used when writing and an optional
 * setter used when reading. writeProperties walks a table in order, while checkedWrites matches
 * every stored property against the table and returns the setters as deferred calls. read and
 * readFrame gather all of these calls and build all frames before the animation is changed, so a
 * failure in checking or in building a frame is thrown while the animation is still as it was.
 * Bmp.Data holds a little-endian 32-bit length followed by a BMP file.
 */
#include "controls/AnimationForm.h"

#include "controls/FrameList.h"
#include "controls/TBmpAnime.h"
#include "controls/TImageCtrl.h"
#include "controls/TImageListAccess.h"
#include "platform/core/Errors.h"
#include "platform/core/RegularFile.h"
#include "platform/core/StoredForm.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <variant>
#include <vector>

namespace animationform {

namespace {

    using platform::StoredValue;
    using platform::StreamReadError;

    // Each Kind matches one alternative of Value: Integer int, Boolean bool, Text QString, Bitmap
    // QImage.
    enum class Kind { Integer, Boolean, Text, Bitmap };
    using Value = std::variant<int, bool, QString, QImage>;

    // One stored property of T: how its value is stored and read back. A property without
    // apply is checked when read but not kept; one without storedIf is always stored.
    template <class T> struct Property {
        const char* name;
        Kind kind;
        Value (*value)(T&);
        void (*apply)(T&, const Value&);
        // A null storedIf means the property is written every time.
        bool (*storedIf)(const T&) = nullptr;
    };

    int asInt(const Value& v)
    {
        return std::get<int>(v);
    }
    bool asBool(const Value& v)
    {
        return std::get<bool>(v);
    }

    // Table order is the order properties are written in. Left and Top move the animation while
    // keeping the other coordinate, and Width and Height resize it while keeping the other
    // dimension. Cursor is written only when it is not 0.
    const Property<TBmpAnime> kAnimationProperties[] = {
        {"Left", Kind::Integer, [](TBmpAnime& a) -> Value { return a.x(); },
            [](TBmpAnime& a, const Value& v) { a.move(asInt(v), a.y()); }},
        {"Top", Kind::Integer, [](TBmpAnime& a) -> Value { return a.y(); },
            [](TBmpAnime& a, const Value& v) { a.move(a.x(), asInt(v)); }},
        {"Width", Kind::Integer, [](TBmpAnime& a) -> Value { return a.width(); },
            [](TBmpAnime& a, const Value& v) { a.resize(asInt(v), a.height()); }},
        {"Height", Kind::Integer, [](TBmpAnime& a) -> Value { return a.height(); },
            [](TBmpAnime& a, const Value& v) { a.resize(a.width(), asInt(v)); }},
        {"Cursor", Kind::Integer, [](TBmpAnime& a) -> Value { return a.cursorNumber(); },
            [](TBmpAnime& a, const Value& v) { a.setCursorNumber(asInt(v)); },
            [](const TBmpAnime& a) { return a.cursorNumber() != 0; }},
        {"Active", Kind::Boolean, [](TBmpAnime& a) -> Value { return a.Active(); },
            [](TBmpAnime& a, const Value& v) { a.setActive(asBool(v)); }},
        {"AnimationSpeed", Kind::Integer, [](TBmpAnime& a) -> Value { return a.AnimationSpeed(); },
            [](TBmpAnime& a, const Value& v) { a.setAnimationSpeed(asInt(v)); }},
        {"AutoSize", Kind::Boolean, [](TBmpAnime& a) -> Value { return a.AutoSize(); },
            [](TBmpAnime& a, const Value& v) { a.setAutoSize(asBool(v)); }},
        {"Center", Kind::Boolean, [](TBmpAnime& a) -> Value { return a.Center(); },
            [](TBmpAnime& a, const Value& v) { a.setCenter(asBool(v)); }},
        {"Stretch", Kind::Boolean, [](TBmpAnime& a) -> Value { return a.Stretch(); },
            [](TBmpAnime& a, const Value& v) { a.setStretch(asBool(v)); }},
    };

    // A frame is never laid out: its stored geometry is always 0 and is not kept.
    const Property<TImageCtrl> kFrameProperties[] = {
        {"Left", Kind::Integer, [](TImageCtrl& f) -> Value { return f.Left(); }, nullptr},
        {"Top", Kind::Integer, [](TImageCtrl& f) -> Value { return f.Top(); }, nullptr},
        {"Width", Kind::Integer, [](TImageCtrl& f) -> Value { return f.Width(); }, nullptr},
        {"Height", Kind::Integer, [](TImageCtrl& f) -> Value { return f.Height(); }, nullptr},
        {"Caption", Kind::Text, [](TImageCtrl& f) -> Value { return f.Caption(); },
            [](TImageCtrl& f, const Value& v) { f.setCaption(std::get<QString>(v)); }},
        {"Bmp.Data", Kind::Bitmap, [](TImageCtrl& f) -> Value { return f.Bmp(); },
            [](TImageCtrl& f, const Value& v) { f.setBmp(std::get<QImage>(v)); }},
    };

    StoredValue stored(Kind kind, const Value& value)
    {
        switch (kind) {
        case Kind::Integer:
            return StoredValue::fromInteger(asInt(value));
        case Kind::Boolean:
            return StoredValue::fromBool(asBool(value));
        case Kind::Text:
            return StoredValue::fromString(std::get<QString>(value));
        case Kind::Bitmap:
            // The image is stored through encodeBitmapData, so its length precedes the BMP bytes.
            return StoredValue::fromBinary(encodeBitmapData(std::get<QImage>(value)));
        }
        // Reached only for a Kind value outside the four enumerators.
        throw platform::streamWriteError();
    }

    // The value of a stored property of that kind; a value of another type fails.
    Value checked(Kind kind, const platform::StoredProperty& p)
    {
        const StoredValue& v = p.value;
        switch (kind) {
        case Kind::Integer:
            // A stored integer outside int range, such as 3000000000, fails instead of being
            // truncated.
            if (v.isInteger() && v.integer >= std::numeric_limits<int>::min()
                && v.integer <= std::numeric_limits<int>::max())
                return int(v.integer);
            break;
        case Kind::Boolean:
            // A boolean is stored as a True or a False value type; its value is whether the type
            // is True.
            if (v.isBoolean())
                return v.type == platform::StoredValueType::True;
            break;
        case Kind::Text:
            if (v.isText())
                return v.toText();
            break;
        case Kind::Bitmap:
            // decodeBitmapData may throw its own StreamReadError for a malformed size or image.
            if (v.type == platform::StoredValueType::Binary)
                return decodeBitmapData(v.bytes);
            break;
        }
        // Every mismatch between the table's Kind and the stored type ends here, naming the
        // property.
        throw platform::propertyValueError(QString::fromLatin1(p.name));
    }

    template <class T>
    void writeProperties(platform::StoredFormWriter& writer, T& object, std::span<const Property<T>> table)
    {
        // Written in table order; a row whose storedIf returns false is skipped.
        for (const Property<T>& p : table) {
            if (!p.storedIf || p.storedIf(object))
                writer.writeProperty(p.name, stored(p.kind, p.value(object)));
        }
    }

    // Every stored property checked, as writes to run once all of them are.
    template <class T>
    std::vector<std::function<void()>> checkedWrites(
        T& object, const platform::StoredObject& entry, std::span<const Property<T>> table)
    {
        std::vector<std::function<void()>> writes;
        // Stored order is kept: a name stored twice gives two calls, and the later one wins when
        // they run.
        for (const platform::StoredProperty& stored : entry.properties) {
            const auto row = std::find_if(table.begin(), table.end(),
                [&stored](const Property<T>& p) { return stored.name == p.name; });
            if (row == table.end())
                throw platform::unknownPropertyError(QString::fromLatin1(stored.name));
            // The value is checked even when the row has no apply, so a frame's Left of the wrong
            // type still fails.
            const Value value = checked(row->kind, stored);
            if (row->apply)
                writes.push_back([&object, apply = row->apply, value] { apply(object, value); });
        }
        return writes;
    }

    void writeFrame(platform::StoredFormWriter& writer, TImageCtrl& frame)
    {
        // Frames are written with an empty name.
        writer.beginObject("TImageCtrl", {});
        writeProperties<TImageCtrl>(writer, frame, kFrameProperties);
        writer.endList(); // properties
        writer.endList(); // children: a frame has none
    }

    std::unique_ptr<TImageCtrl> readFrame(const platform::StoredObject& entry)
    {
        // The unique_ptr<QObject> owns the created object until the cast is known to have
        // succeeded, so an object of the wrong class is deleted when the exception leaves.
        std::unique_ptr<QObject> object(platform::createStoredObject(entry.className, nullptr));
        std::unique_ptr<TImageCtrl> frame(qobject_cast<TImageCtrl*>(object.get()));
        if (!frame)
            throw StreamReadError(QStringLiteral("Un enfant de classe %1 n'est pas une image")
                                      .arg(QString::fromLatin1(entry.className)));
        // From here frame is the only owner; a throw below deletes the frame through it.
        object.release();
        const auto writes = checkedWrites<TImageCtrl>(*frame, entry, kFrameProperties);
        // Children are checked after the properties, and both checks come before any setter runs.
        if (!entry.children.isEmpty())
            throw StreamReadError(QStringLiteral("Une image d'animation n'a pas d'enfants"));
        for (const auto& write : writes)
            write();
        return frame;
    }

} // namespace

void write(platform::StoredFormWriter& writer, TBmpAnime& anime)
{
    // The name is written as Latin-1, the same way load reads it back.
    writer.beginObject("TBmpAnime", anime.objectName().toLatin1());
    writeProperties<TBmpAnime>(writer, anime, kAnimationProperties);
    // Ends the property list; the frames follow as children, in list order.
    writer.endList();
    for (TImageCtrl* frame : anime.frames())
        writeFrame(writer, *frame);
    writer.endList();
}

void read(TBmpAnime& anime, const platform::StoredObject& entry)
{
    const auto writes = checkedWrites<TBmpAnime>(anime, entry, kAnimationProperties);
    std::vector<std::unique_ptr<TImageCtrl>> frames;
    // A frame that fails throws, and the frames already built are deleted with the vector.
    for (const platform::StoredObject& child : entry.children)
        frames.push_back(readFrame(child));

    // Everything read: the old frames go, then the stored values apply in stored order.
    anime.ImageList()->Clear();
    for (const auto& write : writes)
        write();
    // The read frames come after the stored values have been applied, then append hands them to
    // the list.
    anime.frameList().append(std::move(frames));
    anime.Active(); // reading Active sends the animation back to frame 0
}

QByteArray save(TBmpAnime& anime)
{
    platform::StoredFormWriter writer;
    // The signature comes first, then the single animation entry.
    writer.writeSignature();
    write(writer, anime);
    return writer.data();
}

void load(TBmpAnime& anime, const QByteArray& form)
{
    const platform::StoredObject root = platform::readStoredForm(form);
    // Only a TBmpAnime root is accepted; anything else throws before the animation is touched.
    if (root.className != "TBmpAnime")
        throw StreamReadError(
            QStringLiteral("Classe %1 inattendue").arg(QString::fromLatin1(root.className)));
    read(anime, root);
    // Runs after read succeeds; an unnamed form keeps the animation's current name.
    if (!root.name.isEmpty())
        anime.setObjectName(QString::fromLatin1(root.name));
}

void loadFile(TBmpAnime& anime, const QString& path)
{
    // The size is capped at kStoredFormMaxBytes, and links are followed.
    load(anime, platform::readRegularFile(path, platform::kStoredFormMaxBytes, platform::Links::Follow));
}

QByteArray encodeBitmapData(const QImage& bmp)
{
    QByteArray file;
    // A null image writes no file at all, giving a stored length of 0.
    if (!bmp.isNull()) {
        QBuffer buffer(&file);
        buffer.open(QIODevice::WriteOnly);
        if (!bmp.save(&buffer, "BMP"))
            throw platform::streamWriteError();
    }
    QByteArray data(4, '\0');
    // Example: a 1000-byte BMP file gives the bytes E8 03 00 00 followed by the file, 1004 bytes
    // in all.
    qToLittleEndian<quint32>(static_cast<quint32>(file.size()), data.data());
    return data + file;
}

QImage decodeBitmapData(const QByteArray& data)
{
    // With fewer than 4 bytes there is no length field to read.
    if (data.size() < 4)
        throw StreamReadError(QStringLiteral("Données de bitmap tronquées (%1 octets)").arg(data.size()));
    const quint32 size = qFromLittleEndian<quint32>(data.constData());
    // The stated size must match what is there: a larger one would read into the next entry.
    if (qint64(size) != qint64(data.size()) - 4)
        throw StreamReadError(QStringLiteral("Taille de bitmap incorrecte : %1 annoncés, %2 présents")
                                  .arg(size)
                                  .arg(data.size() - 4));
    // A length of 0 is how encodeBitmapData writes a null image, so a null image is returned.
    if (size == 0)
        return {};
    const QByteArray file = data.mid(4);
    QImage image;
    // The "BM" signature is checked first, so only BMP data is decoded.
    if (!file.startsWith("BM") || !image.loadFromData(file, "BMP"))
        throw StreamReadError(QStringLiteral("Image bitmap incorrecte"));
    return image;
}

} // namespace animationform

/*
 * Reads and writes a binary form stream: a four-byte signature, then a root object made of a class
 * name, an object name, a 0-ended property list and a 0-ended child list, with children nested the
 * same way. Reader walks untrusted bytes under size, depth and element caps, and turns anything
 * short, malformed or unsupported into a stream format error. StoredFormWriter appends the same
 * layout byte for byte and throws WriteError for what the layout cannot hold. StoredValue pairs a
 * type tag with an integer, bytes, set names or list items, and its factories pick the type from
 * the data. A registry maps class names to factories that create QObjects for an owner.
 */
#include "platform/core/StoredForm.h"

#include "platform/core/Errors.h"
#include "platform/core/TextLines.h"

#include <QHash>
#include <QObject>
#include <QStringDecoder>

#include <cstring>
#include <limits>

namespace platform {

namespace {

    constexpr char kSignature[] = "TPF0";

    // Every read failure goes through here, so callers see one error kind whatever went wrong;
    // being noreturn lets readValue end on fail without a return.
    [[noreturn]] void fail(const QString& detail)
    {
        throw streamFormatError(detail);
    }

    // Wide strings are stored as little-endian UTF-16 code units, two bytes each.
    QString decodeUtf16Le(QByteArrayView bytes)
    {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decoder.decode(bytes);
    }

    // Reads one stored form from untrusted bytes. Positions only move forward after a check that
    // the bytes are there, so no read goes past the end.
    class Reader {
    public:
        // Only a reference to data is kept, so the array must outlive the Reader; readStoredForm
        // keeps both within one expression.
        explicit Reader(const QByteArray& data)
            : m_data(data)
        {
        }

        StoredObject readForm()
        {
            // The size cap is checked before any parsing, so an oversized input costs nothing
            // more.
            if (m_data.size() > kStoredFormMaxBytes)
                fail(QStringLiteral("flux trop long (%1 octets)").arg(m_data.size()));
            need(4, "signature");
            if (std::memcmp(m_data.constData(), kSignature, 4) != 0)
                fail(QStringLiteral("signature absente"));
            m_pos = 4;
            StoredObject root = readObject(1);
            // Bytes left after the root's child list are an error, not ignored: a 15-byte array
            // whose 4 signature bytes and 10 object bytes end the root fails with 1 byte after it.
            if (m_pos != m_data.size())
                fail(QStringLiteral("%1 octets après la fin de l'objet racine").arg(m_data.size() - m_pos));
            return root;
        }

    private:
        qsizetype remaining() const { return m_data.size() - m_pos; }

        // count is 64-bit, so a 4-byte length from the stream compares without overflow, and a
        // negative count fails too; at position 10 of 12 bytes, need(4) fails because only 2
        // remain.
        void need(qint64 count, const char* what) const
        {
            if (count < 0 || count > remaining())
                fail(QStringLiteral("%1 tronqué à l'octet %2").arg(QString::fromUtf8(what)).arg(m_pos));
        }

        // One counter for the whole stream: objects, properties, set names and list items all add
        // to it, which bounds the work even for flat input.
        void countElement()
        {
            if (++m_elements > kStoredFormMaxElements)
                fail(QStringLiteral("plus de %1 éléments").arg(kStoredFormMaxElements));
        }

        quint8 readByte(const char* what)
        {
            need(1, what);
            return static_cast<quint8>(m_data[m_pos++]);
        }

        QByteArray readBytes(qint64 count, const char* what)
        {
            need(count, what);
            QByteArray bytes = m_data.mid(m_pos, static_cast<qsizetype>(count));
            m_pos += static_cast<qsizetype>(count);
            return bytes;
        }

        // Little-endian: byte i is shifted left by 8*i, then the top bit of the last byte is
        // extended; two bytes FE FF give 0xFFFE, bit 15 is set, so the result is -2.
        qint64 readSigned(int size, const char* what)
        {
            need(size, what);
            quint64 value = 0;
            for (int i = 0; i < size; ++i)
                value |= quint64(static_cast<quint8>(m_data[m_pos + i])) << (8 * i);
            m_pos += size;
            if (size < 8 && (value & (quint64(1) << (8 * size - 1))))
                value |= ~quint64(0) << (8 * size); // sign extension
            return static_cast<qint64>(value);
        }

        // Length prefixes are 4-byte signed, so FF FF FF FF reads as -1 and is refused here with
        // the field's name.
        qint64 readLength(const char* what)
        {
            const qint64 length = readSigned(4, what);
            if (length < 0)
                fail(QStringLiteral("longueur négative (%1) pour %2")
                         .arg(length)
                         .arg(QString::fromUtf8(what)));
            return length;
        }

        // One length byte, then that many bytes, so at most 255; a zero length byte gives an empty
        // array, which object names accept but class names refuse and sets treat as their end.
        QByteArray readShortString(const char* what) { return readBytes(readByte(what), what); }

        // The root is read at depth 1, each property value and child one deeper, and each list
        // item one deeper again, so nesting of either kind stays under the cap.
        void enter(int depth) const
        {
            if (depth > kStoredFormMaxDepth)
                fail(QStringLiteral("imbrication de plus de %1 niveaux").arg(kStoredFormMaxDepth));
        }

        StoredObject readObject(int depth)
        {
            enter(depth);
            countElement();
            StoredObject object;
            object.className = readShortString("nom de classe");
            if (object.className.isEmpty())
                fail(QStringLiteral("nom de classe vide à l'octet %1").arg(m_pos - 1));
            object.name = readShortString("nom d'objet");
            while (peekNonZero("liste des propriétés")) {
                countElement();
                StoredProperty property;
                property.name = readShortString("nom de propriété");
                property.value = readValue(depth + 1);
                object.properties.append(std::move(property));
            }
            // This skips the 0 that peekNonZero just saw; its need(1) already proved the byte is
            // there.
            ++m_pos; // end of properties
            while (peekNonZero("liste des enfants"))
                object.children.append(readObject(depth + 1));
            ++m_pos; // end of children
            return object;
        }

        // Whether another item follows in a 0-ended list; a missing end marker is a truncation.
        bool peekNonZero(const char* what) const
        {
            need(1, what);
            return m_data[m_pos] != 0;
        }

        StoredValue readValue(int depth)
        {
            enter(depth);
            StoredValue value;
            const quint8 type = readByte("type de valeur");
            // A byte matching no case leaves the switch without returning and reaches the failure
            // at its end.
            value.type = static_cast<StoredValueType>(type);
            switch (value.type) {
            case StoredValueType::Null:
            case StoredValueType::Nil:
            case StoredValueType::False:
            case StoredValueType::True:
                return value;
            case StoredValueType::Int8:
                value.integer = readSigned(1, "entier");
                return value;
            case StoredValueType::Int16:
                value.integer = readSigned(2, "entier");
                return value;
            case StoredValueType::Int32:
                value.integer = readSigned(4, "entier");
                return value;
            case StoredValueType::Int64:
                value.integer = readSigned(8, "entier");
                return value;
            case StoredValueType::String:
            case StoredValueType::Ident:
                value.bytes = readShortString("chaîne");
                return value;
            case StoredValueType::LString:
            case StoredValueType::Utf8String:
            case StoredValueType::Binary:
                value.bytes = readBytes(readLength("données"), "données");
                return value;
            case StoredValueType::WString: {
                const qint64 units = readLength("chaîne large");
                // Checked before multiplying, so units * 2 cannot overflow and a claim past the
                // data fails at once: with 3 bytes left, 2 units fail since 2 > 3 / 2.
                if (units > remaining() / 2)
                    fail(QStringLiteral("chaîne large tronquée à l'octet %1").arg(m_pos));
                // Kept as UTF-8 bytes, which is why toText decodes a WString with fromUtf8.
                value.bytes = decodeUtf16Le(readBytes(units * 2, "chaîne large")).toUtf8();
                return value;
            }
            // A set is a run of short strings ended by an empty one; names do not nest, so there
            // is no depth step.
            case StoredValueType::Set:
                for (;;) {
                    QByteArray name = readShortString("ensemble");
                    if (name.isEmpty())
                        return value;
                    countElement();
                    value.names.append(std::move(name));
                }
            case StoredValueType::List:
                while (peekNonZero("liste de valeurs")) {
                    countElement();
                    value.items.append(readValue(depth + 1));
                }
                ++m_pos;
                return value;
            // These types are recognised but not read; they share the failure below with unknown
            // bytes.
            case StoredValueType::Extended:
            case StoredValueType::Collection:
            case StoredValueType::Single:
            case StoredValueType::Currency:
            case StoredValueType::Date:
                break;
            }
            fail(
                QStringLiteral("type de valeur %1 non pris en charge à l'octet %2").arg(type).arg(m_pos - 1));
        }

        const QByteArray& m_data;
        qsizetype m_pos = 0;
        qsizetype m_elements = 0;
    };

    // A function-local static is built on first use, so it is ready whichever caller registers or
    // looks up first.
    QHash<QByteArray, StoredClassFactory>& classRegistry()
    {
        static QHash<QByteArray, StoredClassFactory> registry;
        return registry;
    }

} // namespace

// Picks the narrowest signed width that holds the value: 100 gives Int8, 200 Int16, 70000 Int32
// and 3000000000 Int64, and the writer emits 1, 2, 4 or 8 bytes to match.
StoredValue StoredValue::fromInteger(qint64 value)
{
    StoredValue v;
    v.integer = value;
    if (value >= std::numeric_limits<qint8>::min() && value <= std::numeric_limits<qint8>::max())
        v.type = StoredValueType::Int8;
    else if (value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max())
        v.type = StoredValueType::Int16;
    else if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max())
        v.type = StoredValueType::Int32;
    else
        v.type = StoredValueType::Int64;
    return v;
}

StoredValue StoredValue::fromBool(bool value)
{
    StoredValue v;
    v.type = value ? StoredValueType::True : StoredValueType::False;
    return v;
}

// A String's length must fit one byte, so longer Windows-1252 text becomes an LString with a
// 4-byte length: 300 bytes of text give LString.
StoredValue StoredValue::fromString(const QString& text)
{
    StoredValue v;
    v.bytes = encodeWindows1252(text);
    v.type = v.bytes.size() <= 255 ? StoredValueType::String : StoredValueType::LString;
    return v;
}

StoredValue StoredValue::fromIdent(const QByteArray& ident)
{
    StoredValue v;
    v.type = StoredValueType::Ident;
    v.bytes = ident;
    return v;
}

StoredValue StoredValue::fromBinary(const QByteArray& data)
{
    StoredValue v;
    v.type = StoredValueType::Binary;
    v.bytes = data;
    return v;
}

bool StoredValue::isInteger() const
{
    return type == StoredValueType::Int8 || type == StoredValueType::Int16 || type == StoredValueType::Int32
        || type == StoredValueType::Int64;
}

bool StoredValue::isText() const
{
    return type == StoredValueType::String || type == StoredValueType::LString
        || type == StoredValueType::WString || type == StoredValueType::Utf8String;
}

// Only WString and Utf8String bytes are UTF-8; every other type, Ident and Binary included, is
// decoded as Windows-1252.
QString StoredValue::toText() const
{
    if (type == StoredValueType::WString || type == StoredValueType::Utf8String)
        return QString::fromUtf8(bytes);
    return decodeWindows1252(bytes);
}

// Linear search returning the first property of that name, so a later duplicate is never found;
// the pointer holds only while properties is unchanged.
const StoredValue* StoredObject::property(const QByteArray& propertyName) const
{
    for (const StoredProperty& p : properties) {
        if (p.name == propertyName)
            return &p.value;
    }
    return nullptr;
}

void StoredFormWriter::writeSignature()
{
    m_data.append(kSignature, 4);
}

// Hand-written streams must follow this with properties, endList, children and endList, as
// writeObject does; nothing here checks that order.
void StoredFormWriter::beginObject(const QByteArray& className, const QByteArray& objectName)
{
    writeShortString(className);
    writeShortString(objectName);
}

void StoredFormWriter::writeProperty(const QByteArray& name, const StoredValue& value)
{
    if (name.isEmpty())
        throw WriteError(QStringLiteral("Nom de propriété vide"));
    writeShortString(name);
    writeValue(value);
}

void StoredFormWriter::endList()
{
    m_data.append('\0');
}

void StoredFormWriter::writeObject(const StoredObject& object)
{
    beginObject(object.className, object.name);
    for (const StoredProperty& p : object.properties)
        writeProperty(p.name, p.value);
    endList();
    for (const StoredObject& child : object.children)
        writeObject(child);
    endList();
}

// A size above 255 cannot fit the length byte, so it throws rather than cut the text.
void StoredFormWriter::writeShortString(const QByteArray& text)
{
    if (text.size() > 255)
        throw WriteError(QStringLiteral("Chaîne trop longue pour un flux (%1 octets)").arg(text.size()));
    m_data.append(static_cast<char>(text.size()));
    m_data.append(text);
}

void StoredFormWriter::writeInt32(qint32 value)
{
    const quint32 u = static_cast<quint32>(value);
    for (int i = 0; i < 4; ++i)
        m_data.append(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void StoredFormWriter::writeValue(const StoredValue& value)
{
    // The type byte is the enumerator's value, the same byte readValue casts back.
    m_data.append(static_cast<char>(value.type));
    auto writeLengthPrefixed = [this](const QByteArray& bytes) {
        if (bytes.size() > std::numeric_limits<qint32>::max())
            throw WriteError(QStringLiteral("Données trop longues pour un flux"));
        writeInt32(static_cast<qint32>(bytes.size()));
        m_data.append(bytes);
    };
    auto writeLittleEndian = [this](qint64 v, int size) {
        const quint64 u = static_cast<quint64>(v);
        for (int i = 0; i < size; ++i)
            m_data.append(static_cast<char>((u >> (8 * i)) & 0xFF));
    };
    switch (value.type) {
    case StoredValueType::Null:
    case StoredValueType::Nil:
    case StoredValueType::False:
    case StoredValueType::True:
        return;
    case StoredValueType::Int8:
        return writeLittleEndian(value.integer, 1);
    case StoredValueType::Int16:
        return writeLittleEndian(value.integer, 2);
    case StoredValueType::Int32:
        return writeLittleEndian(value.integer, 4);
    case StoredValueType::Int64:
        return writeLittleEndian(value.integer, 8);
    case StoredValueType::String:
    case StoredValueType::Ident:
        return writeShortString(value.bytes);
    case StoredValueType::LString:
    case StoredValueType::Utf8String:
    case StoredValueType::Binary:
        return writeLengthPrefixed(value.bytes);
    // QString iterates UTF-16 code units, so a character beyond the basic plane is written as its
    // two surrogates, matching the reader's units * 2 bytes.
    case StoredValueType::WString: {
        const QString text = QString::fromUtf8(value.bytes);
        QByteArray utf16;
        for (const QChar c : text) {
            utf16.append(static_cast<char>(c.unicode() & 0xFF));
            utf16.append(static_cast<char>(c.unicode() >> 8));
        }
        // The prefix counts units, not bytes: "é" writes 1, then 2 bytes.
        writeInt32(static_cast<qint32>(text.size()));
        m_data.append(utf16);
        return;
    }
    case StoredValueType::Set:
        for (const QByteArray& name : value.names) {
            if (name.isEmpty())
                throw WriteError(QStringLiteral("Élément d'ensemble vide"));
            writeShortString(name);
        }
        // The empty short string marks the set's end, which is why empty names are refused above.
        return writeShortString({});
    case StoredValueType::List:
        for (const StoredValue& item : value.items)
            writeValue(item);
        return endList();
    case StoredValueType::Extended:
    case StoredValueType::Collection:
    case StoredValueType::Single:
    case StoredValueType::Currency:
    case StoredValueType::Date:
        break;
    }
    // Extended, Collection, Single, Currency, Date and any value outside the enumerators end here.
    throw WriteError(QStringLiteral("Type de valeur %1 non pris en charge").arg(int(value.type)));
}

QByteArray writeStoredForm(const StoredObject& root)
{
    StoredFormWriter writer;
    writer.writeSignature();
    writer.writeObject(root);
    return writer.data();
}

StoredObject readStoredForm(const QByteArray& data)
{
    return Reader(data).readForm();
}

void registerStoredClass(const QByteArray& className, StoredClassFactory factory)
{
    // insert replaces any factory already registered under the same name.
    classRegistry().insert(className, std::move(factory));
}

bool isStoredClassRegistered(const QByteArray& className)
{
    return classRegistry().contains(className);
}

// An unknown name throws classNotFoundError with the name decoded from Windows-1252; otherwise the
// factory's result is returned as it comes, owner passed through.
QObject* createStoredObject(const QByteArray& className, QObject* owner)
{
    const auto it = classRegistry().constFind(className);
    if (it == classRegistry().cend())
        throw classNotFoundError(decodeWindows1252(className));
    return (*it)(owner);
}

} // namespace platform

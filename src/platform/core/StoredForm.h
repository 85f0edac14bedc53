#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QObject;

// Stored window descriptions in their binary form: a "TPF0" signature, then one object entry.
// An entry is its class name and object name (short strings), its properties (name, value type,
// value) ended by a 0 byte, then its child entries ended by a 0 byte. Integers are little-endian.
// The reader takes its input as untrusted: every length is checked against the bytes left, and
// nesting and element counts are bounded; any malformed input fails with StreamReadError.
namespace platform {

enum class StoredValueType : quint8 {
    Null = 0,
    List = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5,
    String = 6,
    Ident = 7,
    False = 8,
    True = 9,
    Binary = 10,
    Set = 11,
    LString = 12,
    Nil = 13,
    Collection = 14,
    Single = 15,
    Currency = 16,
    Date = 17,
    WString = 18,
    Int64 = 19,
    Utf8String = 20,
};

struct StoredValue {
    StoredValueType type = StoredValueType::Null;
    qint64 integer = 0; // Int8, Int16, Int32, Int64
    QByteArray bytes; // String and LString (Windows-1252), Ident, Binary, WString and Utf8String (UTF-8)
    QList<QByteArray> names; // Set
    QList<StoredValue> items; // List

    // The smallest integer type that holds the value, as the writer of the stored forms chooses.
    static StoredValue fromInteger(qint64 value);
    static StoredValue fromBool(bool value);
    // A short string up to 255 bytes, a long one beyond.
    static StoredValue fromString(const QString& text);
    static StoredValue fromIdent(const QByteArray& ident);
    static StoredValue fromBinary(const QByteArray& data);

    bool isInteger() const;
    bool isBoolean() const { return type == StoredValueType::False || type == StoredValueType::True; }
    bool isText() const;
    QString toText() const; // for isText() values

    bool operator==(const StoredValue&) const = default;
};

struct StoredProperty {
    QByteArray name;
    StoredValue value;
    bool operator==(const StoredProperty&) const = default;
};

struct StoredObject {
    QByteArray className;
    QByteArray name;
    QList<StoredProperty> properties;
    QList<StoredObject> children;

    const StoredValue* property(const QByteArray& propertyName) const; // first match, or nullptr
    bool operator==(const StoredObject&) const = default;
};

// Appends a stored form to a byte buffer, piece by piece. Names and short strings longer than
// 255 bytes cannot be stored and fail with WriteError.
class StoredFormWriter {
public:
    void writeSignature();
    void beginObject(const QByteArray& className, const QByteArray& objectName);
    void writeProperty(const QByteArray& name, const StoredValue& value);
    void endList(); // ends a property list or a child list
    void writeObject(const StoredObject& object);

    const QByteArray& data() const { return m_data; }

private:
    void writeShortString(const QByteArray& text);
    void writeValue(const StoredValue& value);
    void writeInt32(qint32 value);

    QByteArray m_data;
};

inline constexpr int kStoredFormMaxDepth = 32;
inline constexpr qsizetype kStoredFormMaxBytes = 64 * 1024 * 1024;
inline constexpr qsizetype kStoredFormMaxElements = 1 << 20;

// A whole stored form: signature and one root entry, nothing after it.
QByteArray writeStoredForm(const StoredObject& root);
StoredObject readStoredForm(const QByteArray& data);

// Classes whose objects a stored form may create by class name. Registering a name again
// replaces its factory.
using StoredClassFactory = std::function<QObject*(QObject* owner)>;
void registerStoredClass(const QByteArray& className, StoredClassFactory factory);
bool isStoredClassRegistered(const QByteArray& className);
// Fails with StreamReadError "Classe <name> non trouvée" for a class never registered.
QObject* createStoredObject(const QByteArray& className, QObject* owner);

} // namespace platform

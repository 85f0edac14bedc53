/*
 * Checks the binary form reader and writer against each other and against exact bytes. A sample
 * tree holding one value of each kind must survive writing and reading unchanged, integers must
 * take the smallest type that holds them, and an animation's frame entries must match a byte
 * layout spelled out by hand. Malformed, oversized, too deeply nested and randomly damaged streams
 * must be refused with StreamReadError only, and values the writer cannot encode raise WriteError.
 * A class registry builds objects by class name under a given owner; the helpers in the anonymous
 * namespace build the streams and trees the tests share.
 */
#include "platform/core/Errors.h"
#include "platform/core/StoredForm.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTest>

#include <random>

using namespace platform;

namespace {

// Builds a name as the stream stores it: one length byte, then the bytes; shortString("") is the
// single byte 0, an empty name.
QByteArray shortString(const QByteArray& s)
{
    return char(s.size()) + s;
}

// Encodes v as four bytes, least significant first: le32(20) gives 14 00 00 00.
QByteArray le32(quint32 v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

// One animation frame as a TImageCtrl child: four zero geometry properties, then the caption and
// the raw Bmp.Data bytes, in the order the hand-written layout in frameEntryLayout expects.
StoredObject frameEntry(const QString& caption, const QByteArray& bitmapData)
{
    StoredObject frame;
    frame.className = "TImageCtrl";
    for (const char* name : {"Left", "Top", "Width", "Height"})
        frame.properties.append({name, StoredValue::fromInteger(0)});
    frame.properties.append({"Caption", StoredValue::fromString(caption)});
    frame.properties.append({"Bmp.Data", StoredValue::fromBinary(bitmapData)});
    return frame;
}

// One value of every kind the reader knows, inside an animation entry with two frames.
StoredObject sampleForm()
{
    StoredObject root;
    root.className = "TBmpAnime";
    root.name = "BmpAnime17";
    // The integers straddle the size limits: 191 and -1018 need two bytes, -100000 needs four and
    // 2^40 needs eight. The 300-character string is longer than one length byte can count, and the
    // accented hint checks that non-ASCII text comes back intact.
    root.properties = {
        {"Left", StoredValue::fromInteger(191)},
        {"Cursor", StoredValue::fromInteger(-1018)},
        {"Big", StoredValue::fromInteger(-100000)},
        {"Huge", StoredValue::fromInteger(Q_INT64_C(1) << 40)},
        {"Active", StoredValue::fromBool(true)},
        {"Stretch", StoredValue::fromBool(false)},
        {"Hint", StoredValue::fromString(QStringLiteral("Télécharger"))},
        {"Long", StoredValue::fromString(QString(300, QLatin1Char('x')))},
        {"OnClick", StoredValue::fromIdent("BmpAnime17Click")},
    };
    // Set, list and wide-string values have no from* helper here, so they are filled in by hand;
    // the list mixes an integer and a string so that items of different types share one list.
    StoredValue set;
    set.type = StoredValueType::Set;
    set.names = {"akLeft", "akTop"};
    root.properties.append({"Anchors", set});
    StoredValue list;
    list.type = StoredValueType::List;
    list.items = {StoredValue::fromInteger(1), StoredValue::fromString(QStringLiteral("deux"))};
    root.properties.append({"Items", list});
    StoredValue wide;
    wide.type = StoredValueType::WString;
    wide.bytes = QStringLiteral("Ω wide").toUtf8();
    root.properties.append({"Wide", wide});
    // The first frame's data is four zero bytes; the second's is a 32-bit count of 3 followed by
    // three bytes, the same shape as the data in frameEntryLayout.
    root.children = {frameEntry(QStringLiteral("IMAGE1.BMP"), QByteArray(4, '\0')),
        frameEntry(QStringLiteral("IMAGE2.BMP"), le32(3) + "BMx")};
    return root;
}

} // namespace

class TestStoredForm : public QObject {
    Q_OBJECT

private slots:
    void roundTripKeepsEveryValue()
    {
        const StoredObject form = sampleForm();
        const QByteArray bytes = writeStoredForm(form);
        // Every stream starts with this four-byte signature; the signature rows of
        // malformedStreamsFail show the reader refusing anything else.
        QVERIFY(bytes.startsWith("TPF0"));
        // Comparing the whole tree covers class names, names, property order, values and children
        // at once.
        QCOMPARE(readStoredForm(bytes), form);
        // Index 6 is Hint; its accented text must come back unchanged through toText.
        QCOMPARE(readStoredForm(bytes).properties.at(6).value.toText(), QStringLiteral("Télécharger"));
    }

    void integersTakeTheSmallestType_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::newRow("0 in one byte") << qint64(0) << int(StoredValueType::Int8) << 1;
        QTest::newRow("-128 in one byte") << qint64(-128) << int(StoredValueType::Int8) << 1;
        QTest::newRow("128 needs two") << qint64(128) << int(StoredValueType::Int16) << 2;
        QTest::newRow("-1018 cursor in two") << qint64(-1018) << int(StoredValueType::Int16) << 2;
        QTest::newRow("32768 needs four") << qint64(32768) << int(StoredValueType::Int32) << 4;
        QTest::newRow("2^31 needs eight") << (Q_INT64_C(1) << 31) << int(StoredValueType::Int64) << 8;
    }
    void integersTakeTheSmallestType()
    {
        QFETCH(qint64, value);
        QFETCH(int, type);
        QFETCH(int, size);
        StoredFormWriter writer;
        writer.writeProperty("P", StoredValue::fromInteger(value));
        const QByteArray bytes = writer.data();
        // The writer alone emits the name "P" as a length byte plus one letter (2 bytes), one type
        // byte, then the value: for 128 that is 2 + 1 + 2 = 5 bytes.
        QCOMPARE(bytes.size(), 2 + 1 + size);
        // The type byte sits right after the name, at index 2, and must equal the StoredValueType
        // number of the row.
        QCOMPARE(int(quint8(bytes[2])), type);
        StoredObject object;
        object.className = "T";
        object.properties = {{"P", StoredValue::fromInteger(value)}};
        // Reading the value back through a whole form proves each size keeps its sign, e.g. -128
        // in a single byte.
        QCOMPARE(readStoredForm(writeStoredForm(object)).properties[0].value.integer, value);
    }

    // The frame entries of an animation, byte for byte.
    void frameEntryLayout()
    {
        // A 20-byte bitmap ("BM", a 32-bit 20, 14 filler bytes) behind its own 32-bit length, so
        // data is 4 + 20 = 24 bytes.
        const QByteArray bmp = "BM" + le32(20) + QByteArray(14, '\x07');
        const QByteArray data = le32(20) + bmp;
        StoredObject anime;
        anime.className = "TBmpAnime";
        anime.name = "A";
        anime.properties
            = {{"Active", StoredValue::fromBool(true)}, {"AnimationSpeed", StoredValue::fromInteger(50)}};
        anime.children = {frameEntry(QStringLiteral("IMAGE1.BMP"), data)};

        QByteArray expected = "TPF0";
        expected += shortString("TBmpAnime") + shortString("A");
        // Boolean true is the single type byte 0x09, with no value bytes after it.
        expected += shortString("Active") + '\x09';
        // 50 fits one byte, so it is stored as type 0x02 followed by 0x32.
        expected += shortString("AnimationSpeed") + '\x02' + '\x32';
        // A zero byte ends the root's property list; its children follow.
        expected += '\0';
        // Each child starts with its class name, then an empty object name written as a zero
        // length.
        expected += '\x0a' + QByteArray("TImageCtrl") + '\0';
        expected += '\x04' + QByteArray("Left") + '\x02' + '\0';
        expected += '\x03' + QByteArray("Top") + '\x02' + '\0';
        expected += '\x05' + QByteArray("Width") + '\x02' + '\0';
        expected += '\x06' + QByteArray("Height") + '\x02' + '\0';
        // A 10-character caption: type 0x06, length 0x0a, then the text.
        expected += '\x07' + QByteArray("Caption") + '\x06' + '\x0a' + QByteArray("IMAGE1.BMP");
        // Binary data is type 0x0a and a 32-bit length of 24, the size of data, then the bytes
        // exactly as given.
        expected += '\x08' + QByteArray("Bmp.Data") + '\x0a' + le32(24) + data;
        expected += QByteArray(2, '\0'); // end of the frame's properties and children
        expected += '\0'; // end of the animation's children
        // Writing must give exactly these bytes, and reading them must give back the tree that
        // produced them.
        QCOMPARE(writeStoredForm(anime), expected);
        QCOMPARE(readStoredForm(expected), anime);
    }

    void malformedStreamsFail_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Signature, class "T" and name "n", cut just before the properties; each row appends to
        // it to break one thing at a time.
        const QByteArray head = "TPF0" + shortString("T") + shortString("n");
        QTest::newRow("empty") << QByteArray() << "signature";
        QTest::newRow("wrong signature") << QByteArray("TPF1\x01T\0\0\0", 9) << "signature";
        QTest::newRow("no end of properties") << head << "propriétés";
        QTest::newRow("no end of children") << head + '\0' << "enfants";
        // Class name length 0, followed by the zero name, the end of properties and the end of
        // children.
        QTest::newRow("empty class name") << "TPF0" + QByteArray(4, '\0') << "classe vide";
        // The length byte says 9, but only four bytes follow.
        QTest::newRow("class name past the end") << QByteArray("TPF0\x09TBmp") << "nom de classe";
        QTest::newRow("binary longer than the stream")
            << head + shortString("B") + '\x0a' + le32(1000) + "abc"
            << "tronqué";
        // 0xFFFFFFF0 read as a signed 32-bit length is -16.
        QTest::newRow("negative binary length")
            << head + shortString("B") + '\x0a' + le32(0xFFFFFFF0u) << "négative";
        // The declared length of 0x40000000 is far beyond the two bytes present.
        QTest::newRow("wide string past the end")
            << head + shortString("W") + '\x12' + le32(0x40000000) + "ab"
            << "tronquée";
        QTest::newRow("unknown value type")
            << head + shortString("X") + '\x63' + QByteArray(2, '\0') << "type";
        QTest::newRow("extended not supported")
            << head + shortString("X") + '\x05' + QByteArray(12, '\0') << "type";
        // The root is complete after two zero bytes (properties, children); the third one is
        // extra.
        QTest::newRow("bytes after the root") << head + QByteArray(3, '\0') << "après";
        // Each level adds an object of class "T" with an empty name and no properties, whose first
        // child is the next level; then one zero per level closes the children,
        // kStoredFormMaxDepth + 1 levels in all.
        QByteArray deep = "TPF0";
        for (int i = 0; i < kStoredFormMaxDepth + 1; ++i)
            deep += shortString("T") + shortString("") + '\0';
        deep += QByteArray(kStoredFormMaxDepth + 1, '\0');
        QTest::newRow("objects nested too deep") << deep << "imbrication";
        // The kStoredFormMaxDepth + 2 bytes of 0x01 give property L lists nested one inside the
        // next; as many zeros close them, then two zeros end the properties and children.
        QByteArray deepList = head + shortString("L");
        deepList += QByteArray(kStoredFormMaxDepth + 2, '\x01');
        deepList += QByteArray(kStoredFormMaxDepth + 2, '\0') + QByteArray(2, '\0');
        QTest::newRow("lists nested too deep") << deepList << "imbrication";
    }
    void malformedStreamsFail()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        try {
            readStoredForm(bytes);
            // Reaching this line means the reader accepted a broken stream.
            QFAIL("no error");
        } catch (const StreamReadError& e) {
            // The message must contain the reason of the row; if it does not, the actual message
            // is printed.
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    void tooManyElementsFail()
    {
        // Each empty child costs 4 bytes; the count limit stops the tree long before memory does.
        QByteArray bytes = "TPF0" + shortString("T") + shortString("") + '\0';
        const QByteArray child = shortString("C") + shortString("") + QByteArray(2, '\0');
        // The stream: root "T" with no properties, then kStoredFormMaxElements + 1 empty children
        // of class "C", then the zero that ends the root's children.
        bytes += child.repeated(kStoredFormMaxElements + 1) + '\0';
        QVERIFY_THROWS_EXCEPTION(StreamReadError, readStoredForm(bytes));
    }

    void writerRefusesWhatCannotBeStored()
    {
        StoredObject object;
        // 256 bytes is one more than a one-byte length can count, so the writer must refuse rather
        // than write a wrong length.
        object.className = QByteArray(256, 'T');
        QVERIFY_THROWS_EXCEPTION(WriteError, writeStoredForm(object));
        object.className = "T";
        // The same 256-byte bound applies to an identifier value.
        StoredValue ident = StoredValue::fromIdent(QByteArray(256, 'i'));
        object.properties = {{"P", ident}};
        QVERIFY_THROWS_EXCEPTION(WriteError, writeStoredForm(object));
    }

    void classRegistryCreatesByName()
    {
        QObject owner;
        // The factory receives the owner given to createStoredObject and parents the new object to
        // it.
        registerStoredClass("TProbe", [](QObject* o) {
            auto* obj = new QObject(o);
            obj->setObjectName("probe");
            return obj;
        });
        QVERIFY(isStoredClassRegistered("TProbe"));
        QObject* made = createStoredObject("TProbe", &owner);
        QCOMPARE(made->parent(), &owner);
        QCOMPARE(made->objectName(), QStringLiteral("probe"));
        QVERIFY(!isStoredClassRegistered("TMissing"));
        // An unregistered name throws StreamReadError instead of returning a null object.
        QVERIFY_THROWS_EXCEPTION(StreamReadError, createStoredObject("TMissing", &owner));
    }

    // Mutated and cut copies of a valid form: the reader may accept or refuse them, but
    // refusal is always StreamReadError and nothing else.
    void damagedStreamsOnlyEverFailCleanly()
    {
        const QByteArray valid = writeStoredForm(sampleForm());
        // A fixed seed makes every run apply the same edits, so a failure can be repeated.
        std::mt19937 random(20240611);
        QElapsedTimer clock;
        clock.start();
        int refused = 0;
        constexpr int iterations = 5000;
        // At most 5000 damaged copies, and no more than 20 seconds of them on a slow machine.
        for (int i = 0; i < iterations && clock.elapsed() < 20000; ++i) {
            QByteArray bytes = valid;
            const int edits = 1 + int(random() % 4);
            for (int e = 0; e < edits; ++e) {
                // at lies inside the current array, whose size each edit may change.
                const auto at = qsizetype(random() % quint32(bytes.size()));
                // Four edits with equal odds: overwrite a byte, cut off the rest, remove 1 to 8
                // bytes, or insert a byte from 0 to 31.
                switch (random() % 4) {
                case 0:
                    bytes[at] = char(random());
                    break;
                case 1:
                    bytes.truncate(at);
                    break;
                case 2:
                    bytes.remove(at, 1 + qsizetype(random() % 8));
                    break;
                default:
                    bytes.insert(at, char(random() % 32));
                    break;
                }
                // An empty array would make the next random() % size divide by zero.
                if (bytes.isEmpty())
                    break;
            }
            // Any exception other than StreamReadError leaves the test and fails it.
            try {
                readStoredForm(bytes);
            } catch (const StreamReadError&) {
                ++refused;
            }
        }
        // At least one copy must be refused, so the edits do reach the reader's checks.
        QVERIFY(refused > 0);
    }
};

QTEST_GUILESS_MAIN(TestStoredForm)
#include "tst_storedform.moc"

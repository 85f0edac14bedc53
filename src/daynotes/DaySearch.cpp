// Search across the day files, in this order:
//  - folding: one table for the whole basic plane, a QString path and a quick byte path
//  - the search itself: a quick test on the folded bytes, then the exact lines
#include "daynotes/DaySearch.h"

#include "dates/HourLabel.h"
#include "daynotes/DayNoteFiles.h"
#include "platform/core/Errors.h"
#include "platform/core/RegularFile.h"
#include "platform/core/TextLines.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace daynotes {

namespace {

    // -- folding ----------------------------------------------------------------------------

    struct Fold {
        // The UTF-16 units a character folds to; units past count are unused.
        std::array<char16_t, 3> units {};
        uint8_t count = 0; // 0: the character is dropped (a combining accent)
    };

    // Covers the three mark categories: non-spacing, spacing combining and enclosing. foldOf drops
    // such characters both on their own and inside a decomposition.
    bool isMark(char32_t c)
    {
        const QChar::Category category = QChar::category(c);
        return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing;
    }

    // Letters Unicode does not decompose but that people type without their stroke or ligature.
    const char16_t* plainSpelling(char32_t c)
    {
        // Both letter cases of a letter give the same lower-case spelling, so no case folding
        // follows. The listed quotes and dashes all collapse onto one ASCII character each.
        switch (c) {
        case 0x00DF: // ß
        case 0x1E9E:
            return u"ss";
        case 0x0152: // Œ
        case 0x0153:
            return u"oe";
        case 0x00C6: // Æ
        case 0x00E6:
            return u"ae";
        case 0x00D8: // Ø
        case 0x00F8:
            return u"o";
        case 0x0110: // Đ
        case 0x0111:
            return u"d";
        case 0x0141: // Ł
        case 0x0142:
            return u"l";
        case 0x0131: // dotless i
            return u"i";
        case 0x2018: // typographic single quotes and apostrophe
        case 0x2019:
        case 0x201B:
        case 0x2032:
            return u"'";
        case 0x201C: // typographic double quotes
        case 0x201D:
        case 0x201E:
        case 0x00AB:
        case 0x00BB:
            return u"\"";
        case 0x2010: // hyphens and dashes
        case 0x2011:
        case 0x2013:
        case 0x2014:
            return u"-";
        default:
            return nullptr;
        }
    }

    // Takes the first case that applies. A lone surrogate unit is kept; a mark is dropped; a
    // listed plain spelling wins; a character without decomposition is case-folded. Otherwise its
    // compatibility decomposition (NFKD) is stripped of marks, respelled and case-folded. Example:
    // U+00C9 decomposes to E plus a combining acute, loses the acute and folds to "e".
    Fold foldOf(char32_t c)
    {
        Fold fold;
        // A supplementary character reaches the table as two separate units; keeping each half
        // lets the pair pass through foldWithOrigins intact.
        if (c >= 0xD800 && c <= 0xDFFF) { // halves of a pair pass unchanged
            fold.units[0] = static_cast<char16_t>(c);
            fold.count = 1;
            return fold;
        }
        if (isMark(c))
            return fold;
        QString spelled;
        if (const char16_t* plain = plainSpelling(c)) {
            spelled = QString::fromUtf16(plain);
        } else if (QChar::decompositionTag(c) == QChar::NoDecomposition) {
            spelled = QString(QChar(static_cast<char16_t>(QChar::toCaseFolded(c))));
        } else {
            const QString decomposed
                = QString(QChar(static_cast<char16_t>(c))).normalized(QString::NormalizationForm_KD);
            for (const QChar part : decomposed) {
                if (isMark(part.unicode()))
                    continue;
                if (const char16_t* plain = plainSpelling(part.unicode()))
                    spelled += QString::fromUtf16(plain);
                else
                    spelled += part;
            }
            spelled = spelled.toCaseFolded();
        }
        // The result must fit the three units of Fold and stay in the basic plane. Otherwise the
        // character falls back to its plain case folding, a single unit.
        const bool fits = spelled.size() <= 3
            && std::none_of(spelled.cbegin(), spelled.cend(), [](QChar q) { return q.isSurrogate(); });
        if (!fits)
            spelled = QString(QChar(static_cast<char16_t>(QChar::toCaseFolded(c))));
        for (const QChar q : std::as_const(spelled))
            fold.units[fold.count++] = q.unicode();
        return fold;
    }

    // Built once, on first use, for every character of the basic plane: a look-up per character
    // afterwards.
    const std::array<Fold, 0x10000>& foldTable()
    {
        // The table is built on the heap behind a unique_ptr, so the large array never sits on the
        // stack while it is filled.
        static const auto table = [] {
            auto built = std::make_unique<std::array<Fold, 0x10000>>();
            for (char32_t c = 0; c < 0x10000; ++c)
                (*built)[c] = foldOf(c);
            return built;
        }();
        return *table;
    }

    // What a single byte that is no UTF-8 means: the older single-byte set, as the pad reads it.
    const std::array<char16_t, 256>& singleByteTable()
    {
        static const std::array<char16_t, 256> table = [] {
            std::array<char16_t, 256> built {};
            // All 256 byte values are decoded in one call, so entry b is the character the
            // single-byte set gives for byte b.
            QByteArray all(256, Qt::Uninitialized);
            for (int b = 0; b < 256; ++b)
                all[b] = static_cast<char>(b);
            const QString decoded = platform::decodeWindows1252(all);
            for (int b = 0; b < 256; ++b)
                built[static_cast<size_t>(b)] = decoded.at(b).unicode();
            return built;
        }();
        return table;
    }

    // Folds unit by unit through the table. origins, when given, receives for each folded unit the
    // index of the source unit it came from, so a match can be mapped back to the text. Example:
    // "Straße" folds to "strasse" with origins 0,1,2,3,4,4,5; a dropped accent leaves no entry.
    QString foldWithOrigins(QStringView text, QList<qsizetype>* origins)
    {
        const auto& table = foldTable();
        QString folded;
        folded.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const Fold& fold = table[text.at(i).unicode()];
            for (uint8_t k = 0; k < fold.count; ++k) {
                folded += QChar(fold.units[k]);
                if (origins)
                    origins->append(i);
            }
        }
        return folded;
    }

    // The same as the pad's reading (TextLines: well-formed UTF-8, else each byte on its own in
    // the single-byte set) followed by foldForSearch, written out as UTF-8, in one pass over the
    // bytes: most of a folder is ASCII, which only needs its capitals lowered.
    char* putUtf8(char* out, char16_t u)
    {
        // A unit of 0x800 or above takes three octets, so the three units of a Fold need at most
        // nine octets.
        if (u < 0x80) {
            *out++ = static_cast<char>(u);
        } else if (u < 0x800) {
            *out++ = static_cast<char>(0xC0 | (u >> 6));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            *out++ = static_cast<char>(0xE0 | (u >> 12));
            *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        }
        return out;
    }

    // Two-octet UTF-8 characters (Latin accents, Greek, Cyrillic...) folded straight to their
    // UTF-8 octets: the commonest case after ASCII, without decoding.
    struct FoldedOctets {
        uint8_t count = 0;
        // Nine octets: three units of three octets each. count is the number of octets used, 0 for
        // a dropped mark.
        std::array<char, 9> octets {};
    };

    // Indexed by the code point 0x80..0x7FF that a two-octet sequence encodes; entries below 0x80
    // stay empty.
    const std::array<FoldedOctets, 0x800>& twoOctetTable()
    {
        static const auto table = [] {
            std::array<FoldedOctets, 0x800> built {};
            const auto& folds = foldTable();
            for (char16_t c = 0x80; c < 0x800; ++c) {
                char* o = built[c].octets.data();
                const Fold& fold = folds[c];
                for (uint8_t k = 0; k < fold.count; ++k)
                    o = putUtf8(o, fold.units[k]);
                built[c].count = static_cast<uint8_t>(o - built[c].octets.data());
            }
            return built;
        }();
        return table;
    }

    // Eight ASCII octets at once: capitals get the 0x20 bit, everything else stays.
    uint64_t lowerAscii(uint64_t x)
    {
        // Only called when all eight octets are below 0x80, so the additions never carry into the
        // next octet. Per octet, adding 0x3F sets bit 7 from 'A' (0x41) up, and adding 0x25 sets
        // it from 0x5B up. The XOR keeps bit 7 only for A..Z, and shifting right by two turns it
        // into 0x20. Example: 'M' (0x4D) gives 0x8C and 0x72; bit 7 survives, and the result is
        // 0x6D, 'm'.
        constexpr uint64_t kOnes = 0x0101010101010101ULL;
        const uint64_t atLeastA = x + (0x80 - 'A') * kOnes;
        const uint64_t aboveZ = x + (0x80 - 'Z' - 1) * kOnes;
        return x | (((atLeastA ^ aboveZ) & (0x80 * kOnes)) >> 2);
    }

    // Produces the UTF-8 of foldForSearch applied to the pad's reading of raw, so a word's UTF-8
    // can be sought directly in the bytes. Paths by speed: eight ASCII octets at once, a single
    // ASCII octet by arithmetic, two-octet sequences from their table, four-octet ones copied.
    // Anything else is decoded to one character and folded.
    std::string foldBytes(const QByteArray& raw)
    {
        const auto& table = foldTable();
        const auto& twoOctets = twoOctetTable();
        const auto& single = singleByteTable();
        // Only the bytes before the first zero byte count, as a zero byte ends the text of a day
        // file.
        const char* zero
            = static_cast<const char*>(std::memchr(raw.constData(), 0, static_cast<size_t>(raw.size())));
        const qsizetype n = zero ? zero - raw.constData() : raw.size();
        const auto* p = reinterpret_cast<const unsigned char*>(raw.constData());
        // An octet gives at most three characters of three octets each.
        std::string out(static_cast<size_t>(n) + 16, '\0');
        char* o = out.data();
        qsizetype i = 0;
        while (i < n) {
            const size_t used = static_cast<size_t>(o - out.data());
            // The buffer keeps room for the nine octets one step may write, plus one octet per
            // byte still unread. Resizing can move the data, so o is set again from the same
            // offset.
            if (used + 9 + static_cast<size_t>(n - i) > out.size()) {
                out.resize(out.size() * 2 + 16);
                o = out.data() + used;
            }
            if (i + 8 <= n) {
                uint64_t eight = 0;
                std::memcpy(&eight, p + i, 8);
                if ((eight & 0x8080808080808080ULL) == 0) {
                    eight = lowerAscii(eight);
                    std::memcpy(o, &eight, 8);
                    o += 8;
                    i += 8;
                    continue;
                }
            }
            const unsigned char lead = p[i];
            if (lead < 0x80) {
                *o++ = static_cast<char>(lead + (static_cast<unsigned>(lead - 'A') < 26u ? 32 : 0));
                ++i;
                continue;
            }
            const qsizetype length = platform::utf8SequenceLength(p + i, n - i);
            if (length == 2) {
                // Example: "É" is C3 89, giving index (0x03 << 6) | 0x09 = 0xC9, whose entry holds
                // the octet of "e".
                const FoldedOctets& folded = twoOctets[(char32_t(lead & 0x1F) << 6) | (p[i + 1] & 0x3F)];
                std::memcpy(o, folded.octets.data(), folded.count);
                o += folded.count;
                i += 2;
                continue;
            }
            if (length == 4) { // beyond the basic plane: unchanged
                std::memcpy(o, p + i, 4);
                o += 4;
                i += 4;
                continue;
            }
            // A three-octet sequence is decoded to its basic-plane code point. With any other
            // length the lead byte alone is read in the single-byte set, and one byte is consumed.
            const char32_t c = length == 3
                ? (char32_t(lead & 0x0F) << 12) | (char32_t(p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F)
                : single[lead];
            i += length > 0 ? length : 1;
            const Fold& fold = table[c];
            for (uint8_t k = 0; k < fold.count; ++k)
                o = putUtf8(o, fold.units[k]);
        }
        out.resize(static_cast<size_t>(o - out.data()));
        return out;
    }

    bool containsBytes(const std::string& haystack, const std::string& needle)
    {
        return std::string_view(haystack).find(needle) != std::string_view::npos;
    }

    // -- the folder's index -----------------------------------------------------------------

    int digit(QChar c)
    {
        // Only ASCII digits count; any other character gives -1.
        return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1;
    }

    // -- the search -------------------------------------------------------------------------

    struct Words {
        QStringList folded;
        std::vector<std::string> bytes;
        std::vector<bool> mayBeLabel; // only digits and ':' could be found in "14:00"
    };

    // bytes[w] is the UTF-8 of folded[w], the same form foldBytes produces, so the quick test can
    // compare bytes. mayBeLabel is true for "14:00" and false for "14h".
    Words wordsOf(QStringView query)
    {
        Words words;
        words.folded = searchWords(query);
        for (const QString& word : std::as_const(words.folded)) {
            words.bytes.push_back(word.toStdString());
            words.mayBeLabel.push_back(
                std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c == u':' || digit(c) >= 0; }));
        }
        return words;
    }

    // Marks of every word in one line; sets found[w] for the words it holds.
    QList<QPair<qsizetype, qsizetype>> marksIn(
        const QString& line, const Words& words, std::vector<bool>& found)
    {
        // Each word is sought in the folded line, its non-overlapping occurrences from left to
        // right. Each found span is mapped back through origins to the line as written.
        QList<qsizetype> origins;
        const QString folded = foldWithOrigins(line, &origins);
        QList<QPair<qsizetype, qsizetype>> marks;
        for (qsizetype w = 0; w < words.folded.size(); ++w) {
            const QString& word = words.folded.at(w);
            for (qsizetype at = folded.indexOf(word); at >= 0; at = folded.indexOf(word, at + word.size())) {
                found[static_cast<size_t>(w)] = true;
                const qsizetype last = at + word.size() - 1;
                const qsizetype start = origins.at(at);
                const qsizetype end = last + 1 < origins.size()
                    ? std::max(origins.at(last + 1), origins.at(last) + 1)
                    : line.size();
                marks.append({start, end - start});
            }
        }
        // Sorted by start, then length; marks of different words may overlap.
        std::sort(marks.begin(), marks.end());
        return marks;
    }

    bool isBlank(const QString& text)
    {
        return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
    }

    // The exact test of one day, once the quick one passed.
    bool matchDay(const QByteArray& notesBytes, const QByteArray& hoursBytes, const Words& words,
        int firstHour, QList<SearchHit>* hits)
    {
        // found[w] becomes true once word w is seen anywhere in the day. That can be a notes line,
        // an hour entry, or the label of a non-blank hour field. The day matches only when every
        // word was seen, yet hits keeps every line that holds at least one word.
        std::vector<bool> found(words.folded.size(), false);
        for (const QString& line : platform::splitTextLines(notesBytes)) {
            if (isBlank(line))
                continue;
            auto marks = marksIn(line, words, found);
            if (!marks.isEmpty())
                hits->append({0, -1, line, marks});
        }
        QStringList hours = platform::splitTextLines(hoursBytes);
        // Hour lines beyond kHourCount are ignored; a shorter file simply has fewer fields.
        for (int field = 1; field <= std::min<int>(kHourCount, int(hours.size())); ++field) {
            const QString& entry = hours.at(field - 1);
            if (isBlank(entry))
                continue;
            const int hour = hourOfField(firstHour, field);
            std::vector<bool> inLabel(words.folded.size(), false);
            // The label of the field's hour is searched only to learn which words it holds. Its
            // marks are thrown away, since the hit's text is the entry alone.
            marksIn(ClockHourLabel(hour), words, inLabel);
            auto marks = marksIn(entry, words, found);
            const bool labelHit = std::find(inLabel.cbegin(), inLabel.cend(), true) != inLabel.cend();
            for (size_t w = 0; w < found.size(); ++w)
                found[w] = found[w] || inLabel[w];
            // A field whose label alone holds a word is still a hit, with no marks in its text.
            if (!marks.isEmpty() || labelHit)
                hits->append({field, hour, entry, marks});
        }
        return std::all_of(found.cbegin(), found.cend(), [](bool f) { return f; });
    }

    // An empty path means the day has no such file, and it is not counted. A file that fails to
    // read adds one to unreadable and reads as empty, so the day is still searched through its
    // other file.
    QByteArray readOrCount(const QString& path, int* unreadable)
    {
        if (path.isEmpty())
            return {};
        try {
            return platform::readRegularFile(path, platform::kDayFileMaxBytes, platform::Links::Refuse);
        } catch (const platform::Error&) {
            ++*unreadable;
            return {};
        }
    }

} // namespace

QString foldForSearch(QStringView text)
{
    return foldWithOrigins(text, nullptr);
}

QStringList searchWords(QStringView query)
{
    QStringList words;
    qsizetype start = -1;
    // Runs one past the end, so the last word is closed as if a blank followed it.
    for (qsizetype i = 0; i <= query.size(); ++i) {
        const bool space = i == query.size() || query.at(i).isSpace();
        if (!space && start < 0)
            start = i;
        if (space && start >= 0) {
            const QString word = foldForSearch(query.mid(start, i - start));
            // Drops a word that folds to nothing, such as a lone combining accent. Also drops a
            // repeat with the same folding: "Été ETE" gives just "ete".
            if (!word.isEmpty() && !words.contains(word))
                words.append(word);
            start = -1;
        }
    }
    return words;
}

bool isDayFileName(QStringView fileName, QStringView extension)
{
    return DayFileName::parse(fileName.toString(), extension.toString()).kind() == DayFileName::Kind::DayFile;
}

int hourOfField(int firstHour, int field)
{
    // Example: firstHour 7 and field 17 give 23; firstHour 20 and field 5 give (20 + 4) % 24 = 0.
    return (firstHour + field - 1) % 24;
}

QDate dateOfKey(int day, int month, int twoDigitYear, const QDate& reference)
{
    return DayFileName::dateOfKey(day, month, twoDigitYear, reference);
}

SearchResult searchDays(
    const DayFolder& folder, const QString& query, const QDate& reference, const std::atomic_bool* cancel)
{
    SearchResult result;
    const Words words = wordsOf(query);
    // An empty query, or one whose words all fold to nothing, returns an empty result without
    // listing the folder.
    if (words.folded.isEmpty())
        return result;
    // Built before the workers share them.
    foldTable();
    twoOctetTable();
    singleByteTable();
    const DayFileIndex index = DayFileIndex::read(folder.directory, folder.extension);
    // When the folder cannot be read, the index has no entries, and the result carries only
    // folderUnreadable.
    result.folderUnreadable = !index.ok();
    const QList<DayFileIndex::Entry>& entries = index.entries();

    // Workers take the days by blocks, in the folder's order, which keeps the reads of a cold
    // disk close together; two reads in flight also hide much of its delay.
    constexpr qsizetype kBlock = 32;
    // Fewer than 64 entries are searched on the calling thread alone. Otherwise up to four workers
    // run, and at least one even when hardware_concurrency reports 0.
    const int workers
        = entries.size() < 2 * kBlock ? 1 : int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    // next is the shared cursor. Each fetch_add claims the following block of 32 entries, and a
    // worker stops once its claim starts past the end.
    std::atomic<qsizetype> next = 0;
    std::vector<SearchResult> parts(static_cast<size_t>(workers));
    const auto work = [&](SearchResult& part) {
        for (qsizetype start = next.fetch_add(kBlock); start < entries.size();
             start = next.fetch_add(kBlock)) {
            for (qsizetype i = start; i < std::min(start + kBlock, entries.size()); ++i) {
                // Checked before every entry. A cancelled worker returns at once, keeping the days
                // it has already matched.
                if (cancel && cancel->load(std::memory_order_relaxed)) {
                    part.cancelled = true;
                    return;
                }
                const DayFileIndex::Entry& entry = entries.at(i);
                const QDate date = dateOfKey(entry.day, entry.month, entry.twoDigitYear, reference);
                if (!date.isValid())
                    continue;
                const QByteArray notes = readOrCount(entry.notesPath, &part.unreadable);
                const QByteArray hours = readOrCount(entry.hoursPath, &part.unreadable);
                const std::string notesFolded = foldBytes(notes);
                const std::string hoursFolded = foldBytes(hours);
                // The quick test: every word must occur in the folded bytes of the notes or the
                // hours, or be a possible hour label on a day whose hour file has bytes. Only then
                // are the lines split and matched exactly.
                bool maybe = true;
                for (size_t w = 0; maybe && w < words.bytes.size(); ++w) {
                    maybe = containsBytes(notesFolded, words.bytes[w])
                        || containsBytes(hoursFolded, words.bytes[w])
                        || (words.mayBeLabel[w] && !hours.isEmpty());
                }
                if (!maybe)
                    continue;
                DayMatch match {date, {}};
                if (matchDay(notes, hours, words, folder.firstHour, &match.hits))
                    part.days.append(std::move(match));
            }
        }
    };
    std::vector<std::thread> threads;
    for (int k = 1; k < workers; ++k)
        threads.emplace_back(work, std::ref(parts[static_cast<size_t>(k)]));
    // The calling thread works as worker 0 while the others run, and all are joined before their
    // parts are read.
    work(parts[0]);
    for (std::thread& thread : threads)
        thread.join();
    // Merge order does not matter, as the days are sorted next. The unreadable counts add up, and
    // one cancelled worker marks the whole result.
    for (SearchResult& part : parts) {
        result.days.append(std::move(part.days));
        result.unreadable += part.unreadable;
        result.cancelled = result.cancelled || part.cancelled;
    }
    // Example: with days one before and one after the reference, both one day away, the later one
    // sorts first.
    std::sort(result.days.begin(), result.days.end(), [&reference](const DayMatch& a, const DayMatch& b) {
        const qint64 da = std::abs(reference.daysTo(a.date));
        const qint64 db = std::abs(reference.daysTo(b.date));
        return da != db ? da < db : a.date > b.date;
    });
    return result;
}

} // namespace daynotes

/*
 * Fills an RTF template with values and writes the result to a numbered document.
 * RtfTemplate::parse splits the template into header lines and body lines, and records for each
 * body line its bracketed slots, the places its text can be cut, and whether its braces close.
 * RtfMerge::start reads the template and writes the header. For each record, addPair gathers
 * values into groups found by upper-cased key, and writeBody renders every body line, caching each
 * value's RTF per case adaptation and repeating lines or stretches for runs. Writes are buffered
 * in memory. The pairs are cleared after each writeBody, pageBreak and finish.
 */
#include "docs/rtf_merge.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/file_opener.h"
#include "app/folder_files.h"
#include "app/refusal.h"
#include "app/text.h"
#include "db/codepage.h"
#include "db/errors.h"

namespace rarove::docs {

namespace {

// Every merge failure raised here becomes an error refusal with the "Listare" title.
app::Refusal mergeError(const std::string& message) {
    return app::Refusal(app::RefusalKind::Error, std::string(kMergeErrorTitle), message, "");
}

// Only ASCII letters change case. Bytes 0x80 and above of the code page 1250 text pass through
// unchanged, so case adaptation leaves accented letters as they are.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// UTF-8 to code page 1250, a character it lacks (or a broken sequence) as "?".
std::string toCp1250(std::string_view text) {
    std::string out;
    // The whole text is tried first. The byte-by-byte pass below runs only when that conversion
    // fails.
    if (db::utf8ToCp1250(text, out)) return out;
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The length comes from the lead byte: 0xC3 gives 2 and 0xE2 gives 3. A stray continuation
        // byte or an invalid lead byte counts as one byte and becomes "?".
        std::size_t len = b < 0x80             ? 1
                          : (b & 0xE0) == 0xC0 ? 2
                          : (b & 0xF0) == 0xE0 ? 3
                          : (b & 0xF8) == 0xF0 ? 4
                                               : 1;
        // A sequence cut short at the end is clipped to the bytes that remain, so substr never
        // reaches past the text.
        len = std::min(len, text.size() - i);
        std::string one;
        if (db::utf8ToCp1250(text.substr(i, len), one) && one.size() == 1)
            out += one;
        else
            out += '?';
        i += len;
    }
    return out;
}

// Brace balance of a template text; "\{", "\}" and "\\" are escapes, not braces.
int braceBalance(std::string_view text) {
    int balance = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            // Skipping the escaped character means "\\{" counts its brace: the first backslash
            // escapes the second, and the "{" adds 1.
            ++i;  // the escaped character, whatever it is
        } else if (c == '{') {
            ++balance;
        } else if (c == '}') {
            --balance;
        }
    }
    return balance;
}

// The lines of the template: CR LF, LF and a lone CR all end a line.
std::vector<std::string_view> splitLines(std::string_view bytes) {
    // "a\r\n\nb" gives "a", "" and "b". A terminator at the very end adds no empty last line.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            lines.push_back(bytes.substr(start, i - start));
            // CR LF is consumed as one line end.
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether the line's braces close within it, and where its text may not be repeated.
void analyse(RtfTemplate::Line& line) {
    const std::string& t = line.text;
    // Depth starts at 0 on each line. So "}{" balances to 0 but still dips below 0, and the line
    // is not self-contained.
    int depth = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '\\') {
            std::size_t end = i + 1;
            while (end < t.size() && isLetter(t[end]))
                ++end;
            // A backslash followed by a non-letter is a control symbol such as "\{" or "\\". It is
            // skipped together with its character and is neither a brace nor a boundary.
            if (end == i + 1) {
                ++i;  // an escaped character
                continue;
            }
            const std::string_view word(t.data() + i + 1, end - i - 1);
            // Only these five words are boundaries. Formatting words such as "\b" are stepped
            // over.
            if (word == "par" || word == "cell" || word == "row" || word == "page" ||
                word == "sect")
                line.boundaries.emplace_back(i, end);
            i = end - 1;
        } else if (c == '{' || c == '}') {
            depth += c == '{' ? 1 : -1;
            if (depth < 0) line.selfContained = false;
            // Every brace is a boundary, whatever the depth.
            line.boundaries.emplace_back(i, i + 1);
        }
    }
    if (depth != 0) line.selfContained = false;
}

// Every "[...]" of a line: from each "[" to the first "]" after it.
std::vector<RtfTemplate::Slot> slotsOf(std::string_view line) {
    std::vector<RtfTemplate::Slot> slots;
    // The search resumes one past each "[", so slots can overlap. "[X[A]" yields both "[X[A]" and
    // "[A]", ending at the same "]".
    for (std::size_t i = line.find('['); i != std::string_view::npos; i = line.find('[', i + 1)) {
        const auto close = line.find(']', i + 1);
        // With no "]" after this "[", none after a later "[" can exist either, so the scan stops.
        if (close == std::string_view::npos) break;
        RtfTemplate::Slot s;
        s.begin = i;
        s.end = close + 1;
        const auto text = line.substr(s.begin, s.end - s.begin);
        s.key = app::toUpperAscii(text);
        s.adaptation = caseAdaptation(text);
        slots.push_back(std::move(s));
    }
    return slots;
}

std::string trimmed(std::string_view s) {
    return app::trim(s);
}

}  // namespace

// ---- values ----

MergeValue& MergeValue::append(std::string_view data) {
    // Appending "" adds no part, so a value built only from empty texts stays empty and prints as
    // dots.
    if (data.empty()) return *this;
    // Consecutive texts merge into one part. After a tab a new text part starts.
    if (parts_.empty() || parts_.back().tab)
        parts_.push_back({false, std::string(data)});
    else
        parts_.back().text += data;
    return *this;
}

MergeValue& MergeValue::tab() {
    parts_.push_back({true, {}});
    return *this;
}

std::string MergeValue::shown() const {
    std::string s;
    for (const auto& p : parts_)
        s += p.tab ? std::string("\\tab ") : p.text;
    return s;
}

CaseAdaptation caseAdaptation(std::string_view placeholder) {
    // The length includes the brackets. "[A]" is left as it is, "[NUMEP]" is Upper, "[numep]" is
    // Lower and "[NumeP]" is AsIs. "[123]" has no small letters, so it upper-cases its value.
    if (placeholder.size() <= 3) return CaseAdaptation::AsIs;
    const bool hasLower = std::any_of(placeholder.begin(), placeholder.end(),
                                      [](char c) { return c >= 'a' && c <= 'z'; });
    const bool hasUpper = std::any_of(placeholder.begin(), placeholder.end(),
                                      [](char c) { return c >= 'A' && c <= 'Z'; });
    if (!hasLower) return CaseAdaptation::Upper;
    if (!hasUpper) return CaseAdaptation::Lower;
    return CaseAdaptation::AsIs;
}

std::string rtfValue(const MergeValue& value, CaseAdaptation adaptation) {
    if (value.empty()) return std::string(kEmptyValueText);
    std::string out;
    for (const auto& part : value.parts()) {
        if (part.tab) {
            out += "\\tab ";
            continue;
        }
        // Case adaptation follows the conversion to code page 1250 and comes before escaping, so
        // the backslash and brace rules never see a changed character.
        for (char c : toCp1250(part.text)) {
            if (adaptation == CaseAdaptation::Upper) c = upperAscii(c);
            if (adaptation == CaseAdaptation::Lower) c = lowerAscii(c);
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x80) {
                // The character itself, then its code page 1250 byte for readers that do
                // not know \u, in a group of its own so the skip count stays local.
                static const char* const hex = "0123456789abcdef";
                out += "{\\uc1\\u" + std::to_string(db::cp1250CodePoint(b)) + "\\'";
                out += hex[b >> 4];
                out += hex[b & 15];
                out += '}';
            } else if (c == '{') {
                out += '(';
            } else if (c == '}') {
                out += ')';
            } else if (c == '\\') {
                out += "\\\\";
            } else {
                out += c;
            }
        }
    }
    return out;
}

// ---- template ----

RtfTemplate RtfTemplate::read(const std::filesystem::path& file) {
    const auto unreadable = [&] {
        return mergeError("Modelul " + file.string() + " nu poate fi citit!");
    };
    std::error_code ec;
    // The error_code overload turns a missing or inaccessible path into the refusal without
    // throwing filesystem_error.
    if (!std::filesystem::is_regular_file(file, ec)) throw unreadable();
    std::string bytes;
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw unreadable();
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) throw unreadable();
    } catch (const std::ios_base::failure&) {
        throw unreadable();
    }
    return parse(bytes, file.string());
}

RtfTemplate RtfTemplate::parse(std::string_view bytes, const std::string& name) {
    // Only the first 64 bytes, trimmed, are checked, so whitespace before "{\rtf" is allowed.
    const std::string start = app::trim(bytes.substr(0, std::min<std::size_t>(bytes.size(), 64)));
    // The empty check comes first, so a blank file is reported as empty and not as non-RTF.
    if (app::trim(bytes).empty()) throw mergeError("Modelul " + name + " este gol!");
    if (start.rfind("{\\rtf", 0) != 0)
        throw mergeError("Modelul " + name + " nu este un document RTF!");
    const auto lines = splitLines(bytes);
    std::size_t first = 0;
    while (first < lines.size() && lines[first].find("\\pard") == std::string_view::npos)
        ++first;
    if (first == lines.size())
        throw mergeError("Modelul " + name + " nu are nici un paragraf (\\pard)!");

    RtfTemplate t;
    for (std::size_t i = 0; i < first; ++i)
        t.header_.emplace_back(lines[i]);
    const auto pard = lines[first].find("\\pard");
    // Text before "\pard" on its line stays in the header, and the body line starts at "\pard".
    if (pard > 0) t.header_.emplace_back(lines[first].substr(0, pard));

    // The body: the rest of the first line, then every line up to the one that closes the
    // document's braces.
    std::string_view line = lines[first].substr(pard);
    // The 1 counts the document's opening brace, which lies in the header. For a first body line
    // of "\pard [A]\par}" the depth is 0 at once, and that line is the closing line: it becomes
    // "\pard [A]\par".
    int depth = 1 + braceBalance(line);
    std::size_t i = first;
    auto addLine = [&](std::string text) {
        if (text.empty()) return;
        Line l;
        l.placeholders = slotsOf(text);
        l.text = std::move(text);
        analyse(l);
        t.body_.push_back(std::move(l));
    };
    while (depth > 0) {
        addLine(std::string(line));
        // Running out of lines while a brace is still open is refused, so a truncated template is
        // never merged.
        if (++i == lines.size())
            throw mergeError("Modelul " + name + " este incomplet: acoladele nu se inchid!");
        line = lines[i];
        depth += braceBalance(line);
    }
    std::string last = trimmed(line);
    // "[Total]\par}" becomes "[Total]\par", and the document's final "}" is written back by
    // finish.
    if (!last.empty()) last.pop_back();
    addLine(std::move(last));
    return t;
}

// ---- merge ----

const std::filesystem::path& RtfMerge::chooseDestination(const std::filesystem::path& folder,
                                                         std::string_view stem) {
    // An empty name means none of stem0.rtf to stem999.rtf could be taken.
    auto name = app::freeNumberedName(folder, stem, ".rtf", kLastDestinationNumber);
    if (name.empty())
        throw mergeError("Nu exista nici un nume liber pentru documentul " +
                         (folder / std::string(stem)).string() +
                         "0..999.rtf! Inchideti documentele deschise.");
    destination_ = std::move(name);
    return destination_;
}

void RtfMerge::start() {
    // Closing an earlier output first lets start be called again on the same object.
    if (out_.is_open()) out_.close();
    clearPairs();
    if (source_.empty()) throw mergeError("Nu a fost ales modelul documentului!");
    if (destination_.empty()) throw mergeError("Nu a fost ales fisierul documentului!");
    // The template is read before the destination is opened, so a bad template leaves no file
    // behind.
    template_ = RtfTemplate::read(source_);
    out_.open(destination_, std::ios::binary | std::ios::trunc);
    if (!out_) {
        // Dropping the template makes writeBody refuse until start succeeds.
        template_.reset();
        throw mergeError("Nu pot crea fisierul " + destination_.string() + ": " +
                         std::strerror(errno));
    }
    buffer_.clear();
    for (const auto& h : template_->header())
        writeLine(h);
}

void RtfMerge::addPair(std::string key, MergeValue value) {
    // Only a key equal in exact case to the one just added joins the run.
    if (!pairs_.empty() && key == lastKey_) {
        groups_.back().values.push_back(pairs_.size());
    } else {
        groups_.push_back(Group{{pairs_.size()}});
        // emplace keeps an existing key. A key added again later, or in other case, gets a new
        // group that lookups never reach, so the first group keeps the key.
        groupOfKey_.emplace(app::toUpperAscii(key), groups_.size() - 1);
        lastKey_ = key;
    }
    pairs_.emplace_back(std::move(key), std::move(value));
    renderedValues_.emplace_back();
}

void RtfMerge::clearPairs() {
    pairs_.clear();
    renderedValues_.clear();
    groups_.clear();
    groupOfKey_.clear();
    lastKey_.clear();
}

const std::string& RtfMerge::rendered(std::size_t pair, CaseAdaptation adaptation) {
    // Each pair renders at most once per adaptation (0 to 2), however many lines and copies use
    // it.
    auto& slot = renderedValues_[pair][static_cast<std::size_t>(adaptation)];
    if (!slot) slot = rtfValue(pairs_[pair].second, adaptation);
    return *slot;
}

void RtfMerge::writeLine(std::string_view line) {
    buffer_.append(line);
    buffer_.append("\r\n");
    // Output goes to disk in chunks once the buffer reaches 65536 bytes, and the rest goes out at
    // finish.
    if (buffer_.size() >= (1u << 16)) flush();
}

void RtfMerge::flush() {
    if (buffer_.empty()) return;
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
    // Stream state is checked after the write, and a failure is raised as an IoError naming the
    // file.
    if (!out_) throw db::IoError("Nu pot scrie fisierul " + destination_.string());
}

void RtfMerge::writeBodyLine(const RtfTemplate::Line& line) {
    // The placeholders that take a value (one inside another that does is text).
    struct Use {
        const RtfTemplate::Slot* slot;
        std::size_t group;
        bool run;
    };
    std::vector<Use> uses;
    // covered is the end of the last slot that took a value. A slot starting before it lies inside
    // that one and stays text, while unknown slots cover nothing.
    std::size_t covered = 0;
    for (const auto& slot : line.placeholders) {
        if (slot.begin < covered) continue;
        const auto g = groupOfKey_.find(slot.key);
        if (g == groupOfKey_.end()) continue;
        // A key with more than one value is a run, and its occurrences take successive values.
        uses.push_back({&slot, g->second, groups_[g->second].values.size() > 1});
        covered = slot.end;
    }
    // How many values of each run on the line are used.
    std::vector<std::pair<std::size_t, std::size_t>> cursors;  // group, next value
    // Cursors belong to this call, so each body line starts every run at its first value.
    auto cursorOf = [&](std::size_t group) -> std::size_t& {
        for (auto& c : cursors)
            if (c.first == group) return c.second;
        cursors.emplace_back(group, 0);
        return cursors.back().second;
    };
    auto render = [&](std::size_t from, std::size_t to, std::string& out) {
        std::size_t at = from;
        for (const auto& u : uses) {
            // Slots outside from to to are left to the render call that covers their stretch.
            if (u.slot->begin < from || u.slot->end > to) continue;
            out.append(line.text, at, u.slot->begin - at);
            const auto& values = groups_[u.group].values;
            if (!u.run) {
                out += rendered(values.front(), u.slot->adaptation);
            } else {
                auto& next = cursorOf(u.group);
                // When a run is used up, further occurrences print the empty-value dots.
                if (next < values.size())
                    out += rendered(values[next++], u.slot->adaptation);
                else
                    out += kEmptyValueText;
            }
            at = u.slot->end;
        }
        out.append(line.text, at, to - at);
    };
    auto runsLeft = [&] {
        // Only runs already met on the line count. The do loop below keeps writing until the
        // longest run is used.
        return std::any_of(cursors.begin(), cursors.end(), [&](const auto& c) {
            return c.second < groups_[c.first].values.size();
        });
    };

    std::string out;
    const auto firstRun =
        std::find_if(uses.begin(), uses.end(), [](const Use& u) { return u.run; });
    if (firstRun != uses.end() && !line.selfContained) {
        // Repeat only the stretch around the run's placeholders, when no brace or paragraph
        // end stands inside it.
        const auto lastRun =
            std::find_if(uses.rbegin(), uses.rend(), [](const Use& u) { return u.run; });
        const std::size_t first = firstRun->slot->begin, last = lastRun->slot->end;
        std::size_t from = 0, to = line.text.size();
        bool apart = true;
        // Boundaries before the first run slot move from forward, and those after the last move to
        // back. Any boundary between them prevents isolating the stretch, and the whole line is
        // repeated instead. For "[Taxe]}", the "}" at 6 sets to to 6, giving "v1\par v2}" on one
        // line.
        for (const auto& [b, e] : line.boundaries) {
            if (e <= first)
                from = std::max(from, e);
            else if (b >= last)
                to = std::min(to, b);
            else
                apart = false;
        }
        if (apart) {
            render(0, from, out);
            for (bool again = false;; again = true) {
                // Only the repetitions after the first are preceded by "\par ", keeping the
                // paragraph formatting.
                if (again) out += "\\par ";
                render(from, to, out);
                if (!runsLeft()) break;
            }
            render(to, line.text.size(), out);
            writeLine(out);
            return;
        }
    }
    // A line is written at least once. With runs of 3 and 2 values it is written three times, the
    // third time with dots for the shorter run.
    do {
        out.clear();
        render(0, line.text.size(), out);
        writeLine(out);
    } while (runsLeft());
}

void RtfMerge::writeBody(int copies) {
    if (!out_.is_open() || !template_) throw mergeError("Documentul nu a fost inceput!");
    for (int c = 0; c < copies; ++c) {
        // Zero or fewer copies writes nothing but still clears the pairs.
        if (c > 0) writeLine("\\page");
        for (const auto& line : template_->body())
            writeBodyLine(line);
    }
    // Clearing here means each record must add all its pairs again.
    clearPairs();
}

void RtfMerge::pageBreak() {
    if (!out_.is_open()) throw mergeError("Documentul nu a fost inceput!");
    // "\par" ends the open paragraph before the page break.
    writeLine("\\par \\page");
    clearPairs();
}

void RtfMerge::finish() {
    if (!out_.is_open()) throw mergeError("Documentul nu a fost inceput!");
    // This is the document's closing brace, which parse removed from the body's last line.
    writeLine("}");
    flush();
    out_.close();
    // Errors in the final flush or the close show up in fail() after close.
    if (out_.fail()) throw db::IoError("Nu pot scrie fisierul " + destination_.string());
    template_.reset();
    clearPairs();
}

bool RtfMerge::open() const {
    // A destination without a folder part is never handed to the opener, and false is returned.
    if (destination_.empty() || destination_.parent_path().empty()) return false;
    return app::openFile(destination_);
}

}  // namespace rarove::docs

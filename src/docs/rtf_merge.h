// The RTF merge: copies the body of an RTF template into an output document, once per
// record, with its bracketed placeholders ("[NumeP]") replaced by values. The templates
// stay editable in any word processor; the document is opened at the end.
//
// Template layout, read line by line in code page 1250 (lines end in CR LF, LF or CR):
//   header: every line before the first line holding "\pard", plus that line's part
//           before "\pard"; written once, at start;
//   body:   from that "\pard" to the line on which the document's braces close again
//           (depth = 1 + the brace balance of the rest of the first line, then each line's
//           balance; "\{" and "\}" are text, not braces). That closing line is trimmed and
//           loses its last character (the document's "}"); what remains, if anything, is
//           the body's last line. Empty lines are not written.
//
// Placeholders are found ignoring ASCII case. A placeholder of more than 3 characters
// written all in capitals upper-cases its value, one all in small letters lower-cases it;
// mixed case leaves the value as it is. An empty value prints as "..........".
//
// Equal keys (exact case) added one after the other form a run: a line holding the key is
// written once per value, successive occurrences on one line taking successive values, no
// value used twice; occurrences left after the run is used print "..........". A line
// holding several runs is written until the longest is used. A key added again later, not
// in succession, keeps its first value everywhere.
//
// A word processor that re-saves a template puts a paragraph's text on a line of its own
// that ends with the closing brace of its formatting group ("[Taxe]}"). Writing such a line
// again would close groups that are not open. For a line whose braces do not close within
// it, only the stretch around the run's placeholders (up to the nearest brace, "\par",
// "\cell", "\row", "\page" or "\sect") is repeated, the repetitions separated by "\par ",
// in the same paragraph formatting.
//
// Values are data: "{" and "}" become "(" and ")", a backslash prints as itself. A
// character beyond ASCII is written as its code page 1250 byte \'hh (0xAA, S with cedilla,
// as \'aa), preceded by its Unicode form, "{\uc1\u350\'aa}": a template re-saved by a word
// processor that drops the code page still prints it right. The only control word a value
// carries is a tab the caller asks for (MergeValue::tab). Inserted text is never searched
// for placeholders again.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rarove::docs {

// A value for a placeholder: data text (UTF-8), with tabs where the document asks for them.
class MergeValue {
public:
    MergeValue() = default;
    MergeValue(std::string_view data) { append(data); }    // NOLINT: a text is a value
    MergeValue(const std::string& data) { append(data); }  // NOLINT
    MergeValue(const char* data) { append(data); }         // NOLINT

    MergeValue& append(std::string_view data);
    MergeValue& tab();

    // The value as given to the merge: its text, with "\tab " where a tab stands.
    std::string shown() const;
    bool empty() const { return parts_.empty(); }

    struct Part {
        bool tab = false;
        std::string text;
    };
    const std::vector<Part>& parts() const { return parts_; }

private:
    std::vector<Part> parts_;
};

// How a placeholder's spelling adapts its value.
enum class CaseAdaptation { AsIs = 0, Upper = 1, Lower = 2 };
CaseAdaptation caseAdaptation(std::string_view placeholder);

// The RTF text of a value, in code page 1250: escaped as above, case adapted (ASCII
// letters of the data only, never the tab's control word), ".........." when empty.
// A character that code page 1250 lacks prints as "?".
std::string rtfValue(const MergeValue& value, CaseAdaptation adaptation);

// Texts of the merge's errors.
inline constexpr std::string_view kMergeErrorTitle = "Listare";
inline constexpr std::string_view kEmptyValueText = "..........";

// A parsed template: its header lines and its body lines, with where each body line may
// hold a placeholder.
class RtfTemplate {
public:
    // Reads and checks a template. Throws app::Refusal (error, title kMergeErrorTitle,
    // naming the file) for a missing, unreadable or empty file, one that does not begin
    // with "{\rtf", one without "\pard", and one whose braces never close.
    static RtfTemplate read(const std::filesystem::path& file);
    // The same for template bytes; `name` names it in the errors.
    static RtfTemplate parse(std::string_view bytes, const std::string& name);

    struct Slot {
        std::size_t begin = 0, end = 0;  // the placeholder text line[begin, end)
        std::string key;                 // upper-cased
        CaseAdaptation adaptation = CaseAdaptation::AsIs;
    };
    struct Line {
        std::string text;
        std::vector<Slot> placeholders;  // every "[...]" of the line, in order (they may overlap)
        // The line's braces close within it, none closing a group opened before it: the
        // line can be written again as it is.
        bool selfContained = true;
        // Where the line's text may not be repeated on its own: its braces and the control
        // words that end a paragraph, a cell, a row, a page or a section.
        std::vector<std::pair<std::size_t, std::size_t>> boundaries;
    };
    const std::vector<std::string>& header() const { return header_; }
    const std::vector<Line>& body() const { return body_; }

private:
    std::vector<std::string> header_;
    std::vector<Line> body_;
};

// One merge into one destination file. Calling order for a document of several records:
// chooseDestination (or setDestination), start, then per record: pageBreak (not before the
// first), addPair..., writeBody; finally finish and open. The template is read once, at
// start, and the destination stays open until finish.
class RtfMerge {
public:
    // The numbers a destination may take: stem0.rtf to stem999.rtf.
    static constexpr int kLastDestinationNumber = 999;

    RtfMerge() = default;
    RtfMerge(const RtfMerge&) = delete;
    RtfMerge& operator=(const RtfMerge&) = delete;

    void setSource(std::filesystem::path templateFile) { source_ = std::move(templateFile); }
    const std::filesystem::path& source() const { return source_; }
    void setDestination(std::filesystem::path file) { destination_ = std::move(file); }
    const std::filesystem::path& destination() const { return destination_; }

    // The first <folder>/<stem><n>.rtf, n = 0..999, that is free or can be deleted (it is
    // deleted; a file the word processor has open cannot); becomes the destination. Throws
    // app::Refusal when all 1000 are taken (the destination is then unchanged).
    const std::filesystem::path& chooseDestination(const std::filesystem::path& folder,
                                                   std::string_view stem);

    // Reads the source and creates the destination with the template's header. Throws
    // app::Refusal for a bad template (nothing is created) or a destination that cannot
    // be created.
    void start();
    bool started() const { return out_.is_open(); }

    // Adds a value for a placeholder ("[NumeP]": the brackets belong to the key).
    void addPair(std::string key, MergeValue value);
    // The pairs added since the last step, in order.
    const std::vector<std::pair<std::string, MergeValue>>& pairs() const { return pairs_; }

    // Writes the body `copies` times with the current pairs, "\page" between copies; then
    // clears the pairs.
    void writeBody(int copies = 1);
    // Writes "\par \page" (between records); clears the pairs.
    void pageBreak();
    // Writes the final "}" and closes the destination; clears the pairs.
    void finish();
    // Opens the destination with the process's file opener (app/file_opener.h); nothing
    // without one. Returns whether it was handed to an opener.
    bool open() const;

private:
    struct Group {
        std::vector<std::size_t> values;  // indexes into pairs_
    };
    void writeLine(std::string_view line);
    void writeBodyLine(const RtfTemplate::Line& line);
    const std::string& rendered(std::size_t pair, CaseAdaptation adaptation);
    void clearPairs();
    void flush();

    std::filesystem::path source_, destination_;
    std::optional<RtfTemplate> template_;
    std::ofstream out_;
    std::string buffer_;

    std::vector<std::pair<std::string, MergeValue>> pairs_;
    std::vector<std::array<std::optional<std::string>, 3>> renderedValues_;
    std::vector<Group> groups_;
    std::unordered_map<std::string, std::size_t> groupOfKey_;  // upper-cased key -> group
    std::string lastKey_;
};

}  // namespace rarove::docs

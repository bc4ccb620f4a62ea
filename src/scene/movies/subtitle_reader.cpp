/*
 * Parses SubRip text into calls on a SubtitleSink. readSubtitleText passes each line from
 * MLineReader to a Reader, which expects a title number, then a times line, then text lines. An
 * empty line closes the block, and the text gathered for it goes to the sink at that point. The
 * title number is checked against a running count, and the times are cut from fixed columns.
 * finish closes any block still open and reports the number that would come after the last title.
 */
#include "subtitle_reader.h"

#include "engine/system/log.h"
#include "engine/system/numbers.h"
#include "resource/files/line_reader.h"

#include <algorithm>
#include <cstring>

namespace glint {

namespace {

// These are the three parts of a block, in the order the reader expects them. An empty line always
// returns the reader to Number.
enum class BlockState { Number, Times, Text };

// The characters of line from first on (count of them, or all), as far as
// the line reaches.
std::string field(const char* line, size_t first, size_t count = std::string::npos) {
    // When the start is past the terminator the result is an empty string, and the line is not
    // read past its end. The count is cut to what remains, so npos takes the rest of the line.
    size_t length = std::strlen(line);
    if (first >= length)
        return {};
    return std::string(line + first, std::min(count, length - first));
}

double timeAt(const char* line, size_t hours, size_t minutes, size_t seconds, size_t millis, size_t millisCount) {
    // The millisecond digits are turned into a fraction by putting "0." in front of them, so "500"
    // gives 0.5.
    double fraction = parseDouble(("0." + field(line, millis, millisCount)).c_str());
    return parseInt(field(line, hours, 2).c_str()) * 3600.0 + parseInt(field(line, minutes, 2).c_str()) * 60.0 +
           parseInt(field(line, seconds, 2).c_str()) + fraction;
}

class Reader {
public:
    Reader(const char* name, SubtitleSink& sink) : name_(name), sink_(sink) {}

    // False once reading stops.
    bool line(const char* text, int number) {
        // An empty line closes the block in any state and reading goes on. Several empty lines in
        // a row only reset the state again.
        if (!*text) {
            close(number);
            return true;
        }
        switch (state_) {
        case BlockState::Number: return titleNumber(text, number);
        case BlockState::Times: return times(text, number);
        case BlockState::Text:
            // Text lines are joined with a line feed between them, and no line feed is added after
            // the last one.
            if (!text_.empty())
                text_ += '\n';
            text_ += text;
            return true;
        }
        return true;
    }

    void finish(int lastLine) {
        // Closing first means a last block with no empty line after it still reaches text() before
        // end().
        close(lastLine);
        sink_.end(expected_ + 1, lastLine);
    }

private:
    bool titleNumber(const char* text, int line) {
        int number = parseInt(text);
        // A value of 0 leaves the state at Number without counting, so the line is passed over.
        if (number == 0)
            return true;
        // expected_ is raised before the checks, so the message shows the number that was due. For
        // example, after title 2 a "4" fails with "expected 3".
        ++expected_;
        if (number < 0) {
            debugTrace("ERROR: Invalid title number in file '%s', line %d: must be larger than 0, got %d", name_,
                       line, number);
            return false;
        }
        if (number != expected_) {
            debugTrace("ERROR: Invalid title number in file '%s', line %d: expected %d, got %d", name_, line,
                       expected_, number);
            return false;
        }
        state_ = BlockState::Times;
        return true;
    }

    bool times(const char* text, int line) {
        // For "00:00:01,500 --> 00:00:04,000", start is 0*3600 + 0*60 + 1 + 0.5 = 1.5. The end is
        // 4.0, so the duration is 2.5.
        double start = timeAt(text, 0, 3, 6, 9, 3);
        double duration = timeAt(text, 17, 20, 23, 26, std::string::npos) - start;
        if (start < 0) {
            debugTrace("ERROR: Invalid title time in file '%s', line %d: expected number larger than 0, got %g",
                       name_, line, start);
            return false;
        }
        if (duration < 0) {
            debugTrace("ERROR: Invalid title duration in file '%s', line %d: expected number larger than 0, got %g",
                       name_, line, duration);
            return false;
        }
        // The times go to the sink as soon as they are read. The text follows only when the block
        // closes.
        sink_.title(expected_, start, duration);
        text_.clear();
        state_ = BlockState::Text;
        return true;
    }

    void close(int line) {
        // A block that ended right after its number (state Times) reports nothing. Its number
        // still counts, so the next block must use the following number.
        if (state_ == BlockState::Text)
            sink_.text(expected_, line, text_);
        state_ = BlockState::Number;
    }

    const char* name_;
    SubtitleSink& sink_;
    BlockState state_ = BlockState::Number;
    int expected_ = 0;
    std::string text_;
};

} // namespace

void readSubtitleText(char* text, const char* name, SubtitleSink& sink) {
    Reader reader(name, sink);
    MLineReader lines(text);
    while (lines.next()) {
        if (!reader.line(lines.line, lines.lineNumber))
            return;
    }
    reader.finish(lines.lineNumber + 1); // the end counts as one more, empty line
}

} // namespace glint

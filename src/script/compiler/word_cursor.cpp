/*
 * Splits a writable, zero-terminated text into lines or words in place. It writes a zero over the
 * byte that ends each piece and keeps that byte in saved_, so the pointers it returns point into
 * the caller's text. Each cursor holds one cut at a time, and that byte is put back before the
 * next scan. The typed readers each consume words through next().
 */
#include "word_cursor.h"

#include "script/values/value.h"

namespace glint {

char* LineCursor::nextLine() {
    restore();
    if (!next_ || !*next_) {
        next_ = nullptr;
        return nullptr;
    }
    char* start = next_;
    char* end = start;
    while (*end && *end != '\r' && *end != '\n') ++end;
    // CR LF is skipped as one ending, so "a\r\nb" gives "a" then "b" with no empty line between
    // them.
    if (*end == '\r' && end[1] == '\n')
        next_ = end + 2;
    else if (*end)
        next_ = end + 1;
    else
        next_ = end;
    cut_ = end;
    saved_ = *end;
    *end = 0;
    ++line_;
    return start;
}

void LineCursor::restore() {
    if (cut_) *cut_ = saved_;
    cut_ = nullptr;
}

char* WordCursor::next() {
    restore();
    if (!next_) return nullptr;
    unsigned char* p = reinterpret_cast<unsigned char*>(next_);
    while (*p >= 1 && *p <= 32) ++p;
    if (!*p) {
        next_ = reinterpret_cast<char*>(p);
        return nullptr;
    }
    unsigned char* start = p;
    while (*p > 32) {
        if (*p == '"' || *p == '\'') {
            // A quoted section may hold spaces; it ends at its closing quote
            // or just before a control character.
            unsigned char quote = *p++;
            while (*p && *p != quote && *p >= 32) ++p;
            if (*p == quote) ++p;
            continue;
        }
        ++p;
    }
    cut_ = reinterpret_cast<char*>(p);
    saved_ = *cut_;
    *cut_ = 0;
    // Scanning resumes after the separator. At the terminator next_ stays on the zero, so the next
    // call returns null.
    next_ = saved_ ? cut_ + 1 : cut_;
    if (!saved_) cut_ = nullptr; // nothing was cut at the end of the line
    return reinterpret_cast<char*>(start);
}

void WordCursor::restore() {
    if (cut_) *cut_ = saved_;
    cut_ = nullptr;
}

int WordCursor::nextInt(int fallback) {
    const char* word = next();
    if (!word) return fallback;
    bool negative = *word == '-';
    if (negative) ++word;
    int value = 0;
    // Stops at the first non-digit, so "12x" gives 12, and "-" or "x" gives 0.
    for (; *word >= '0' && *word <= '9'; ++word) value = value * 10 + (*word - '0');
    return negative ? -value : value;
}

double WordCursor::nextNumber(double fallback) {
    const char* word = next();
    return word ? textToNumber(word) : fallback;
}

void WordCursor::nextRange(double factor, double out[4]) {
    double a = nextNumber(0), b = a, c, d;
    const char* word = next();
    bool secondPair = false;
    // A lone ":" right after a means b was left out. For "5 : 7", b = 5, c = 7 and d =
    // nextNumber(7) = 7 once no word is left.
    if (word && !(word[0] == ':' && !word[1])) {
        b = textToNumber(word);
        word = next(); // consumed even when it is not ":"
    }
    // For "2 3", the word after 3 is null, so c = 2 and d = 3.
    secondPair = word && word[0] == ':' && !word[1];
    if (secondPair) {
        c = nextNumber(a);
        d = nextNumber(c);
    } else {
        c = a;
        d = b;
    }
    out[0] = a * factor;
    out[1] = b * factor;
    out[2] = c * factor;
    out[3] = d * factor;
}

void WordCursor::nextColourPair(double out[2]) {
    double a = nextNumber(0);
    // Dividing by 255 maps 0..255 onto 0..1, so "255" alone gives {1, 1}.
    out[0] = a / 255;
    out[1] = nextNumber(a) / 255;
}

} // namespace glint

#include "xml_document.h"

#include <tinyxml.h>

#include <cstring>
#include <string>

namespace glint {

namespace {

// The longest step the parser takes over a character: a UTF-8 lead byte
// announces up to four bytes, whatever follows it.
constexpr size_t kTailZeros = 4;

// The deepest nesting of elements, over-estimated rather than parsed:
// comments, CDATA sections, declarations and quoted attribute values are
// skipped, every other start tag that does not close itself opens a level
// and every end tag closes one. An end tag that closes nothing (a run of
// them before the root) leaves the count at the document level: counted
// below it, it would let as many more levels pass the limit.
int nestingDepth(const char* text) {
    int depth = 0, deepest = 0;
    for (const char* p = std::strchr(text, '<'); p; p = std::strchr(p, '<')) {
        const char* end = nullptr;
        if (std::strncmp(p, "<!--", 4) == 0) {
            end = std::strstr(p + 4, "-->");
        } else if (std::strncmp(p, "<![CDATA[", 9) == 0) {
            end = std::strstr(p + 9, "]]>");
        } else if (p[1] == '?' || p[1] == '!') {
            end = std::strchr(p + 2, '>');
        } else {
            char quote = 0;
            for (end = p + 1; *end && (quote || *end != '>'); ++end) {
                if (quote && *end == quote)
                    quote = 0;
                else if (!quote && (*end == '"' || *end == '\''))
                    quote = *end;
            }
            if (!*end)
                end = nullptr;
            if (p[1] == '/')
                depth = depth > 0 ? depth - 1 : 0;
            else if (end && end[-1] != '/' && ++depth > deepest)
                deepest = depth;
        }
        if (!end)
            break;
        p = end + 1;
    }
    return deepest;
}

} // namespace

bool parseXmlDocument(TiXmlDocument& document, std::string_view text) {
    // The text ends at its first zero byte, as the parser would read it.
    text = text.substr(0, text.find('\0'));
    std::string padded;
    padded.reserve(text.size() + kTailZeros);
    padded.append(text).append(kTailZeros, '\0');
    if (nestingDepth(padded.c_str()) > kMaxXmlDepth)
        return false;
    document.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UTF8);
    return !document.Error();
}

} // namespace glint

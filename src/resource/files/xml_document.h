// XML documents that authors write (the strategy guide, the streaming
// service's settings) parsed with the guards the XML library lacks.
#pragma once

#include <string_view>

class TiXmlDocument;

namespace glint {

// Documents nested deeper than this are not parsed: the parser recurses
// once per level.
constexpr int kMaxXmlDepth = 256;

// Parses text (UTF-8) into document. False for a document that is not
// well-formed or is nested more than kMaxXmlDepth levels deep. The parser
// may step a few bytes past the end of a name that the text cuts short, so
// it is given a copy with zero bytes behind the text.
bool parseXmlDocument(TiXmlDocument& document, std::string_view text);

} // namespace glint

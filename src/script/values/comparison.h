// Comparing two values the way conditions do: numbers in 1/2048 fixed
// point, none as 0, objects by identity, and strings by text for the
// ordering words.
#pragma once

#include <cstdint>
#include <cstring>

#include "value.h"

namespace glint {

inline int64_t comparable(const Value& v) {
    if (v.isNumber()) return static_cast<int64_t>(v.number * 2048); // the conversion truncates
    if (v.isNone()) return 0;
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(v.pointer));
}

// The comparison words of conditions; None stands for any other word.
enum class Comparison : uint8_t { None, Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual };

inline Comparison comparisonOf(const Symbol* word) {
    if (word == sym::eq()) return Comparison::Equal;
    if (word == sym::ne()) return Comparison::NotEqual;
    if (word == sym::lt()) return Comparison::Less;
    if (word == sym::gt()) return Comparison::Greater;
    if (word == sym::le()) return Comparison::LessOrEqual;
    if (word == sym::ge()) return Comparison::GreaterOrEqual;
    return Comparison::None;
}

// a op b; false for Comparison::None.
inline bool compareValues(const Value& a, Comparison op, const Value& b) {
    int64_t x = comparable(a), y = comparable(b);
    if (op == Comparison::Equal) return x == y;
    if (op == Comparison::NotEqual) return x != y;
    int order;
    if (a.isString() && b.isString())
        order = std::strcmp(a.symbol()->text, b.symbol()->text);
    else
        order = x < y ? -1 : x > y ? 1 : 0;
    switch (op) {
    case Comparison::Less: return order < 0;
    case Comparison::Greater: return order > 0;
    case Comparison::LessOrEqual: return order <= 0;
    case Comparison::GreaterOrEqual: return order >= 0;
    default: return false;
    }
}

// a op b for the words "=", "<>", "<", ">", "<=" and ">="; false for any
// other op.
inline bool compareValues(const Value& a, Symbol* op, const Value& b) { return compareValues(a, comparisonOf(op), b); }

inline bool isConnective(const Value& v) {
    return v.isString() && (v.symbol() == sym::and_() || v.symbol() == sym::or_());
}

} // namespace glint

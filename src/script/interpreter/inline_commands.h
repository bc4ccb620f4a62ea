// The statements loops are made of, run in place by the statement loop:
// assignment, arithmetic and the condition "A OP B" of an if. They read
// and write their operands as the general way does, in the same order, but
// skip the copy of the arguments to the stack, the call through the
// command table and the write-back by mask. Which statements run so, and
// how they reach their operands, is decided when they are compiled.
#pragma once

#include "script/commands/commands.h"
#include "script/values/value_commands.h"
#include "script/values/comparison.h"
#include "interpreter.h"

namespace glint {

// Locals, variables (references to their cells) and constants are nearly
// every argument: they are read and written here without a call; the
// other compiled forms go through access. A local outside any frame reads
// as none and takes no writes.
inline void readArgument(const Value& cell, const Value* frame, Value& out) {
    switch (cell.type()) {
    case ValueType::Reference: out = *cell.as<Value>(); return;
    case ValueType::Local:
    case ValueType::LoopLocal: out = frame ? frame[cell.bits] : Value(); return;
    case ValueType::Index:
    case ValueType::Index2:
    case ValueType::Member:
    case ValueType::ScopedName:
    case ValueType::ConfigKey: access(cell, AccessRead, out); return;
    default: out = cell; return;
    }
}

inline void writeArgument(const Value& cell, Value* frame, Value& value) {
    switch (cell.type()) {
    case ValueType::Reference: *cell.as<Value>() = value; return;
    case ValueType::Local:
    case ValueType::LoopLocal:
        if (frame) frame[cell.bits] = value;
        return;
    default: access(cell, AccessWrite, value); return;
    }
}

// How an argument is reached: the same four ways readArgument tells apart.
inline Operand operandOf(const Value& cell) {
    switch (cell.type()) {
    case ValueType::Reference: return Operand::Variable;
    case ValueType::Local:
    case ValueType::LoopLocal: return Operand::Local;
    case ValueType::Index:
    case ValueType::Index2:
    case ValueType::Member:
    case ValueType::ScopedName:
    case ValueType::ConfigKey: return Operand::Evaluated;
    default: return Operand::Constant;
    }
}

inline bool isArithmetic(int command) { return command >= KwSet && command <= KwImod && command != KwAbs; }

// How a statement just compiled runs: set, add, sub, mul, div, idiv and
// imod with two argument cells and an if whose condition is a single
// comparison with a constant word run in place; the rest are commands.
inline RunForm runFormFor(int command, int written, int cells, const Value* arguments) {
    RunForm form;
    if (isArithmetic(command) && cells == 2) {
        form.kind = RunForm::Arithmetic;
        form.first = operandOf(arguments[0]);
        form.second = operandOf(arguments[1]);
        bool place = form.first == Operand::Local || form.first == Operand::Variable;
        form.direct = place && form.second != Operand::Evaluated;
    } else if (command == KwIf && written == 3 && arguments[1].isString() && !isConnective(arguments[1])) {
        form.kind = RunForm::If;
        form.first = operandOf(arguments[0]);
        form.second = operandOf(arguments[2]);
        form.direct = form.first != Operand::Evaluated && form.second != Operand::Evaluated;
        form.comparison = comparisonOf(arguments[1].symbol());
    }
    return form;
}

// The cell a direct operand reads or writes; frame must be set.
inline Value* directCell(Operand operand, const Value& cell, Value* frame) {
    switch (operand) {
    case Operand::Local: return frame + cell.bits;
    case Operand::Variable: return cell.as<Value>();
    default: return const_cast<Value*>(&cell);
    }
}

// What set, add, sub, mul, div, idiv and imod leave in their first argument.
inline Value arithmetic(int command, const Value& out, const Value& in) {
    double x = numberOf(in);
    switch (command) {
    case KwSet: return in;
    case KwAdd: return Value::fromNumber(numberOf(out) + x);
    case KwSub: return Value::fromNumber(numberOf(out) - x);
    case KwMul: return Value::fromNumber(numberOf(out) * x);
    case KwDiv: return Value::fromNumber(quotient(numberOf(out), x));
    case KwIdiv: return Value::fromNumber(wholeQuotient(numberOf(out), x));
    default: return Value::fromNumber(wholeRemainder(numberOf(out), x));
    }
}

// Runs a statement of the arithmetic form. Between variables, locals and
// constants the work is done on the cells directly.
inline void runArithmetic(int command, RunForm form, const Value* arguments, Value* frame) {
    if (form.direct && frame) {
        Value* place = directCell(form.first, arguments[0], frame);
        *place = arithmetic(command, *place, *directCell(form.second, arguments[1], frame));
        return;
    }
    Value out, in;
    readArgument(arguments[0], frame, out);
    readArgument(arguments[1], frame, in);
    out = arithmetic(command, out, in);
    writeArgument(arguments[0], frame, out);
}

// Whether the comparison of an if that runs in place holds.
inline bool comparisonHolds(RunForm form, const Value* arguments, Value* frame) {
    if (form.direct && frame)
        return compareValues(*directCell(form.first, arguments[0], frame), form.comparison,
                             *directCell(form.second, arguments[2], frame));
    Value left, right;
    readArgument(arguments[0], frame, left);
    readArgument(arguments[2], frame, right);
    return compareValues(left, form.comparison, right);
}

} // namespace glint

// The task state machine, signals and the per-update passes.
#include <algorithm>

#include "script/values/array_object.h"
#include "script/commands/commands.h"
#include "script/compiler/declarations.h"
#include "interpreter.h"
#include "script/script_error.h"

namespace glint {

// States outside the known five give the empty symbol.
Symbol* taskStateName(int32_t state) {
    switch (state) {
    case TaskDisabled: return sym::Disabled();
    case TaskEnabled: return sym::Enabled();
    case TaskCompleted: return sym::Completed();
    case TaskIgnored: return sym::Ignored();
    case TaskExecuted: return sym::Executed();
    default: return sym::empty();
    }
}

namespace {

// Calls f with state for each Task among the parent's instances. Cells holding anything else are
// skipped.
void forEachInstance(ScriptTask* parent, void (*f)(ScriptTask*, int32_t), int32_t state) {
    if (!parent->instances) return;
    for (Value* cell : parent->instances->items)
        if (cell && cell->is(ValueType::Task)) f(cell->as<ScriptTask>(), state);
}

// oldState never records Executed. After Enabled, Executed, Completed, oldState is still Enabled.
void storeState(ScriptTask* task, int32_t state) {
    if (task->state != TaskExecuted) task->oldState = task->state;
    task->state = state;
}

// An instance moves its parent: Enabled at once, other states when every
// instance that is not Ignored agrees.
void propagateToParent(ScriptTask* instance) {
    // Enabled on any instance enables the parent at once. Any other state moves the parent only if
    // every non-Ignored instance already has it: Completed, Ignored, Completed makes the parent
    // Completed, while one Disabled instance leaves the parent unchanged.
    ScriptTask* parent = instance->parent;
    if (!parent) return;
    int32_t state = instance->state;
    if (state == TaskEnabled) {
        storeState(parent, TaskEnabled);
        return;
    }
    if (parent->instances)
        for (Value* cell : parent->instances->items) {
            if (!cell || !cell->is(ValueType::Task)) continue;
            ScriptTask* sibling = cell->as<ScriptTask>();
            if (sibling->state != TaskIgnored && sibling->state != state) return;
        }
    storeState(parent, state);
}

// An instance moves its parent. A declared task pushes its state onto every instance through
// storeState, without further propagation or events. The global on_task_state event then receives
// the task.
void propagate(ScriptTask* task) {
    if (task->isInstance)
        propagateToParent(task);
    else
        forEachInstance(task, [](ScriptTask* instance, int32_t state) { storeState(instance, state); }, task->state);
    Value argument = Value::fromPointer(ValueType::Task, task);
    callGlobalEvent(sym::on_task_state(), &argument);
}

} // namespace

// Executed is stored but neither propagated nor announced, so only settled states reach parents
// and on_task_state.
void setTaskState(ScriptTask* task, int32_t state) {
    if (!task) return;
    storeState(task, state);
    if (state != TaskExecuted) propagate(task);
}

// For use tasks, the dropped object is the current item while the task runs. The previous item is
// restored at the end.
void executeTask(ScriptTask* task) {
    if (!task) return;
    ScriptSystem& s = script();
    Value savedItem = s.ctx.item;
    if (task->interaction == 3) s.ctx.item = s.pointer.dropped;
    if (task->state != TaskExecuted) task->oldState = task->state;
    task->state = TaskExecuted;
    Value argument = Value::fromPointer(ValueType::Task, task);
    callGlobalEvent(sym::on_task_executed(), &argument);
    // The handler is called with no arguments at the current stack top.
    if (task->handler) callFunction(task->handler, nullptr, s.stack + s.top, 0, false);
    // If the handler left the task Executed, a mandatory task reports an error and becomes
    // Completed, and any other task returns to Enabled. Both cases then propagate.
    if (task->state == TaskExecuted) {
        bool mandatory = task->description && task->description->mandatory;
        if (mandatory) {
            ScriptErrorPlace at(s.store.placeOf(task->description->declaration));
            scriptError("State of task %s in script %s is invalid!", task->name->text,
                        task->scope ? task->scope->sceneName() : "");
        }
        task->state = mandatory ? TaskCompleted : TaskEnabled;
        propagate(task);
    }
    s.ctx.item = savedItem;
}

namespace {

// A handler statement runs unconditionally unless its second argument is the symbol if. The
// arguments after it are copied onto the value stack as a condition. When they do not fit, the
// handler is skipped.
bool handlerCondition(Statement statement) {
    int written = statement.written();
    if (written < 2) return true;
    Value second = readCell(*statement.arg(1));
    if (!second.isString() || second.symbol() != sym::if_()) return true;
    ScriptSystem& s = script();
    int count = written - 2;
    if (s.top + count > kValueStackCells) return false;
    Value* values = s.stack + s.top;
    for (int i = 0; i < count; ++i) values[i] = readCell(*statement.arg(i + 2));
    s.top += count;
    bool result = evalCondition(values, count);
    s.top -= count;
    return result;
}

} // namespace

void raiseDeclaredSignal(Scope& scope, Symbol* name) {
    // Names that do not resolve to a Signal are ignored.
    Value* signal = findVariable(scope, KindSignal, name, nullptr, false);
    if (signal && signal->is(ValueType::Signal))
        raiseSignal(signal->as<ScriptSignal>());
}

void raiseSignal(ScriptSignal* signal) {
    if (!signal) return;
    ScriptSystem& s = script();
    // Nested signals count against the same depth limit as calls. Beyond it, an error is reported
    // and no handler runs.
    if (s.callStack->count() + s.signalDepth > kMaxCallDepth - 1) {
        scriptError("STACK OVERFLOW");
        return;
    }
    ++s.signalDepth;
    for (SignalHandler* handler = signal->handlers; handler; handler = handler->next) {
        Statement statement = s.store.statement(handler->node);
        // Each handler runs in the signal's scope and scene. Handlers attached to a task also get
        // that task and its element. The whole context and the error scope are restored after each
        // handler.
        ExecContext saved = s.ctx;
        s.ctx.scope = signal->scope;
        s.ctx.scene = Value::fromPointer(ValueType::Scene, signal->scope ? signal->scope->scene() : nullptr);
        if (handler->task) {
            s.ctx.task = Value::fromPointer(ValueType::Task, handler->task);
            s.ctx.element = taskElement(handler->task);
        }
        setScriptErrorScope(s.ctx.scope);
        if (handlerCondition(statement)) runBlock(statement.block(), nullptr, 0, false);
        s.ctx = saved;
        setScriptErrorScope(s.ctx.scope);
    }
    --s.signalDepth;
}

// --- Delayed calls and blocks ---------------------------------------------

void addDelayedCall(Scope& scope, int32_t ticks, const Value& target, const Value* arguments, int count) {
    // The arguments are copied, so the caller's stack cells can be reused before the call fires.
    DelayedCall* call = script().newDelayedCall();
    call->scope = &scope;
    call->remaining = ticks;
    call->target = target;
    call->arguments.assign(arguments, arguments + count);
    scope.delayedCalls.push_back(call);
}

// The current task, element, self and root are captured, along with a copy of the root's
// localCount frame slots. Changes to locals after this point do not reach the block, and the
// block's changes do not reach the original frame.
void addDelayedBlock(Scope& scope, int32_t ticks, Block* block) {
    ScriptSystem& s = script();
    DelayedBlock* delayed = s.newDelayedBlock();
    delayed->scope = &scope;
    delayed->remaining = ticks;
    delayed->block = block;
    delayed->task = s.ctx.task;
    delayed->element = s.ctx.element;
    delayed->self = s.ctx.self;
    delayed->root = s.ctx.root;
    int slots = s.ctx.root ? s.ctx.root->localCount : 0;
    if (s.ctx.frame)
        delayed->frame.assign(s.ctx.frame, s.ctx.frame + slots);
    else
        delayed->frame.clear();
    scope.delayedBlocks.push_back(delayed);
}

// Every pending call with the same target value is removed. Two method values also count as the
// same when they bind the same function to the same instance. The walk goes backwards so erasing
// does not skip entries.
void abortDelayedCalls(Scope& scope, const Value& target) {
    auto& calls = scope.delayedCalls;
    for (size_t i = calls.size(); i-- > 0;) {
        DelayedCall* call = calls[i];
        bool same = call->target.type() == target.type() && call->target.pointer == target.pointer;
        if (!same && target.is(ValueType::Method) && call->target.is(ValueType::Method)) {
            ScriptMethod* a = target.as<ScriptMethod>();
            ScriptMethod* b = call->target.as<ScriptMethod>();
            same = a->function == b->function && a->instance == b->instance;
        }
        if (!same) continue;
        calls.erase(calls.begin() + static_cast<long>(i));
        script().releaseDelayedCall(call);
    }
}

void runDelayedBlocks(Scope& scope) {
    ScriptSystem& s = script();
    auto& blocks = scope.delayedBlocks;
    // Each pass first counts every block down by one, so a block added with 3 ticks runs on the
    // third pass.
    for (DelayedBlock* delayed : blocks) --delayed->remaining;
    // The last one found runs first; each is removed before it runs.
    for (size_t i = blocks.size(); i-- > 0;) {
        // Running a block can change the list, so the index is rechecked. Blocks appended during
        // this pass lie beyond the starting index and wait for the next pass.
        if (i >= blocks.size() || blocks[i]->remaining > 0) continue;
        DelayedBlock* delayed = blocks[i];
        blocks.erase(blocks.begin() + static_cast<long>(i));
        int slots = static_cast<int>(delayed->frame.size());
        // A block whose frame copy does not fit on the value stack is released without running.
        if (s.top + slots <= kValueStackCells) {
            ExecContext saved = s.ctx;
            s.ctx.scope = delayed->scope;
            s.ctx.scene = Value::fromPointer(ValueType::Scene, delayed->scope->scene());
            s.ctx.task = delayed->task;
            s.ctx.element = delayed->element;
            s.ctx.self = delayed->self;
            setScriptErrorScope(s.ctx.scope);
            // The block runs in a copy of the frame it was written in.
            Value* frame = s.stack + s.top;
            std::copy(delayed->frame.begin(), delayed->frame.end(), frame);
            int savedTop = s.top;
            s.top += slots;
            // An after written in this block copies the same frame again.
            s.ctx.root = delayed->root;
            s.ctx.frame = frame;
            // The copied frame starts outside any loop.
            s.ctx.loopDepth = 0;
            runPlainBlock(delayed->block);
            s.top = savedTop;
            s.ctx = saved;
            setScriptErrorScope(s.ctx.scope);
        }
        s.releaseDelayedBlock(delayed);
    }
}

void runDelayedCalls(Scope& scope) {
    ScriptSystem& s = script();
    // Results that worker threads finished: the first pass of an update
    // takes them all and calls them with its own.
    s.downloads.deliver(scope);
    auto& calls = scope.delayedCalls;
    // Calls count down like delayed blocks: a call is removed before it runs, and calls added
    // during the pass wait for the next one.
    for (DelayedCall* call : calls) --call->remaining;
    for (size_t i = calls.size(); i-- > 0;) {
        if (i >= calls.size() || calls[i]->remaining > 0) continue;
        DelayedCall* call = calls[i];
        calls.erase(calls.begin() + static_cast<long>(i));
        int count = static_cast<int>(call->arguments.size());
        // Calls run only with 32 spare stack cells beyond their arguments; otherwise they are
        // released unrun. Only the scope and scene are set, not the task or element of the code
        // that scheduled the call.
        if (s.top + count + 32 <= kValueStackCells) {
            ExecContext saved = s.ctx;
            s.ctx.scope = &scope;
            s.ctx.scene = Value::fromPointer(ValueType::Scene, scope.scene());
            Value* args = s.stack + s.top;
            std::copy(call->arguments.begin(), call->arguments.end(), args);
            s.top += count;
            callValue(call->target, args, count);
            s.top -= count;
            s.ctx = saved;
        }
        s.releaseDelayedCall(call);
    }
}

namespace {

// A signal is paused while its paused member is a number above 0.5.
bool paused(const ScriptSignal& signal) {
    const Value* paused = signal.members.get(sym::paused());
    return paused && paused->isNumber() && paused->number > 0.5;
}

} // namespace

bool hasPendingTimers(const Scope& scope) {
    // Pending delayed work, or any unpaused signal still counting down, keeps the scope busy.
    if (!scope.delayedCalls.empty() || !scope.delayedBlocks.empty()) return true;
    return std::any_of(scope.signals.begin(), scope.signals.end(),
                       [](const ScriptSignal* signal) { return signal->countdown > 0 && !paused(*signal); });
}

void countDownSignals(Scope& scope) {
    for (ScriptSignal* signal : scope.signals) {
        // A paused signal keeps its countdown. Each pass subtracts one, and the signal is raised
        // exactly when the count reaches 0, so a countdown of 3 fires on the third pass.
        if (signal->countdown <= 0 || paused(*signal)) continue;
        if (--signal->countdown == 0) raiseSignal(signal);
    }
}

void markSignalRaised(ScriptSignal* signal) {
    // The raised flag keeps a signal queued at most once until the queue is run.
    if (!signal || !signal->scope || signal->raised) return;
    signal->raised = true;
    signal->scope->raisedSignals.push_back(signal);
}

void runRaisedSignals(Scope& scope) {
    if (scope.raisedSignals.empty()) return;
    std::vector<ScriptSignal*> raised;
    // The queue is swapped out before raising. Signals marked by the handlers go into a fresh list
    // and run on the next pass, and clearing the flag first lets them be marked again.
    raised.swap(scope.raisedSignals);
    for (ScriptSignal* signal : raised) {
        signal->raised = false;
        raiseSignal(signal);
    }
}

// --- Hover and task passes --------------------------------------------------

bool callTaskMember(ScriptTask* task, Symbol* name, const Value* argument) {
    // Calls the task's own member with at most one argument. Gives false when the member is
    // missing or the stack has no room, and true once the call is made.
    Value* cell = task->members.get(name);
    if (!cell) return false;
    ScriptSystem& s = script();
    if (s.top + 1 > kValueStackCells) return false;
    Value* args = s.stack + s.top;
    int count = 0;
    if (argument) args[count++] = *argument;
    s.top += count;
    callValue(*cell, args, count);
    s.top -= count;
    return true;
}

namespace {

// Which interaction the using-object asks for: none click, a scene look,
// anything else use.
uint8_t interactionOf(const ScriptTask* task) {
    // A task without a description is a click task.
    if (!task->description) return 1;
    const Value& using_ = task->description->usingObject;
    if (using_.isNone()) return 1;
    return using_.is(ValueType::Scene) ? 2 : 3;
}

bool usingObjectMatches(const Value& wanted, const Value& dropped) {
    // An array matches when any item equals the dropped object. A group matches when the dropped
    // element is one of its elements. Otherwise the two values must have the same type and bits.
    if (wanted.is(ValueType::Array)) {
        for (Value* cell : wanted.as<ArrayObject>()->items)
            if (cell && valuesEqual(*cell, dropped)) return true;
        return false;
    }
    if (wanted.is(ValueType::Group) && wanted.pointer && dropped.is(ValueType::Element)) {
        for (ScriptElement* e : wanted.as<ScriptGroup>()->elements)
            if (e == dropped.as<ScriptElement>()) return true;
        return false;
    }
    return wanted.type() == dropped.type() && wanted.bits == dropped.bits;
}

void updateTask(Scope& scope, ScriptTask* task, TaskPass pass) {
    // The interaction is recomputed on every pass, even for tasks that are not enabled.
    task->interaction = interactionOf(task);
    if (task->state != TaskEnabled || !task->element) return;
    PointerInput& input = script().pointer;
    // The hints pass only visits. The collect pass lists enabled tasks whose element is clickable.
    // Only the normal pass reacts to input.
    if (pass == TaskPass::Hints) {
        if (HintVisitor visit = script().hintVisitor) visit(task);
        return;
    }
    if (pass != TaskPass::Normal) {
        if (pass == TaskPass::CollectTargets && task->element->isClickable())
            scope.targets.push_back({task, task->interaction});
        return;
    }
    // Once one task has claimed this input, every later task ignores it.
    if (input.handled) return;
    if (task->interaction == 3) {
        if (input.dropTarget != task->element) return;
        // Dropping on the task's element claims the input even when the object does not match. A
        // mismatch raises on_invalid_use instead of executing.
        input.handled = true;
        if (usingObjectMatches(task->description->usingObject, input.dropped)) {
            executeTask(task);
        } else {
            Value argument = Value::fromPointer(ValueType::Task, task);
            callGlobalEvent(sym::on_invalid_use(), &argument);
        }
        return;
    }
    ScriptElement* target = task->interaction == 2 ? input.lookedAt : input.clicked;
    // Hover is tracked only for click tasks. on_hover_begin fires once, and on_hovering fires on
    // every pass with 1 while the button is held and 0 otherwise.
    if (task->interaction == 1 && input.hovered == task->element) {
        if (!task->hovered) {
            task->hovered = 1;
            callTaskMember(task, sym::on_hover_begin(), nullptr);
        }
        Value held = Value::fromNumber(input.buttonHeld ? 1 : 0);
        callTaskMember(task, sym::on_hovering(), &held);
    }
    // A look task executes when its element is looked at; any other non-use task executes when its
    // element is clicked.
    if (target && target == task->element) {
        input.handled = true;
        executeTask(task);
    }
}

void updateDeclaredTask(Scope& scope, ScriptTask* task, TaskPass pass) {
    // A task with instances is represented by them; the task itself is updated only when it has
    // none.
    if (task->instances && !task->instances->items.empty()) {
        forEachTaskInstance(task, [&](ScriptTask* instance) { updateTask(scope, instance, pass); });
    } else {
        updateTask(scope, task, pass);
    }
}

} // namespace

void updateHover(Scope& scope) {
    ScriptElement* hovered = script().pointer.hovered;
    auto check = [hovered](ScriptTask* task) {
        // Hover ends only for tasks marked as hovered whose element is no longer under the
        // pointer.
        if (!task->hovered || task->element == hovered) return;
        task->hovered = 0;
        callTaskMember(task, sym::on_hover_end(), nullptr);
    };
    // Handlers may declare tasks (instances compiled at run time): walk
    // the list by position.
    const size_t count = scope.tasks.size();
    // The count is fixed before the walk, so tasks appended by handlers are first checked on the
    // next pass.
    for (size_t i = 0; i < count && i < scope.tasks.size(); ++i) {
        ScriptTask* task = scope.tasks[i];
        check(task);
        forEachTaskInstance(task, check);
    }
}

void updateTasks(Scope& scope, TaskPass pass) {
    ScriptSystem& s = script();
    // The collect pass rebuilds the target list from scratch.
    if (pass == TaskPass::CollectTargets) scope.targets.clear();
    for (NodeRef ref = scope.topLevel; !ref.empty();) {
        Statement statement = s.store.statement(ref);
        int command = statement.command();
        // Top-level statements are walked in order. Task and action declarations are updated in
        // every pass, while always blocks run only in the normal pass, in the scope's context.
        if (command == KwTask || command == KwAction) {
            if (ScriptTask* task = declaredTask(statement, scope)) updateDeclaredTask(scope, task, pass);
        } else if (command == KwAlways && pass == TaskPass::Normal) {
            ExecContext saved = s.ctx;
            s.ctx.scope = &scope;
            s.ctx.scene = Value::fromPointer(ValueType::Scene, scope.scene());
            setScriptErrorScope(&scope);
            runBlock(statement.block(), nullptr, 0, false);
            s.ctx = saved;
            setScriptErrorScope(s.ctx.scope);
        }
        ref = statement.info().next;
    }
}

void runScenePasses(Scope& scope) {
    // Hover endings come first. Then delayed blocks, delayed calls, signal countdowns and queued
    // signals run, and tasks are updated last.
    updateHover(scope);
    runDelayedBlocks(scope);
    runDelayedCalls(scope);
    countDownSignals(scope);
    runRaisedSignals(scope);
    updateTasks(scope);
}

} // namespace glint

/*
 * Collects quads in one shared batch, grouping them into runs of equal texture, blend mode and
 * primitive so that each run costs one draw call. setState picks the run the next quads join.
 * addQuad writes four vertices into pending_, picks a run through runFor and links the quad to it
 * with join. flush lays the runs end to end and hands each one to the drawer or to the GL code.
 * Runs are linked lists of quad indices through nextQuad_, so a quad can join an older run without
 * any vertices moving until the flush.
 */
#include "quad_batch.h"

#include "gl.h"
#include "render_state.h"
#include "texture.h"

#include <algorithm>

namespace glint {

namespace {

// The single batch, made by setup and freed by destroy.
KQuadBatch* batch = nullptr;

// How far back a change of state looks for a run to join: a scene switches
// among a few pages, and the search stays short when it does not.
constexpr int kLookBack = 64;

// Run numbers are quad numbers at most, so they fit 16 bits.
static_assert(KQuadBatch::kCapacity / 4 <= 0xFFFF, "the planner keeps run numbers in 16 bits");

// A zero size leaves coordinates in texels rather than dividing by zero; a texel x of 64 on a
// texture 256 wide gives u = 0.25.
float inverseOf(float size) { return size != 0 ? 1 / size : 1; }

} // namespace

BlendFactors blendFactorsFor(int blendMode) {
    switch (blendMode) {
    case K_BLEND_ADD: return {GL_SRC_ALPHA, GL_ONE};
    // Destination times source colour; source alpha plays no part.
    case K_BLEND_MULTIPLY: return {GL_ZERO, GL_SRC_COLOR};
    default: return {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

KQuadBatch::KQuadBatch() = default;

KQuadBatch* KQuadBatch::setup() {
    if (!batch)
        batch = new KQuadBatch();
    // Runs on every setup, so a new batch and an existing one both get their arrays pointed.
    reapply();
    return batch;
}

void KQuadBatch::reapply() {
    if (batch)
        batch->pointArrays();
}

KQuadBatch* KQuadBatch::current() { return batch; }

void KQuadBatch::destroy() {
    delete batch;
    batch = nullptr;
}

void KQuadBatch::setDrawer(Drawer drawer, void* user) {
    drawer_ = drawer;
    // Clearing the drawer drops its user pointer too.
    drawerUser_ = drawer ? user : nullptr;
}

void KQuadBatch::setState(KTexture* texture, int blendMode, int primitive) {
    // A lines run is drawn alone: collected quads are flushed before lines, and lines are flushed
    // when the next state arrives. flush(true) also forgets the state, so the comparison below
    // then always fails.
    if (primitive_ == K_PRIMITIVE_LINES || (primitive == K_PRIMITIVE_LINES && count_ > 0))
        flush(true);
    const bool same = texture == texture_ && blendMode == blendMode_ && primitive == primitive_;
    texture_ = texture;
    blendMode_ = blendMode;
    primitive_ = primitive;
    inverseWidth_ = inverseOf(texture ? static_cast<float>(texture->textureWidth) : 1);
    inverseHeight_ = inverseOf(texture ? static_cast<float>(texture->textureHeight) : 1);
    if (!same)
        run_ = newestRunOfState();
}

int KQuadBatch::newestRunOfState() const {
    // Without reordering only the newest run may be joined, which keeps the arrival order.
    const int oldest = reordering_ ? std::max(0, runCount_ - kLookBack) : std::max(0, runCount_ - 1);
    for (int r = runCount_ - 1; r >= oldest; --r) {
        const Run& run = runs_[r];
        if (run.texture == texture_ && run.blendMode == blendMode_ && run.primitive == primitive_)
            return r;
    }
    return -1;
}

void KQuadBatch::addQuad(const KQuadPoint texels[4], const KQuadPoint points[4], uint32_t color) {
    if (!texture_)
        return;
    // Flushes when there is no room for four more vertices: with kCapacity 16384, a count of 16384
    // flushes and 16380 still fits.
    if (count_ > kCapacity - 4)
        flush(false);
    // Positions are flipped to y up: with flipHeight 600, a point at y 0 lands at 600.
    const float height = static_cast<float>(renderState.flipHeight);
    KQuadVertex* corners = pending_ + count_;
    for (int corner = 0; corner < 4; ++corner) {
        // Texel points are corners: a quad drawn 1:1 then samples every
        // texel at its centre, as GL samples fragments at theirs.
        corners[corner] = {points[corner].x, height - points[corner].y, texels[corner].x * inverseWidth_,
                           texels[corner].y * inverseHeight_, color};
    }
    // The quad's number is its vertex offset divided by four.
    join(runFor(corners), count_ / 4);
    count_ += 4;
}

int KQuadBatch::runFor(const KQuadVertex* corners) {
    // Starts a new run unless the current state's run is the newest one.
    if (!reordering_)
        return run_ >= 0 && run_ == runCount_ - 1 ? run_ : runCount_;
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (int corner = 1; corner < 4; ++corner) {
        minX = std::min(minX, corners[corner].x), maxX = std::max(maxX, corners[corner].x);
        minY = std::min(minY, corners[corner].y), maxY = std::max(maxY, corners[corner].y);
    }
    // The planner gets the quad's bounding box; join treats an answer of runCount_ as a new run.
    return planner_.place(run_, runCount_, minX, minY, maxX, maxY);
}

void KQuadBatch::join(int run, int quad) {
    nextQuad_[quad] = -1;
    if (run == runCount_) {
        runs_[runCount_++] = {texture_, blendMode_, primitive_, quad, quad, 1};
    } else {
        Run& joined = runs_[run];
        // The quad is appended at the run's tail; its vertices keep their place in pending_ until
        // the flush.
        nextQuad_[joined.lastQuad] = quad;
        joined.lastQuad = quad;
        ++joined.quads;
        // Joining any run but the newest breaks arrival order, so the flush must reorder.
        interleaved_ = interleaved_ || run != runCount_ - 1;
    }
    run_ = run;
}

void KQuadBatch::addRect(float x1, float y1, float x2, float y2, float x, float y, float scaleX, float scaleY,
                         uint32_t color) {
    float right = x + (x2 - x1) * scaleX, bottom = y + (y2 - y1) * scaleY;
    const KQuadPoint texels[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    const KQuadPoint points[4] = {{x, y}, {right, y}, {right, bottom}, {x, bottom}};
    addQuad(texels, points, color);
}

// The runs laid end to end; each run's firstQuad then counts in that order.
const KQuadVertex* KQuadBatch::inDrawingOrder() {
    // Runs that never interleaved already sit end to end in pending_.
    if (!interleaved_)
        return pending_;
    int at = 0;
    for (int r = 0; r < runCount_; ++r) {
        Run& run = runs_[r];
        const int first = at;
        for (int quad = run.firstQuad; quad >= 0; quad = nextQuad_[quad], ++at)
            std::copy_n(pending_ + quad * 4, 4, ordered_ + at * 4);
        // Example: run A holds quads 0 and 2 and run B holds quad 1; ordered_ gets A0, A2, B1, and
        // B's firstQuad becomes 2.
        run.firstQuad = first;
    }
    return ordered_;
}

void KQuadBatch::flush(bool reset) {
    if (count_ > 0) {
        const KQuadVertex* vertices = inDrawingOrder();
        if (drawer_) {
            for (int r = 0; r < runCount_; ++r) {
                const Run& run = runs_[r];
                drawer_({run.texture, run.blendMode, run.primitive, vertices + run.firstQuad * 4, run.quads * 4},
                        drawerUser_);
            }
        } else {
            drawWithGl(vertices);
        }
        // The planner is cleared along with the runs it was placing quads into.
        planner_.clear();
    }
    count_ = 0;
    runCount_ = 0;
    run_ = -1;
    interleaved_ = false;
    // Without reset the state stays, but run_ is -1, so the next quad starts a new run.
    if (reset) {
        texture_ = nullptr;
        blendMode_ = -1;
        primitive_ = -1;
    }
}

void KQuadBatch::flushIfUses(const KTexture* texture) {
    for (int r = 0; r < runCount_; ++r) {
        // Any run using the texture flushes the whole batch, since runs are drawn in order.
        if (runs_[r].texture == texture) {
            flush(false);
            return;
        }
    }
}

} // namespace glint

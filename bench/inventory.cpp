// The inventory with nine panels of 40 items each (a quarter of them with
// counters), headless on Mesa: the inventory's work in one game tick
// against the whole game tick it is part of, and drawing the panels
// against drawing the same item pictures as a plain scene. CPU time for
// each and the shares at the end.
#include "app/application.h"
#include "app/run/engine.h"
#include "engine/render/gl.h"
#include "engine/render/quad_batch.h"
#include "engine/resources/resource.h"
#include "engine/system/system.h"
#include "engine/window/game_window.h"
#include "game/inventory/inventory.h"
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace glint;

// The window size in pixels; the same numbers are written as literals into game.cfg by writeGame.
constexpr int kWidth = 1024, kHeight = 768;
// 9 panels × 40 items = 360 items, all sharing 8 pictures of 64 × 64 pixels.
constexpr int kPanels = 9, kItemsEach = 40, kPictures = 8, kPictureSize = 64;

// Panel 2, item 7 gives "item_p2n7"; the same name is written into the inventory scene and later
// looked up with findItem.
std::string itemName(int panel, int i) { return "item_p" + std::to_string(panel) + "n" + std::to_string(i); }

// An uncompressed 32-bit TGA of one colour.
void writePicture(const std::filesystem::path& path, uint32_t argb) {
    unsigned char header[18] = {0, 0, 2};
    header[12] = kPictureSize, header[14] = kPictureSize, header[16] = 32, header[17] = 0x28;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    // 64 × 64 = 4096 pixels of 4 bytes each, the same value repeated, so 16384 bytes follow the
    // header.
    for (int i = 0; i < kPictureSize * kPictureSize; ++i)
        out.write(reinterpret_cast<const char*>(&argb), 4);
}

// The panels are stacked up the screen, each with its arrows.
void writeGame(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    // Creates every folder the files below are written into.
    for (const char* dir : {"data/_interface/loading", "data/_interface/inventory", "data/_interface/hud",
                            "data/_interface/_scripts", "data/_interface/fonts", "data/startup"})
        fs::create_directories(folder / dir);
    // inventory_count and inventory_item_size are literals equal to kPanels and kPictureSize;
    // changing the constants does not change them.
    std::ofstream(folder / "data/game.cfg")
        << "BuildScreenW=1024\r\nBuildScreenH=768\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n"
           "BuildFontsTexturesExtensions=png\r\ninventory_count=9\r\ninventory_visible_items=8\r\n"
           "inventory_item_size=64\r\ninventory_counter_y=-30\r\n";
    // The four scene folders, each with its own scene file written below.
    std::ofstream(folder / "data/scenes.cfg")
        << "data/_interface/loading\r\ndata/_interface/inventory\r\ndata/_interface/hud\r\ndata/startup\r\n";
    std::ofstream(folder / "data/_interface/loading/_loading.scene") << "{}";
    std::ofstream(folder / "data/_interface/game.script") << "init {\n  set #force_inventory 1\n}\n";
    std::ofstream(folder / "data/_interface/_scripts/common_all.script") << "";
    std::ofstream(folder / "data/_interface/_scripts/common_all_post.script") << "";
    std::ofstream(folder / "data/startup/_startup.scene") << "{}";
    std::ofstream(folder / "data/startup/startup.script") << "";
    std::string items;
    // One element per item, naming picture (k + i) % 8; panel 2, item 7 uses picture_1.tga since 9
    // % 8 = 1.
    for (int k = 0; k < kPanels; ++k)
        for (int i = 0; i < kItemsEach; ++i)
            items += std::string(items.empty() ? "" : ", ") + "\"" + itemName(k, i) + "\": {\"I\": [\"picture_" +
                     std::to_string((k + i) % kPictures) + ".tga\"], \"D\": [64, 64]}";
    std::ofstream(folder / "data/_interface/inventory/_inventory.scene") << "{\"elements\": {" << items << "}}";
    std::ofstream(folder / "data/_interface/inventory/inventory.script") << "";
    for (int p = 0; p < kPictures; ++p)
        writePicture(folder / ("data/_interface/inventory/picture_" + std::to_string(p) + ".tga"),
                     0xFF000000u | static_cast<uint32_t>(p * 30) << 16 | 0x8040u);
    std::string anchors, tasks;
    for (int k = 1; k <= kPanels; ++k) {
        // Panel k sits at Y = -340 + 76k, so k = 1 gives -264 and k = 9 gives 344; each panel gets
        // a 640 × 70 items anchor and two 30 × 70 arrows at X = -340 and 340.
        std::string y = std::to_string(-340 + k * 76), n = std::to_string(k);
        anchors += std::string(anchors.empty() ? "" : ", ") + "\"inventory_items_0" + n + "\": {\"D\": [640, 70], \"Y\": " + y +
                   "}, \"inventory_left0" + n + "\": {\"D\": [30, 70], \"X\": -340, \"Y\": " + y +
                   "}, \"inventory_right0" + n + "\": {\"D\": [30, 70], \"X\": 340, \"Y\": " + y + "}";
        // Each arrow anchor gets an action task of the same name with an empty do block, 18 tasks
        // in all.
        for (const char* side : {"left", "right"})
            tasks += std::string("action inventory_") + side + "0" + n + " hand $inventory_" + side + "0" + n +
                     " ? {\n  do {\n  }\n}\n";
    }
    std::ofstream(folder / "data/_interface/hud/_hud.scene") << "{\"elements\": {" << anchors << "}}";
    std::ofstream(folder / "data/_interface/hud/hud.script") << tasks;
    // Fonts are copied from the demo game in the source tree; directory_iterator throws if that
    // folder does not exist.
    for (const auto& font : fs::directory_iterator(GLINT_SOURCE_PATH "/games/demo/data/_interface/fonts"))
        fs::copy_file(font.path(), folder / "data/_interface/fonts" / font.path().filename(),
                      fs::copy_options::overwrite_existing);
}

// The game with its window; every item in its panel, the pointer over the
// first panel.
struct BenchGame {
    // A fixed folder under the system temp directory, rewritten by open and removed at the end of
    // main.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "glint_bench_inventory";
    KGameWindow window;
    std::unique_ptr<MApplication> app;
    MEngine* engine = nullptr;

    // Returns false if the window cannot be created or the engine has not reached phase 0 after
    // 200 steps of 10.
    bool open() {
        writeGame(folder);
        if (!window.create(kWidth, kHeight, kWidth, kHeight, "bench"))
            return false;
        systemInit(folder.c_str());
        resourceInit();
        app = std::make_unique<MApplication>();
        app->userFolder = (folder / "user").string();
        app->startEngine();
        engine = app->engine();
        for (int frame = 0; frame < 200 && engine->phase != 0; ++frame)
            engine->advanceBy(10);
        if (engine->phase != 0)
            return false;
        MInventory& inventory = *engine->inventory;
        for (int k = 0; k < kPanels; ++k) {
            for (int i = 0; i < kItemsEach; ++i) {
                // The item is dereferenced without a check; its name comes from the inventory
                // scene written by writeGame.
                InventoryItem& item = *inventory.findItem(intern(itemName(k, i)));
                // Items 0, 4, 8 and so on get a total of 3, which is 10 of the 40 in each panel.
                item.totalCount = i % 4 == 0 ? 3 : 1;
                // Panels are numbered from 1 here, so k = 0 moves the item to panel 1.
                inventory.moveToPanel(item, k + 1);
                inventory.changeCount(item, 1, 0, -1);
            }
        }
        // The pointer stays at this position for every benchmark that follows.
        engine->input.pointerX = 512, engine->input.pointerY = 80;
        // 200 more steps of 10 before any timing, so every benchmark starts from the same settled
        // state.
        for (int tick = 0; tick < 200; ++tick) // faded in, items lit
            engine->advanceBy(10);
        return true;
    }

    // The inventory's part of a tick: the slide, the click tasks, the
    // panels under the pointer, the inventory tick and the panels' update.
    void inventoryTick() {
        MInventory& inventory = *engine->inventory;
        // Each panel receives whether an earlier panel already consumed the pointer and returns
        // the updated flag for the next one.
        inventory.stepState(false);
        inventory.updateClickTasks();
        bool consumed = false;
        for (InventoryPanel& panel : inventory.panels)
            consumed = inventory.panelPointer(panel, consumed);
        inventory.tick();
        inventory.updatePanels();
    }

    void drawPanels() {
        // Resetting the render state and reapplying the batch state first gives each iteration the
        // same starting state, whichever benchmark ran before.
        window.resetRenderState();
        KQuadBatch::reapply();
        engine->inventory->drawPanels(1);
        // The flush sends the batched quads and glFinish waits until the driver has completed
        // them, so that work falls inside the iteration.
        KQuadBatch::current()->flush(false);
        glFinish();
    }

    // The same pictures at the same places, as the scene renderer draws
    // the inventory scene's elements.
    void drawScene() {
        window.resetRenderState();
        KQuadBatch::reapply();
        // The scene drawn is the inventory scene written by writeGame, whose elements use the same
        // pictures the panels show.
        MScene& scene = *engine->scenes.inventory;
        scene.collectLayer(1, 0);
        scene.draw();
        KQuadBatch::current()->flush(false);
        glFinish();
    }
};

// Shared by all four benchmarks, created by whichever runs first; main tears down its application
// and window.
BenchGame* game = nullptr;

// The game is opened only once; when opening fails, only the benchmark that created it reports the
// error, and later ones return false without running.
bool ready(benchmark::State& state) {
    if (!game) {
        game = new BenchGame;
        if (!game->open())
            state.SkipWithError("no GL window or the game did not start");
    }
    // False when the engine was never started, which happens when the window could not be created.
    return game->engine && game->engine->phase == 0;
}

void BM_GameTick(benchmark::State& state) {
    if (!ready(state))
        return;
    for (auto _ : state)
        game->engine->gameTick();
}
BENCHMARK(BM_GameTick)->Unit(benchmark::kMicrosecond);

void BM_InventoryTick(benchmark::State& state) {
    if (!ready(state))
        return;
    for (auto _ : state)
        game->inventoryTick();
    // Reports the item count, 9 × 40 = 360, beside the timing.
    state.counters["items"] = kPanels * kItemsEach;
}
BENCHMARK(BM_InventoryTick)->Unit(benchmark::kMicrosecond);

void BM_DrawSceneOfItems(benchmark::State& state) {
    if (!ready(state))
        return;
    for (auto _ : state)
        game->drawScene();
}
BENCHMARK(BM_DrawSceneOfItems)->Unit(benchmark::kMicrosecond);

void BM_DrawPanels(benchmark::State& state) {
    if (!ready(state))
        return;
    for (auto _ : state)
        game->drawPanels();
}
BENCHMARK(BM_DrawPanels)->Unit(benchmark::kMicrosecond);

// Keeps the CPU time of each benchmark to print the shares at the end.
class ShareReporter : public benchmark::ConsoleReporter {
public:
    // Prints each run as the console reporter does, then keeps the adjusted CPU time of each run
    // that had no error and at least one iteration, keyed by benchmark name.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                cpu[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    // Returns 0 for a benchmark that failed, was filtered out or never reported.
    double of(const char* name) const {
        auto found = cpu.find(name);
        return found == cpu.end() ? 0 : found->second;
    }
    std::map<std::string, double> cpu;
};

} // namespace

int main(int argc, char** argv) {
    // The third argument 0 keeps any value already in the environment; both are set before any
    // window is created.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    ShareReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These names must match the registered benchmark names; a missing one reads as 0.
    const double tick = reporter.of("BM_GameTick"), inventory = reporter.of("BM_InventoryTick");
    const double scene = reporter.of("BM_DrawSceneOfItems"), panels = reporter.of("BM_DrawPanels");
    // Shares are printed only when both divisors are positive; inventory 50 us against a tick of
    // 400 us prints 13%.
    if (tick > 0 && scene > 0)
        std::printf("%d panels of %d items: inventory %.1f us CPU per tick (the whole tick %.1f us, %.0f%%); "
                    "panels drawn in %.1f us CPU, the same pictures as a scene %.1f us (ratio %.2f)\n",
                    kPanels, kItemsEach, inventory, tick, 100 * inventory / tick, panels, scene, panels / scene);
    // The application is reset before its window is destroyed, then the generated game folder is
    // removed.
    if (game) {
        game->app.reset();
        game->window.destroy();
        std::filesystem::remove_all(game->folder);
    }
    benchmark::Shutdown();
    return 0;
}

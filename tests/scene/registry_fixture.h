// A game folder in a temporary directory with its scene registry built by
// a fresh engine.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/run/engine.h"
#include "engine/resources/resource.h"
#include "engine/system/system.h"
#include "resource/resource_manager.h"
#include "script/script_system.h"
#include "support/test_support.h"

namespace glint::test {

// Tests using this as their TEST_F fixture get a fresh temporary game folder; the engine and the
// objects it is built from exist only between build or startEngine and stop.
struct RegistryFixture : ::testing::Test {
    TempDir game;
    std::unique_ptr<MApplication> app;
    std::unique_ptr<MResourceManager> resources;
    std::unique_ptr<MEngine> engine;

    // The body releases the engine and its parts before any member, the temporary folder included,
    // is destroyed.
    ~RegistryFixture() override { stop(); }

    void file(const std::string& path, const std::string& bytes) { writeFile(game / path, bytes); }
    // A scene's content file: "<folder>/_<name>.<ext>", not empty.
    void content(const std::string& folder, const std::string& name, const std::string& ext = "scene") {
        file(folder + "/_" + name + "." + ext, "{}");
    }
    // Content for every registry line as written.
    void contentFor(const std::string& lines) {
        // Splits on '\n' and drops a trailing '\r'. A line with a slash gets content named after
        // its last part, so "data/s/kitchen\r" writes data/s/kitchen/_kitchen.scene; a line
        // without a slash gets nothing.
        size_t start = 0;
        while (start < lines.size()) {
            size_t end = lines.find('\n', start);
            std::string line = lines.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.find('/') != std::string::npos) content(line, line.substr(line.rfind('/') + 1));
            start = end == std::string::npos ? lines.size() : end + 1;
        }
    }

    // Starts a new engine on the game folder and builds its registry.
    void build(const std::string& registry, const std::function<void(MApplication&)>& adjust = {}) {
        // Stopping first gives each build a new engine, and the registry file is written before
        // the engine starts so it is there to read.
        stop();
        file("data/scenes.cfg", registry);
        startEngine(adjust);
        engine->buildSceneRegistry();
    }
    void startEngine(const std::function<void(MApplication&)>& adjust = {}) {
        systemResetForTests();
        ASSERT_TRUE(systemInit(game.str().c_str()));
        resourceInit();
        app = std::make_unique<MApplication>();
        // adjust sees the application before the resource manager and engine are built from it.
        if (adjust) adjust(*app);
        resources = std::make_unique<MResourceManager>();
        engine = std::make_unique<MEngine>(*app, *resources);
    }
    void stop() {
        // Reverse of construction: the engine goes before the resource manager and application it
        // was built from.
        engine.reset();
        resources.reset();
        app.reset();
    }

    MScene* scene(const char* name) { return engine->findScene(intern(name)); }
    std::string names() {
        std::string all;
        for (MScene* s : engine->scenes.scenes()) all += std::string(all.empty() ? "" : " ") + s->name->text;
        return all;
    }
};

} // namespace glint::test

#include "engine/system/durable_folder.h"

#include <cerrno>
#include <cstdio>
#include <emscripten.h>
#include <sys/stat.h>

namespace glint {

// The page's per-user folder lives in memory (IDBFS) until a sync copies it
// to IndexedDB. Syncs run one at a time: a change during one asks for
// another when it ends, which takes every change made meanwhile along.
// Module.glintSyncing counts the syncs asked for and not yet done, so that
// a test can wait for 0.
void syncFolderOf(const std::string&) {
    EM_ASM({
        var state = Module.glintSyncState || (Module.glintSyncState = {running: false, again: false});
        Module.glintSyncing = (Module.glintSyncing || 0) + 1;
        if (state.running) {
            if (state.again)
                Module.glintSyncing--;
            state.again = true;
            return;
        }
        function run() {
            state.running = true;
            FS.syncfs(false, function(error) {
                if (error)
                    err("System: the per-user folder did not reach the browser's store: " + error + ", WARNING");
                Module.glintSyncing--;
                state.running = false;
                if (state.again) {
                    state.again = false;
                    run();
                }
            });
        }
        run();
    });
}

// The page runs one thread and nothing else writes its files, so a name
// found free stays free until the rename (there is no renameat2 here).
bool renameToNewName(const std::string& from, const std::string& to) {
    struct stat taken;
    if (::lstat(to.c_str(), &taken) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace glint

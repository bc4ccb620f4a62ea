#include "game_links.h"

#include "script/files/file_paths.h"

#include <algorithm>

namespace glint::tool {

namespace fs = std::filesystem;

namespace {

// A link counts by where it leads, as a script's file command would find
// it; a link that leads nowhere reads nothing.
bool leavesGame(const fs::path& gameDir, const fs::path& path) {
    std::error_code error;
    if (!fs::is_symlink(path, error) || !fs::exists(path, error))
        return false;
    const ScriptFolders folders{gameDir.string(), ""};
    return confinedPath(folders, folders.game, path.c_str()).empty();
}

void noteIfLeaving(const fs::path& gameDir, const fs::path& path, std::vector<LeavingLink>& links) {
    if (!leavesGame(gameDir, path))
        return;
    std::error_code error;
    links.push_back({path.lexically_relative(gameDir).generic_string(), fs::read_symlink(path, error).string()});
}

} // namespace

std::vector<LeavingLink> linksLeaving(const fs::path& gameDir, const fs::path& folder) {
    std::vector<LeavingLink> links;
    noteIfLeaving(gameDir, folder, links);
    // The walk does not descend through links to folders: a link is judged
    // as a whole, by where it leads.
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, error), end;
    for (; !error && walk != end; walk.increment(error))
        noteIfLeaving(gameDir, walk->path(), links);
    std::sort(links.begin(), links.end(), [](const LeavingLink& a, const LeavingLink& b) { return a.name < b.name; });
    return links;
}

std::string leavingLinkMessage(const LeavingLink& link) {
    return link.name + " links outside the game folder, to '" + link.target +
           "': what it leads to would be uploaded with the game; put the file itself into the game folder";
}

} // namespace glint::tool

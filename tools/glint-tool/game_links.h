// Symbolic links that lead out of a game folder. Packing and shipping read
// through links, so such a link would put a file of the author's machine
// into what is uploaded; the engine keeps the scripts' file commands inside
// the game folder by the same rule.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace glint::tool {

struct LeavingLink {
    std::string name;   // relative to the game folder, "/" separated
    std::string target; // as the link says
};

// The links at or below folder whose target, links followed, does not lie
// strictly below gameDir (both absolute), sorted by name. A dangling link
// leads nowhere and is not one of them: nothing is read through it.
std::vector<LeavingLink> linksLeaving(const std::filesystem::path& gameDir, const std::filesystem::path& folder);

// "NAME links outside the game folder, to TARGET: ..." for one link.
std::string leavingLinkMessage(const LeavingLink& link);

} // namespace glint::tool

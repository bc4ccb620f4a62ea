// The platform's handler of the URLs that openUrl (files.h) lets through:
// open_url_desktop.cpp, open_url_web.cpp.
#pragma once

namespace glint {

// Hands url on to be opened; false when the handler could not be reached.
bool handUrlOn(const char* url);

} // namespace glint

// A page runs on one thread of the browser's, whose processors are not
// the page's to choose: nothing is bound and no thread is started.
#include "thread.h"

namespace glint {

void bindMainThreadToFirstCpu() {}

void releaseThreadBinding() {}

} // namespace glint

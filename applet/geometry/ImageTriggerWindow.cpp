// The line-scan deliverables have no buffer y offset: the vertical window of
// their images is the image trigger's, which FG_HEIGHT and FG_YOFFSET rewrite
// right after the buffer geometry (a failure there fails the calling setter).
// The rule belongs to the line-scan image trigger; until that family
// supplies this body, the window stays as the design starts it.
#include "FgQorWrapperImpl.h"

namespace kelo::applet {

void FgQorWrapperImpl::rewriteImageTriggerWindow(int) {}

}  // namespace kelo::applet
